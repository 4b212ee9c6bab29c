// The two shell verbs on a freedesktop system: the desktop's opener for documents, and starting a
// program from an argument vector. Neither ever goes through a shell, so no file name or desktop
// entry can turn into a command.
#include "platform/window_system.h"

#include "common/byte_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Starts the program with the arguments as they are, byte for byte, detached (its parent is gone
// before it runs, so it never waits to be reaped by us). QProcess hands arguments over in UTF-8,
// which would change a file name that is not UTF-8. False when the program could not be started.
bool startDetachedWithBytes(const QString& program, const QList<QByteArray>& arguments)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return false;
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

    // The started program's errno comes back through a pipe that closes when it runs.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    const pid_t middle = ::fork();
    if (middle < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (middle == 0) {
        // Only async-signal-safe calls from here on: the parent has threads.
        ::setsid();
        const pid_t started = ::fork();
        if (started > 0)
            ::_exit(0);
        if (started == 0) {
            // As a freshly started program expects them, whatever the shell did with its own.
            ::sigprocmask(SIG_SETMASK, &noSignalsBlocked, nullptr);
            ::sigaction(SIGPIPE, &standard, nullptr);
            [[maybe_unused]] const int moved = ::chdir(home.constData());
            ::execv(file.constData(), argv.data());
        }
        const int error = errno; // of the fork or of the exec
        [[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) { }
    int error = 0;
    ssize_t got = 0;
    do
        got = ::read(report[0], &error, sizeof error);
    while (got < 0 && errno == EINTR);
    ::close(report[0]);
    return got == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

bool openWithAssociatedProgram(const QString& target)
{
    if (target.isEmpty())
        return false;
    QString argument = target;
    // The opener reads a leading "-" as an option ("--help"); a file name must stay a file name.
    // The opener starts at home, so a file named relative to the shell's folder is named whole.
    if (argument.startsWith(QLatin1Char('-')) || (QFileInfo(argument).isRelative() && QFileInfo::exists(argument)))
        argument = QFileInfo(argument).absoluteFilePath();
    // A file name is bytes: one that is not UTF-8 reaches the opener as it is on disk.
    return startDetachedWithBytes(QStringLiteral("xdg-open"), { FileNameBytes(argument) });
}

bool startDetachedProgram(const QStringList& argv, const QString& workingDirectory)
{
    if (argv.isEmpty() || argv.first().isEmpty())
        return false;
    return QProcess::startDetached(argv.first(), argv.mid(1),
                                   workingDirectory.isEmpty() ? QDir::homePath() : workingDirectory);
}

} // namespace platform
