// The shell's main block: the main window with its whole start-up, then the other windows, the
// message loop, and the windows destroyed in reverse order (the main window last). Termination
// requests end the loop the normal way; after a crash the restore guardian and the server's
// save-set give the display back.
#include "common/program_folder.h"
#include "engine/fullscreenviewer.h"
#include "engine/raster_threads.h"
#include "engine/viewer.h"
#include "platform/fake_window_system.h"
#include "platform/restore_guardian.h"
#include "platform/session_service.h"
#include "platform/termination_requests.h"
#include "platform/ui/applications_menu_popup.h"
#include "platform/x11_display_modes.h"
#include "platform/x11_window_system.h"
#include "shell/ui/editors/icon_properties.h"
#include "shell/ui/editors/transform_editor.h"
#include "shell/ui/accessories/browser_loader.h"
#include "shell/ui/accessories/comp_inf.h"
#include "shell/ui/accessories/preferences.h"
#include "shell/ui/accessories/shutdown_dialog.h"
#include "shell/ui/accessories/web_browser.h"
#include "shell/ui/editors/anim_editor.h"
#include "shell/ui/editors/cam_edit.h"
#include "shell/ui/error_dialog.h"
#include "shell/ui/frame_tally.h"
#include "shell/ui/main_window.h"
#include "shell/ui/desktops/desk_manager.h"
#include "shell/model/scene/icon_pictures.h"

#include <QApplication>
#include <QLocale>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>

int main(int argc, char** argv)
{
    // Before the first OpenGL connection, which reads it.
    engine::LimitSoftwareRasterThreads(QThread::idealThreadCount());
    QApplication app(argc, argv);
    // Quitting is the main window's decision (its close may be declined).
    app.setQuitOnLastWindowClosed(false);
    QLocale::setDefault(QLocale::c());
    InstallFontSubstitutions();
    UseIconThemeIfUnset();

    // Started before anything changes the display, and declared before what changes it, so that
    // it is told of every change and ends after the last restore.
    std::unique_ptr<platform::RestoreGuardian> guardian;
    try {
        guardian = std::make_unique<platform::RestoreGuardian>(ProgramFolder() + QLatin1String("hv3dguard"));
    } catch (const std::exception& error) {
        qWarning("Halvorn 3D: %s; a crash would leave a changed display mode behind", error.what());
    }
    // From here a log-out's SIGTERM (or SIGINT, SIGHUP) waits for the message loop.
    platform::TerminationRequests termination;

    // Without X11 (or without RandR) the shell still runs: with no other windows or panels to
    // manage, and without full-screen mode changes.
    std::unique_ptr<platform::WindowSystem> windows;
    std::unique_ptr<platform::DisplayModes> displayModes;
    try {
        windows = platform::X11WindowSystem::fromApplication();
    } catch (const std::exception& error) {
        qWarning("Halvorn 3D: %s; other programs' windows are not shown", error.what());
        auto none = std::make_unique<platform::FakeWindowSystem>();
        if (QScreen* screen = QGuiApplication::primaryScreen())
            none->setScreenSize(screen->size());
        windows = std::move(none);
    }
    try {
        displayModes = platform::X11DisplayModes::fromApplication();
    } catch (const std::exception& error) {
        qWarning("Halvorn 3D: %s; full-screen mode keeps the current screen mode", error.what());
    }

    // An installed copy writes into the user's folders, made and seeded here on the first start.
    const DataFolders folders = CurrentDataFolders();
    ShellServices services;
    services.programFolder = folders.program;
    services.userFolder = folders.user;
    services.settingsFolder = folders.settings;
    services.windows = windows.get();
    services.displayModes = displayModes.get();
    services.showApplicationsMenu = [system = windows.get()](QPoint at) {
        platform::ApplicationsMenuPopup::popUpAt(at, *system);
    };

    auto form1 = std::make_unique<TForm1>(services);
    form1->FormCreate();
    // The other windows belong to the main window: above it, and no programs of their own.
    auto form2 = std::make_unique<TForm2>();
    form2->SetOwnerWindow(form1.get());
    form1->SetErrorDialog(form2.get());
    // The preferences apply their stored values to the main window as they are made.
    auto formPref = std::make_unique<TFormPref>(services.programFolder, services.userFolder, form1->PreferencesCommands());
    formPref->SetOwnerWindow(form1.get());
    form1->FormPref = formPref.get();
    formPref->FormCreate();
    platform::LogindSessionService sessionService;
    auto formShutdown = std::make_unique<TFormShutdown>(sessionService, [form = form1.get()] { form->EndSession(); });
    formShutdown->SetOwnerWindow(form1.get());
    form1->FormShutdown = formShutdown.get();
    auto formTR = std::make_unique<TFormTR>(form1->Model(), services.programFolder,
                                          form1->DesktopManagerCommands().openDocument);
    formTR->SetOwnerWindow(form1.get());
    form1->FormTR = formTR.get();
    auto formAN = std::make_unique<TFormAN>(form1->Model(), services.programFolder, services.userFolder,
                                            form1->AnimationEditorCommands());
    formAN->SetOwnerWindow(form1.get());
    form1->FormAN = formAN.get();
    formAN->FormCreate();
    auto formCam = std::make_unique<TFormCam>(form1->Model(), services.userFolder);
    formCam->SetOwnerWindow(form1.get());
    formCam->FormCreate();
    form1->FormCam = formCam.get();
    auto formU = std::make_unique<TFormU>(form1->Model());
    formU->SetOwnerWindow(form1.get());
    form1->FormU = formU.get();
    auto formDM = std::make_unique<TFormDM>(services.programFolder, services.userFolder,
                                          form1->DesktopManagerCommands());
    formDM->SetOwnerWindow(form1.get());
    formDM->FormCreate();
    form1->FormDM = formDM.get();
    WebBrowserPort browserPort;
    // The engine module lies beside the executable, in the program folder.
    browserPort.loadEngine = [storage = TFormWB::StorageFolder(services.userFolder)] {
        return LoadBrowserEngine(ProgramFolder(), BrowserEngineOptions { storage });
    };
    browserPort.openDocument = [system = windows.get()](const QString& target) { return system->openDocument(target); };
    browserPort.downloadFolder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    auto formWB = std::make_unique<TFormWB>(services.programFolder, services.userFolder, std::move(browserPort));
    formWB->SetOwnerWindow(form1.get());
    formWB->FormCreate();
    form1->FormWB = formWB.get();
    auto formCI = std::make_unique<TFormCI>([userFolder = services.userFolder] { return ReadComputerFacts(userFolder); },
                                            QLatin1String(VendorAddress));
    formCI->SetOwnerWindow(form1.get());
    form1->FormCI = formCI.get();
    form1->ShowAsDesktop();
    form1->activateWindow();
    TallyFramesWhenAsked({ form1->Scn, form1->GLFullScreenViewer1->Viewer() });
    // The rasteriser has read its thread count once the desktop's first frame is drawn.
    auto firstFrame = std::make_shared<QMetaObject::Connection>();
    *firstFrame = QObject::connect(form1->Scn, &engine::TGLSceneViewer::framePresented, [firstFrame] {
        engine::ReleaseSoftwareRasterLimit();
        QObject::disconnect(*firstFrame);
    });

    // A session that ends saves the working desktop; the windows' destruction below then shows
    // the panels and restores the display mode.
    termination.deliverTo([&form1](int) { form1->EndSession(); });
    const int result = app.exec();
    termination.stop();

    form1->FormCI = nullptr;
    formCI.reset();
    form1->FormWB = nullptr;
    formWB.reset();
    form1->FormDM = nullptr;
    formDM.reset();
    form1->FormU = nullptr;
    formU.reset();
    form1->FormCam = nullptr;
    formCam.reset();
    form1->FormAN = nullptr;
    formAN.reset();
    form1->FormTR = nullptr;
    formTR.reset();
    form1->FormShutdown = nullptr;
    formShutdown.reset();
    form1->FormPref = nullptr;
    formPref.reset();
    form1->SetErrorDialog(nullptr);
    form2.reset();
    form1.reset();
    return result;
}
