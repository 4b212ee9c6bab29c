#include "platform/abnormal_exit.h"

#include <csignal>
#include <map>
#include <mutex>

namespace platform {

namespace {

std::mutex g_mutex;
std::map<int, std::function<void()>> g_steps;
int g_nextToken = 1;
bool g_installed = false;
volatile std::sig_atomic_t g_running = 0;

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

extern "C" void onFatalSignal(int signal)
{
    // A second fatal signal while restoring (a step that crashes) ends the program plainly.
    if (!g_running) {
        g_running = 1;
        // No lock here: the interrupted thread may hold it. Steps are only added and removed
        // from the thread the shell runs on, so the map is whole unless we interrupted that.
        for (auto it = g_steps.rbegin(); it != g_steps.rend(); ++it)
            it->second();
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

int addAbnormalExitRestore(std::function<void()> restore)
{
    std::lock_guard lock(g_mutex);
    if (!g_installed) {
        for (int signal : kSignals) {
            struct sigaction action = {};
            action.sa_handler = onFatalSignal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESETHAND;
            sigaction(signal, &action, nullptr);
        }
        g_installed = true;
    }
    const int token = g_nextToken++;
    g_steps.emplace(token, std::move(restore));
    return token;
}

void removeAbnormalExitRestore(int token)
{
    std::lock_guard lock(g_mutex);
    g_steps.erase(token);
}

} // namespace platform
