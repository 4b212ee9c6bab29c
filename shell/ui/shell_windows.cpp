#include "shell/ui/shell_windows.h"

#include "common/program_folder.h"
#include "platform/window_system.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/ui/accessories/browser_loader.h"
#include "shell/ui/accessories/comp_inf.h"
#include "shell/ui/accessories/preferences.h"
#include "shell/ui/accessories/shutdown_dialog.h"
#include "shell/ui/desktops/desk_manager.h"
#include "shell/ui/editors/anim_editor.h"
#include "shell/ui/editors/cam_edit.h"
#include "shell/ui/editors/icon_properties.h"
#include "shell/ui/editors/transform_editor.h"
#include "shell/ui/error_dialog.h"
#include "shell/ui/main_window.h"

#include <QStandardPaths>
#include <QTimer>

WebBrowserPort SystemBrowserPort(const ShellServices& services)
{
    WebBrowserPort port;
    // The engine module lies beside the executable, in the program folder.
    port.loadEngine = [storage = TFormWB::StorageFolder(services.userFolder)] {
        return LoadBrowserEngine(ProgramFolder(), BrowserEngineOptions { storage });
    };
    port.openDocument = [system = services.windows](const QString& target) { return system->openDocument(target); };
    port.downloadFolder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return port;
}

ShellWindows::Windows::Windows() = default;
ShellWindows::Windows::~Windows() = default;

ShellWindows::ShellWindows(halvorn3d::TForm1& main) : m_main(&main)
{
    makeErrorDialog();
}

ShellWindows::ShellWindows(halvorn3d::TForm1& main, platform::SessionService& sessions, ShellWindowPorts ports)
    : m_main(&main)
{
    makeErrorDialog();
    Windows& made = *m_made;
    const QString programFolder = main.ProgramFolder();
    const QString userFolder = main.UserFolder();
    // The preferences apply their stored values to the main window as they are made.
    made.preferences = std::make_unique<TFormPref>(programFolder, userFolder, main.PreferencesCommands());
    made.preferences->SetOwnerWindow(&main);
    made.preferences->FormCreate();
    made.shutdown = std::make_unique<TFormShutdown>(sessions, [&main] { main.EndSession(); });
    made.shutdown->SetOwnerWindow(&main);
    made.transform = std::make_unique<TFormTR>(main.Model(), programFolder, main.DesktopManagerCommands().openDocument);
    made.transform->SetOwnerWindow(&main);
    made.animations = std::make_unique<TFormAN>(main.Model(), programFolder, userFolder,
                                                main.AnimationEditorCommands());
    made.animations->SetOwnerWindow(&main);
    made.animations->FormCreate();
    made.cameras = std::make_unique<TFormCam>(main.Model(), userFolder);
    made.cameras->SetOwnerWindow(&main);
    made.cameras->FormCreate();
    made.icon = std::make_unique<TFormU>(main.Model());
    made.icon->SetOwnerWindow(&main);
    made.desks = std::make_unique<TFormDM>(programFolder, userFolder, main.DesktopManagerCommands());
    made.desks->SetOwnerWindow(&main);
    made.desks->FormCreate();
    made.browser = std::make_unique<TFormWB>(programFolder, userFolder, std::move(ports.browser));
    made.browser->SetOwnerWindow(&main);
    made.browser->FormCreate();
    if (!ports.computerFacts)
        ports.computerFacts = [userFolder] { return ReadComputerFacts(userFolder); };
    made.computer = std::make_unique<TFormCI>(std::move(ports.computerFacts), QLatin1String(VendorAddress));
    made.computer->SetOwnerWindow(&main);
}

void ShellWindows::makeErrorDialog()
{
    m_made.emplace();
    m_made->errorDialog = std::make_unique<TForm2>();
    TForm2& dialog = *m_made->errorDialog;
    dialog.SetOwnerWindow(m_main);
    halvorn3d::TForm1& main = *m_main;
    dialog.OnContinue = [&main] { main.Model().ForgetPointerObjects(); };
    // The dialog may have been opened from inside another handler: close once that has returned.
    // A save that fails then asks whether to leave without saving, as every close does.
    dialog.OnExit = [&main] { QTimer::singleShot(0, &main, [&main] { main.close(); }); };
    // From here on the main window shows its errors in the dialog, and reaches each window as it is made.
    main.AttachWindows(this);
}

ShellWindows::~ShellWindows()
{
    DestroyWindows();
}

void ShellWindows::DestroyWindows()
{
    if (!m_main)
        return;
    // Nothing the windows do as they go reaches the main window's handlers back into them.
    std::exchange(m_main, nullptr)->AttachWindows(nullptr);
    m_made.reset();
}
