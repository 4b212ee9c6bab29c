// Termination requests (SIGTERM, SIGINT, SIGHUP) taken in the Qt event loop, so that the shell
// ends the normal way: it saves the user's desktop, shows the panels and restores the display
// mode with everything it needs, where a signal handler could take no lock the interrupted code
// might hold. The handler only writes the signal's number into a pipe (the self-pipe pattern);
// a socket notifier reads it in the loop. Crashes and SIGKILL are left to the server's save-set
// and the restore guardian (restore_guardian.h).
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace platform {

class TerminationRequests {
public:
    // Catches the three signals from now on; a request waits in the pipe until deliverTo().
    // A signal ignored when the program started (nohup) stays ignored. Needs the
    // QCoreApplication; one object at a time. Throws std::runtime_error when the pipe cannot
    // be made.
    TerminationRequests();
    // Gives the signals their default handling back.
    ~TerminationRequests();
    TerminationRequests(const TerminationRequests&) = delete;
    TerminationRequests& operator=(const TerminationRequests&) = delete;

    // Hands requests to handler in the event loop: the first one (also one that came before
    // this call) runs it once with the signal's number; later ones are taken and dropped, since
    // a session manager may send SIGHUP right after SIGTERM and the shell is already ending.
    void deliverTo(std::function<void(int signal)> handler);
    // Stops handing requests on (before the handler's objects go); the signals stay caught.
    void stop();

private:
    void take();

    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void(int)> m_handler;
    bool m_delivered = false;
};

} // namespace platform
