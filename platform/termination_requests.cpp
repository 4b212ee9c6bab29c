#include "platform/termination_requests.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kSignals[] = { SIGTERM, SIGINT, SIGHUP };
int g_pipe[2] = { -1, -1 };
bool g_caught[std::size(kSignals)] = {};

// The whole handler: write(2) is async-signal-safe and the pipe never blocks. A full pipe
// already holds a request, so a byte that does not fit loses nothing.
extern "C" void onTerminationSignal(int signal)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &number, 1);
    errno = saved;
}

} // namespace

TerminationRequests::TerminationRequests()
{
    if (g_pipe[0] >= 0)
        throw std::runtime_error("TerminationRequests: a second object while the first one lives");
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error(std::string("TerminationRequests: cannot make the pipe: ") + std::strerror(errno));
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    m_notifier->setEnabled(false);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { take(); });
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        struct sigaction old = {};
        sigaction(kSignals[i], nullptr, &old);
        if (old.sa_handler == SIG_IGN)
            continue;
        struct sigaction action = {};
        action.sa_handler = onTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART; // interrupted system calls of the program carry on
        sigaction(kSignals[i], &action, nullptr);
        g_caught[i] = true;
    }
}

TerminationRequests::~TerminationRequests()
{
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        if (g_caught[i])
            std::signal(kSignals[i], SIG_DFL);
        g_caught[i] = false;
    }
    m_notifier.reset();
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void TerminationRequests::deliverTo(std::function<void(int signal)> handler)
{
    m_handler = std::move(handler);
    m_notifier->setEnabled(true);
}

void TerminationRequests::stop()
{
    m_notifier->setEnabled(false);
    m_handler = nullptr;
}

void TerminationRequests::take()
{
    unsigned char numbers[16];
    ssize_t n;
    while ((n = ::read(g_pipe[0], numbers, sizeof numbers)) > 0 || (n < 0 && errno == EINTR)) {
        for (ssize_t i = 0; i < n; ++i) {
            // Set before the call: the handler may run the event loop, and a request taken
            // there must not end the session a second time.
            if (m_delivered || !m_handler)
                continue;
            m_delivered = true;
            const std::function<void(int)> handler = m_handler; // it may call stop()
            handler(numbers[i]);
        }
    }
}

} // namespace platform
