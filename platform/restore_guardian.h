// The restore guardian: a small process (hv3dguard) started with the shell that puts the display
// back when the shell ends without doing so itself, after a crash or SIGKILL as well. The shell
// tells it each change before making it and clears it once undone; the guardian carries out what
// is still set when the shell's end of their socket closes, which the kernel does for any death.
// Nothing of it runs in the dying process, so no lock the shell held can stop it.
#pragma once

#include <QString>

#include <mutex>
#include <string>

namespace platform {

class RestoreGuardian {
public:
    // Starts program as this process's guardian, reading steps on its standard input, in a
    // process group of its own (a terminal's Ctrl+C or hang-up must not end it before the shell).
    // Throws std::runtime_error "RestoreGuardian: cannot start "<program>": <reason>".
    explicit RestoreGuardian(const QString& program);
    // Closes the socket: the guardian carries out the steps still set (none after a clean end)
    // and exits; waits up to a second for it so that it is not left behind as a zombie.
    ~RestoreGuardian();
    RestoreGuardian(const RestoreGuardian&) = delete;
    RestoreGuardian& operator=(const RestoreGuardian&) = delete;

    // The guardian of this process, or nullptr when none runs (tests, a failed start).
    static RestoreGuardian* current();

    // Sets a step (from x11_restore_steps.h) to carry out should this process end first. Call it
    // before making the change, so that no moment of the change is unguarded. Returns the token
    // for forget(); 0 when the guardian is gone.
    int remember(const std::string& step);
    // Clears a step once its change has been undone. Token 0 and unknown tokens are ignored.
    void forget(int token);
    // The guardian's process id.
    qint64 processId() const { return m_pid; }

private:
    bool send(const std::string& line);

    std::mutex m_mutex;
    int m_socket = -1; // the shell's end; -1 once the guardian is gone
    qint64 m_pid = 0;
};

} // namespace platform
