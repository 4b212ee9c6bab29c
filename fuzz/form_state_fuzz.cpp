// A form-state file ("ldd", "scndat.dll") as the shell applies it: to the main window's saved
// controls and one control of every other kind, with the programs' skip list. What is accepted is
// saved, applied to a fresh window and compared control by control.
#include "fuzz_support.h"

#include "common/cvsaver.h"
#include "common/errors.h"
#include "state_window.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::StartApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = fuzz::CleanFolder();
    const QString input = fuzz::WriteInput(folder + QLatin1String("input"), data, size);
    StateWindow first;
    try {
        TCVSaver loader;
        loader.SkipClass(QStringLiteral("TLabel"));
        loader.LoadForm(first, input);
    } catch (const FileFormatError&) {
        return 0; // refused with the file, line and key
    }
    TCVSaver saver;
    saver.SkipClass(QStringLiteral("TLabel"));
    saver.SaveForm(first, folder + QLatin1String("ldd"));

    StateWindow second;
    try {
        TCVSaver loader;
        loader.SkipClass(QStringLiteral("TLabel"));
        loader.LoadForm(second, folder + QLatin1String("ldd"));
    } catch (const Error& error) {
        fuzz::Mismatch(QStringLiteral("the state written is refused: %1").arg(error.message()));
    }
    if (first.State() != second.State())
        fuzz::Mismatch(StateWindow::Differences(first.State(), second.State()));
    return 0;
}
