// Changes the display the way the shell does (a display mode, hidden panels), says "ready", then
// dies from a signal: "term" waits for SIGTERM from the test, "segv" crashes when a line comes on stdin. The test
// checks that the display comes back all the same.
#include "platform/x11_display_modes.h"
#include "platform/x11_window_system.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: hv_guard_helper term|segv\n");
        return 2;
    }
    auto modes = platform::X11DisplayModes::connect();
    auto windows = platform::X11WindowSystem::connect();
    modes->addMode({800, 600});
    modes->setMode({800, 600});
    windows->hidePanels();
    std::printf("ready\n");
    std::fflush(stdout);
    if (std::strcmp(argv[1], "segv") == 0) {
        char line[16];
        if (std::fgets(line, sizeof line, stdin)) // the test has looked: crash now
            std::raise(SIGSEGV);
    }
    for (;;)
        pause();
}
