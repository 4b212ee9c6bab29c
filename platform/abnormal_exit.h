// Undoing what the shell changed on the desktop when it dies from a signal. The shell hides the
// panels and may switch the display mode; both must come back even when it is killed or crashes.
#pragma once

#include <functional>

namespace platform {

// Registers a restore step and, on first use, handlers for the signals that end a program
// (SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT). On such a signal
// every registered step runs once, newest first, then the signal ends the program as it would
// have. A step runs inside a signal handler: it must not take locks the interrupted code may hold
// (use a connection of its own, not the one the program uses). Returns a token for removal.
int addAbnormalExitRestore(std::function<void()> restore);

// Drops a step once its change has been undone the normal way. Unknown tokens are ignored.
void removeAbnormalExitRestore(int token);

} // namespace platform
