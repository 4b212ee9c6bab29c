// Changes the display the way the shell does, with the shell's restore guardian beside it: a
// display mode, hidden panels, one workspace. "hold" leaves them changed; "undo" puts them back
// itself first.
// Then it prints "ready <guardian's pid>" and waits, with no signal handler of its own, for the
// test to end it by a signal.
#include "platform/restore_guardian.h"
#include "platform/x11_display_modes.h"
#include "platform/x11_window_system.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    const bool undo = argc == 2 && std::strcmp(argv[1], "undo") == 0;
    if (argc != 2 || (!undo && std::strcmp(argv[1], "hold") != 0)) {
        std::fprintf(stderr, "usage: hv_guard_helper hold|undo\n");
        return 2;
    }
    platform::RestoreGuardian guardian(QStringLiteral(HV3DGUARD));
    auto modes = platform::X11DisplayModes::connect();
    auto windows = platform::X11WindowSystem::connect();
    modes->addMode({ 800, 600 });
    modes->setMode({ 800, 600 });
    windows->hidePanels();
    windows->keepOneWorkspace();
    if (undo) {
        modes->restoreOriginal();
        windows->showPanels();
        windows->restoreWorkspaces();
    }
    std::printf("ready %lld\n", static_cast<long long>(guardian.processId()));
    std::fflush(stdout);
    for (;;)
        pause();
}
