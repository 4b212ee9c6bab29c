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
#include "shell/model/scene/icon_pictures.h"
#include "shell/ui/frame_tally.h"
#include "shell/ui/main_window.h"
#include "shell/ui/shell_windows.h"

#include <QApplication>
#include <QLocale>
#include <QScreen>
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

    auto form1 = std::make_unique<halvorn3d::TForm1>(services);
    form1->FormCreate();
    // The other windows belong to the main window: above it, and no programs of their own. They
    // go before it, in reverse order, when this block ends.
    platform::LogindSessionService sessionService;
    ShellWindowPorts ports;
    ports.browser = SystemBrowserPort(services);
    ShellWindows shellWindows(*form1, sessionService, std::move(ports));
    form1->ShowAsDesktop();
    form1->activateWindow();
    TallyFramesWhenAsked({ form1->view, form1->fullScreenView->Viewer() });
    // The rasteriser has read its thread count once the desktop's first frame is drawn.
    auto firstFrame = std::make_shared<QMetaObject::Connection>();
    *firstFrame = QObject::connect(form1->view, &engine::TGLSceneViewer::framePresented, [firstFrame] {
        engine::ReleaseSoftwareRasterLimit();
        QObject::disconnect(*firstFrame);
    });

    // A session that ends saves the working desktop; the windows' destruction below then shows
    // the panels and restores the display mode.
    termination.deliverTo([&form1](int) { form1->EndSession(); });
    const int result = app.exec();
    termination.stop();
    return result;
}
