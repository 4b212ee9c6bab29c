// The desktop manager's name list "deskI.dll": read when the window is made, written when it
// closes, read again by the next window; the names must come back in their order.
#include "fuzz_support.h"

#include "shell/ui/desktops/desk_manager.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::StartApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = fuzz::CleanFolder();
    fuzz::WriteInput(folder + QLatin1String("deskI.dll"), data, size);
    QStringList names;
    {
        TFormDM manager(folder, folder, DesktopCommands());
        manager.FormCreate();
        names = manager.DesktopNames();
        for (const QString& name : names)
            DesktopNameProblem(name); // a hand-edited list may name anything; judging it must hold
        manager.FormClose();
    }
    TFormDM again(folder, folder, DesktopCommands());
    again.FormCreate();
    if (again.DesktopNames() != names)
        fuzz::Mismatch(fuzz::FirstDifference(names, again.DesktopNames()));
    return 0;
}
