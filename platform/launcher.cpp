// The two shell verbs on a freedesktop system: the desktop's opener for documents, and starting a
// program from an argument vector. Neither ever goes through a shell, so no file name or desktop
// entry can turn into a command.
#include "platform/window_system.h"

#include "common/byte_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// How the opener ended, in words: xdg-open's documented exit statuses.
QString openerEnd(int status)
{
    if (WIFSIGNALED(status))
        return QStringLiteral("The desktop's opener (xdg-open) was ended by signal %1.").arg(WTERMSIG(status));
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const char* meaning = nullptr;
    switch (code) {
    case 1: meaning = "it did not understand its arguments"; break;
    case 2: meaning = "the file does not exist"; break;
    case 3: meaning = "no program to open it is installed (a required tool could not be found)"; break;
    case 4: meaning = "the program that was to open it failed"; break;
    default: meaning = "it failed"; break;
    }
    return QStringLiteral("The desktop's opener (xdg-open) ended with status %1: %2.")
        .arg(code)
        .arg(QLatin1String(meaning));
}

// Starts the program with the arguments as they are, byte for byte, detached (its parent is gone
// before it runs, so it never waits to be reaped by us). QProcess hands arguments over in UTF-8,
// which would change a file name that is not UTF-8. Between the two stands a watcher, outside
// the shell's process, that waits for the program and writes its wait status into the pipe
// whose reading end is handed back in *statusPipe (or -1): a program that starts and then
// fails is heard of too. Without a reason for the failure to start, errno of the failing step.
bool startDetachedWithBytes(const QString& program, const QList<QByteArray>& arguments, int* statusPipe,
                            QString* whyNot)
{
    *statusPipe = -1;
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        *whyNot = QStringLiteral("The desktop's opener (%1) is not installed.").arg(program);
        return false;
    }
    const QByteArray file = FileNameBytes(path);
    // Programs start at home, never in the shell's own folder.
    const QByteArray home = QFile::encodeName(QDir::homePath());
    std::vector<QByteArray> kept { file };
    kept.insert(kept.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (QByteArray& argument : kept)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    sigset_t noSignalsBlocked;
    sigemptyset(&noSignalsBlocked);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;

    // The started program's errno comes back through a pipe that closes when it runs; its wait
    // status through another, once it has ended.
    int report[2];
    int ended[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        *whyNot = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (::pipe2(ended, O_CLOEXEC) != 0) {
        *whyNot = QString::fromLocal8Bit(std::strerror(errno));
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    const pid_t middle = ::fork();
    if (middle < 0) {
        *whyNot = QString::fromLocal8Bit(std::strerror(errno));
        for (const int fd : { report[0], report[1], ended[0], ended[1] })
            ::close(fd);
        return false;
    }
    if (middle == 0) {
        // Only async-signal-safe calls from here on: the parent has threads.
        ::setsid();
        const pid_t watcher = ::fork();
        if (watcher > 0)
            ::_exit(0);
        if (watcher == 0) {
            // As a freshly started program expects them, whatever the shell did with its own.
            ::sigprocmask(SIG_SETMASK, &noSignalsBlocked, nullptr);
            ::sigaction(SIGPIPE, &standard, nullptr);
            [[maybe_unused]] const int moved = ::chdir(home.constData());
            const pid_t started = ::fork();
            if (started == 0) {
                ::execv(file.constData(), argv.data());
                const int error = errno;
                [[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof error);
                ::_exit(127);
            }
            if (started > 0) {
                // The watcher runs no program of its own, so nothing closes the shell's
                // descriptors in it: it would hold them (the shell's output, the restore
                // guardian's connection, which tells it of a crashed shell) as long as the
                // program runs. All but the pipe of the wait status go.
                const unsigned keep = unsigned(ended[1]);
                if (keep > 0)
                    ::close_range(0, keep - 1, 0);
                ::close_range(keep + 1, ~0U, 0);
                int status = 0;
                while (::waitpid(started, &status, 0) < 0 && errno == EINTR) {
                }
                // A shell that has gone or stopped listening closes the pipe: SIGPIPE ends us.
                [[maybe_unused]] const ssize_t written = ::write(ended[1], &status, sizeof status);
                ::_exit(0);
            }
        }
        const int error = errno; // of a fork
        [[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(report[1]);
    ::close(ended[1]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got = 0;
    do
        got = ::read(report[0], &error, sizeof error);
    while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ::close(ended[0]);
        *whyNot =
            got > 0 ? QStringLiteral("%1 cannot be started: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)))
                    : QStringLiteral("%1 cannot be started.").arg(path);
        return false;
    }
    *statusPipe = ended[0];
    return true;
}

// Hears once the started program's wait status arrives on the pipe, on the thread of the event
// loop, and tells a failure. Owned by the application: the pipe closes with it.
void watchEnd(int statusPipe, std::function<void(const QString& reason)> failed)
{
    if (!QCoreApplication::instance() || !failed) {
        ::close(statusPipe);
        return;
    }
    ::fcntl(statusPipe, F_SETFL, ::fcntl(statusPipe, F_GETFL) | O_NONBLOCK);
    auto* notifier = new QSocketNotifier(statusPipe, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [notifier, statusPipe, failed = std::move(failed)] {
                         int status = 0;
                         ssize_t got = 0;
                         do
                             got = ::read(statusPipe, &status, sizeof status);
                         while (got < 0 && errno == EINTR);
                         if (got < 0 && errno == EAGAIN)
                             return;
                         notifier->setEnabled(false);
                         notifier->deleteLater();
                         ::close(statusPipe);
                         // Nothing read: the watcher itself was ended, so nothing is known of the program.
                         if (got == sizeof status && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
                             failed(openerEnd(status));
                     });
}

} // namespace

bool openWithAssociatedProgram(const QString& target, std::function<void(const QString& reason)> failed)
{
    if (target.isEmpty()) {
        if (failed)
            failed(QStringLiteral("There is nothing to open."));
        return false;
    }
    QString argument = target;
    // The opener reads a leading "-" as an option ("--help"); a file name must stay a file name.
    // The opener starts at home, so a file named relative to the shell's folder is named whole.
    if (argument.startsWith(QLatin1Char('-')) || (QFileInfo(argument).isRelative() && QFileInfo::exists(argument)))
        argument = QFileInfo(argument).absoluteFilePath();
    // A file name is bytes: one that is not UTF-8 reaches the opener as it is on disk.
    int statusPipe = -1;
    QString whyNot;
    if (!startDetachedWithBytes(QStringLiteral("xdg-open"), { FileNameBytes(argument) }, &statusPipe, &whyNot)) {
        if (failed)
            failed(whyNot);
        return false;
    }
    watchEnd(statusPipe, std::move(failed));
    return true;
}

bool startDetachedProgram(const QStringList& argv, const QString& workingDirectory)
{
    if (argv.isEmpty() || argv.first().isEmpty())
        return false;
    return QProcess::startDetached(argv.first(), argv.mid(1),
                                   workingDirectory.isEmpty() ? QDir::homePath() : workingDirectory);
}

} // namespace platform
