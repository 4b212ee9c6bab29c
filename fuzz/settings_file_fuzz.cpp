// "settings.dat" as both programs read it: the shell's reading at start-up (strict, refusing with
// a conversion error), and the settings program's window, which shows the file and writes it back
// when closed. What the window accepted is written, shown by a new window and compared.
#include "fuzz_support.h"

#include "common/cvsaver.h"
#include "common/errors.h"
#include "common/graphics_settings.h"
#include "settings/prog_settings.h"
#include "toolkit/form.h"

using hv3dsettings::TForm1;

namespace {

QStringList controlsOf(const TForm1& form)
{
    return { QString::number(form.CheckBox1->Checked()),
             QString::number(form.CheckBox2->Checked()),
             QString::number(form.CheckBox3->Checked()),
             QString::number(form.ComboBox1->ItemIndex()),
             QString::number(form.ComboBox2->ItemIndex()),
             form.Edit1->Text(),
             form.Edit2->Text() };
}

// The shell's reading at start-up: it may refuse the file with a format error, nothing else.
void readAsTheShell(const QString& fileName)
{
    TCVSaver store;
    store.LoadIfExists(fileName);
    try {
        ReadGraphicsSettingsValues(store, fileName);
    } catch (const FileFormatError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::StartApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = fuzz::CleanFolder();
    const QString fileName = fuzz::WriteInput(folder + QLatin1String(GraphicsSettingsFileName), data, size);
    readAsTheShell(fileName);

    QStringList errors;
    SetApplicationErrorHandler([&](const QString& message) { errors << message; });
    QStringList shown;
    {
        TForm1 first(folder);
        if (!errors.isEmpty()) {
            SetApplicationErrorHandler(nullptr);
            return 0; // a key "1" to "3" that is no boolean, reported
        }
        shown = controlsOf(first);
        first.SaveSettings();
    }
    readAsTheShell(fileName);
    TForm1 second(folder);
    SetApplicationErrorHandler(nullptr);
    if (!errors.isEmpty())
        fuzz::Mismatch(QStringLiteral("the settings program refuses what it wrote: ") + errors.join(u'\n'));
    if (controlsOf(second) != shown)
        fuzz::Mismatch(fuzz::FirstDifference(shown, controlsOf(second)));
    return 0;
}
