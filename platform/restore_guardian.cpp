#include "platform/restore_guardian.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

RestoreGuardian* g_current = nullptr;
// Tokens are unique in the process, so a token kept from an earlier guardian clears nothing of a
// later one.
int g_nextToken = 1;

[[noreturn]] void failStart(const QString& program, const char* what, int error)
{
    throw std::runtime_error(QStringLiteral("RestoreGuardian: cannot start \"%1\": %2: %3")
                                 .arg(program, QLatin1String(what), QString::fromLocal8Bit(std::strerror(error)))
                                 .toStdString());
}

} // namespace

RestoreGuardian::RestoreGuardian(const QString& program)
{
    // Both ends close on exec: no program the shell starts may hold the socket open, or the
    // guardian would not see the shell end. The guardian's end becomes its standard input.
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        failStart(program, "socketpair", errno);
    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&files);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_adddup2(&files, ends[1], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);
    // Its own process group, the default signal handling and an empty signal mask, whatever
    // the shell has set up for itself.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int signal : { SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGQUIT })
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const QByteArray path = program.toLocal8Bit();
    char* argv[] = { const_cast<char*>(path.constData()), nullptr };
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, path.constData(), &files, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    ::close(ends[1]);
    if (spawned != 0) {
        ::close(ends[0]);
        failStart(program, "posix_spawn", spawned);
    }
    m_socket = ends[0];
    m_pid = pid;
    g_current = this;
}

RestoreGuardian::~RestoreGuardian()
{
    if (g_current == this)
        g_current = nullptr;
    if (m_socket >= 0)
        ::close(m_socket);
    QElapsedTimer clock;
    clock.start();
    while (::waitpid(static_cast<pid_t>(m_pid), nullptr, WNOHANG) == 0 && clock.elapsed() < 1000)
        QThread::msleep(2);
}

RestoreGuardian* RestoreGuardian::current()
{
    return g_current;
}

bool RestoreGuardian::send(const std::string& line)
{
    if (m_socket < 0)
        return false;
    const std::string text = line + '\n';
    size_t sent = 0;
    while (sent < text.size()) {
        // MSG_NOSIGNAL: a guardian that died must not take the shell with it through SIGPIPE.
        const ssize_t n = ::send(m_socket, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            qWarning("RestoreGuardian: the guardian (process %lld) is gone: %s; changes to the display are no "
                     "longer undone after a crash",
                     m_pid, std::strerror(errno));
            ::close(m_socket);
            m_socket = -1;
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

int RestoreGuardian::remember(const std::string& step)
{
    std::lock_guard lock(m_mutex);
    const int token = g_nextToken++;
    return send("set " + std::to_string(token) + ' ' + step) ? token : 0;
}

void RestoreGuardian::forget(int token)
{
    if (token <= 0)
        return;
    std::lock_guard lock(m_mutex);
    send("clear " + std::to_string(token));
}

} // namespace platform
