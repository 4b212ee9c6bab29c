#include "shell/ui/main_window.h"
#include "shell/model/screen_layout.h"
#include "shell/ui/other_monitor_views.h"
#include "shell/ui/picture_preview.h"

#include "common/errors.h"
#include "engine/cadencer.h"
#include "engine/camera.h"
#include "engine/fullscreenviewer.h"
#include "engine/scene.h"
#include "engine/viewer.h"
#include "platform/fake_window_system.h"
#include "platform/joystick.h"
#include "platform/window_system.h"
#include "shell/model/close_decision.h"
#include "shell/model/desktop_folder/desktop_folder_watch.h"
#include "shell/model/effects/scene_effects.h"
#include "shell/model/scene/desktop_file.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/model/scene/pointer_input.h"
#include "shell/model/scene/working_desktop.h"
#include "shell/model/tasks/live_pictures.h"
#include "shell/model/tasks/running_programs.h"
#include "shell/model/tasks/task_cubes.h"
#include "shell/model/tasks/taskbar.h"
#include "shell/ui/accessories/web_browser.h"
#include "shell/ui/desk_drop_target.h"
#include "shell/ui/desk_keys.h"
#include "shell/ui/desk_speech.h"
#include "shell/ui/desktops/desk_manager.h"
#include "shell/ui/display_mode_hook.h"
#include "shell/ui/editors/anim_editor.h"
#include "shell/ui/editors/cam_edit.h"
#include "shell/ui/editors/command_line.h"
#include "shell/ui/editors/transform_editor.h"
#include "shell/ui/effects/settings_panel.h"
#include "shell/ui/effects/settings_panel_controls.h"
#include "shell/ui/error_dialog.h"
#include "shell/ui/shell_windows.h"
#include "shell/ui/tasks/proc_info.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <cmath>

using halvorn3d::TForm1;

namespace {

// A copy run from a writable folder keeps every file beside itself: no folder given is that one.
ShellServices withAllFolders(ShellServices services)
{
    if (services.userFolder.isEmpty())
        services.userFolder = services.programFolder;
    if (services.settingsFolder.isEmpty())
        services.settingsFolder = services.programFolder;
    return services;
}

} // namespace

TForm1::TForm1(ShellServices services)
    : m_services(withAllFolders(std::move(services))), m_log(m_services.userFolder + QLatin1String("Log.txt")),
      m_model(std::make_unique<DesktopScene>(m_services.userFolder))
{
    if (!m_services.windows) {
        m_noWindows = std::make_unique<platform::FakeWindowSystem>();
        m_services.windows = m_noWindows.get();
    }
    PointerPort port;
    port.viewSize = [this] { return activeView() ? activeView()->size() : QSize(); };
    port.inputButton1 = [this] { return inputButton1(); };
    port.inputButton2 = [this] { return inputButton2(); };
    port.taskCubesRebuilding = [this] { return m_programs && m_programs->TaskCubesRebuilding(); };
    port.panelStepPause = [](int nesting) {
        QThread::msleep(5);
        if (nesting < 3)
            QCoreApplication::processEvents();
    };
    port.objectPressed = [this](engine::TGLBaseSceneObject* object) { objectPressed(object); };
    port.objectDragged = [this](engine::TGLBaseSceneObject* object) { objectDragged(object); };
    port.nothingPressed = [this] {
        if (TFormTR* editor = m_windows ? m_windows->TransformEditor() : nullptr)
            editor->NothingPressed();
    };
    port.objectHovered = [this](engine::TGLBaseSceneObject* object) { m_model->Animations.ScaleStep(object); };
    port.cameraMayHaveMoved = [this] {
        TFormCam* cameras = m_windows ? m_windows->CameraEditor() : nullptr;
        if (cameras && cameras->isVisible())
            cameras->ShowCameraPosition();
        syncLivePictures();
    };
    m_pointer = std::make_unique<PointerInput>(*m_model, std::move(port));
    DeskKeysPort keys;
    keys.viewSize = [this] { return activeView() ? activeView()->size() : QSize(); };
    keys.apply = [this](const PointerResult& result) { applyPointerResult(result); };
    keys.deleteIcon = [this] { DeleteIcon1Click(); };
    keys.renameIcon = [this] { IconTitle1Click(); };
    keys.selectAll = [this] { SelectAllIcons1Click(); };
    keys.undo = [this] { m_model->Undo(); };
    keys.redo = [this] { m_model->Redo(); };
    keys.deskWidgets = [this] {
        QList<QWidget*> desk { this, view };
        if (fullScreenView && fullScreenView->Active())
            desk << fullScreenView->Viewer();
        return desk;
    };
    m_keys = std::make_unique<DeskKeys>(*m_model, std::move(keys));
    // A freed object leaves the title strip and the menus at once, not at the next pointer move.
    m_model->OnObjectFreed = [this](engine::TGLBaseSceneObject* object) {
        if ((m_pointer->ForgetObject(object) | m_keys->ForgetObject(object)) && titleStrip) {
            titleStrip->setText(QString());
            titleStrip->resize(titleStrip->width(), 20);
        }
    };
    m_model->OnLogLine = [this](const QString& line) { WriteLog(line); };
    setupTasks();
    m_working = std::make_unique<WorkingDesktop>(*m_model, *this, m_services.userFolder, m_services.settingsFolder,
                                                 [this](const QString& line) { WriteLog(line); });
    Name = QStringLiteral("Form1");
    setWindowTitle(QStringLiteral("Halvorn 3D"));
    // Below the programs' windows from the start (the desktop window is anyway), so that F12
    // changes only the frame: a change of this hint makes the X11 window anew, and with it go the
    // native windows shown over the view.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint);
    SetDesignFont(QStringLiteral("MS Sans Serif"), 11);
    resize(1006, 681);
    SetWidgetColor(this, clBlack);
    buildComponents();
    buildMenus();
    setupLivePictures();
    SetApplicationErrorHandler([this](const QString& message) { AppEvents1Exception(message); });
    // Whatever was to be opened, a failure of the desktop's opener is told to the user.
    if (m_services.windows)
        m_services.windows->setOpenFailed([](const QString& target, const QString& reason) {
            ReportApplicationError(QStringLiteral("Cannot open \"%1\". %2").arg(target, reason));
        });
    m_joystick = std::make_unique<platform::Joystick>();
}

bool TForm1::keyHeld(bool seenHere, int qtKey) const
{
    return seenHere || (m_services.windows && m_services.windows->keyHeld(qtKey));
}

bool TForm1::inputButton1() const
{
    return keyHeld(m_keys->HeldZ(), Qt::Key_Z) || keyHeld(m_keys->HeldSpace(), Qt::Key_Space)
           || (m_joystick && m_joystick->button(0));
}

bool TForm1::inputButton2() const
{
    return keyHeld(m_keys->HeldX(), Qt::Key_X) || (m_joystick && m_joystick->button(1));
}

TForm1::~TForm1()
{
    // Going before the secondary windows: they go first, while the model they show is whole.
    if (m_windows)
        m_windows->DestroyWindows();
    if (!m_destroyed)
        FormDestroy();
    m_procInfo.reset(); // it refers to the running programs, which go with this window
    SetApplicationErrorHandler(nullptr);
    if (m_services.windows)
        m_services.windows->setMonitorsChanged({});
}

// The components in the order they are made: their names and that order are the form-state keys.
void TForm1::buildComponents()
{
    buildWidgets();
    wireEffects();
    buildTimers();
}

void TForm1::buildWidgets()
{
    titleStrip = add<TStaticText>(QStringLiteral("TOut"), this, { 0, 0, 1006, 20 });
    titleStrip->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QFont bold(QStringLiteral("MS Sans Serif"));
    bold.setPixelSize(13);
    bold.setBold(true);
    titleStrip->setFont(bold);
    titleStrip->setAutoFillBackground(true);
    titleStrip->setStyleSheet(QStringLiteral("background: black; color: white;"));
    titleStrip->SetVisible(false);

    view = new engine::TGLSceneViewer(this);
    view->setObjectName(QStringLiteral("Scn"));
    view->SetScene(m_model->GLD);
    attachViewHandlers(view);

    bottomBar = add<TPanel>(QStringLiteral("Panel21"), this, { 0, 661, 1006, 20 });
    bottomBar->SetBevel(TPanel::Bevel::None);
    bottomBar->SetColor(clBlack);
    clock = add<TLabel>(QStringLiteral("RxClock1"), bottomBar, { 944, 0, 62, 20 });
    clock->SetFontColor(clWhite);
    clock->setAlignment(Qt::AlignCenter);
    infoPanel = add<TPanel>(QStringLiteral("InfoPanel"), bottomBar, { 0, 0, 761, 20 });
    infoPanel->SetBevel(TPanel::Bevel::None);
    infoPanel->SetColor(clBlack);

    buildSettingsPanel();

    commandLinePanel = add<TPanel>(QStringLiteral("Panel10"), this, { 0, 0, 400, 24 });
    commandLinePanel->SetVisible(false);
    new CommandLine(*this, commandLinePanel, *m_model); // the command line's label and field; lives with the window
    previewPanel = add<TPanel>(QStringLiteral("PrevPanel"), this, { 0, 0, 185, 153 });
    m_picturePreview = new PicturePreview(previewPanel, PicturePreviewCommands());
    previewPicture = m_picturePreview->Picture();
    // The view is a native window: what is shown over it must be one too, stacked above it.
    for (QWidget* over : std::initializer_list<QWidget*> { titleStrip, commandLinePanel, previewPanel }) {
        over->setAttribute(Qt::WA_NativeWindow);
        over->raise();
    }
    // The settings panel (New Icon, the desktop settings) is a window of its own, owned by this
    // one: inside the desktop window, which the window manager keeps below every program, it
    // could not open above the programs' windows. Its place is now on the screen, which is where
    // it was while the desktop window covered the screen from its corner.
    m_panel.panel->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    m_panel.panel->setFont(font()); // a window takes no font from its owner
}

void TForm1::buildSettingsPanel()
{
    m_panel = SettingsPanelControls::Create(*this);
    m_panel.panel->OnHelp = [this] {
        ShowShellHelp(m_windows ? m_windows->WebBrowser() : nullptr, *m_services.windows,
                      ProgramFolder() + QLatin1String("Help/settings.htm"));
    };
}

// The cadencer, the full-screen view and the scene effects with their controls.
void TForm1::wireEffects()
{
    frameClock = new engine::TGLCadencer(this);
    frameClock->SetScene(m_model->GLD);
    frameClock->SetMode(engine::cmApplicationIdle);
    frameClock->SetEnabled(false);
    frameClock->OnProgressError = [](std::exception_ptr error) { RunGuarded([&] { std::rethrow_exception(error); }); };
    frameClock->OnProgress = [this](double deltaTime, double now) { m_effects->Step(deltaTime, now); };
    fullScreenView = new engine::TGLFullScreenViewer(this);
    // Inside this window, in the view's place: what this window shows over its view (the title
    // strip, the panels, its dialogs) shows over the full-screen view too, and the system's panels
    // stay above the desktop window when "Show Windows TaskBar" brings them back.
    fullScreenView->SetHost(this, view);
    fullScreenView->SetScene(m_model->GLD);
    // The fog the Fog effect switches on; both views carry it from the start.
    for (engine::TGLSceneViewer* view : { view, fullScreenView->Viewer() })
        view->Buffer().FogEnvironment = StartFog();
    SceneEffectsPort effectsPort;
    effectsPort.invalidateView = [this] {
        if (engine::TGLSceneViewer* view = activeView())
            view->Invalidate();
    };
    effectsPort.writeLog = [this](const QString& line) { WriteLog(line); };
    // The animations are the model's: they play whether or not their editor exists.
    effectsPort.rotationStep = [this](engine::TGLBaseSceneObject* hovered, double deltaTime) {
        m_model->Animations.RotationStep(hovered, deltaTime);
    };
    effectsPort.cameraAnimationStep = [this](double now) {
        ::CameraAnimationStep(*m_model, m_model->CameraAnimation, now);
        TFormCam* cameras = m_windows ? m_windows->CameraEditor() : nullptr;
        if (m_model->CameraAnimation != 0 && cameras && cameras->isVisible())
            cameras->ShowCameraPosition();
    };
    m_effects = std::make_unique<SceneEffects>(*m_model, std::move(effectsPort));
    m_effects->AttachCadencer(frameClock);
    m_settingsPanel = std::make_unique<SettingsPanel>(m_panel, *m_model, *m_effects, SettingsPanelCommands());
    fullScreenView->SetScreenSize(800, 600, 16);
    m_displayModeHook = std::make_unique<DisplayModeHook>(m_services.displayModes);
    fullScreenView->SetDisplayModeHook(m_displayModeHook.get());
    // The full-screen view takes the pointer and the keys as the window's view does: Esc and the
    // menus must work there too.
    attachViewHandlers(fullScreenView->Viewer());
    fullScreenView->Viewer()->installEventFilter(this);
    // Files and addresses dropped on the desk, and icons dragged out of it; lives with the window.
    new DeskDropTarget(*view, *m_model, this, [this] { return m_panel.newIconColour->Color(); });
}

void TForm1::buildTimers()
{
    pollTimer = new TTimer(this);
    pollTimer->Name = QStringLiteral("Timer1");
    pollTimer->SetEnabled(false);
    pollTimer->OnTimer = [this] { Timer1Timer(); };
    switchTimer = new TTimer(this);
    switchTimer->Name = QStringLiteral("Timer2");
    switchTimer->SetInterval(20);
    switchTimer->SetEnabled(false);
    switchTimer->OnTimer = [this] { Timer2Timer(); };
    spinTimer = new TTimer(this);
    spinTimer->Name = QStringLiteral("Timer3");
    // About 60 ticks a second, as the system timer the shell was made for ticked at its finest;
    // no shorter than the screen's refresh interval, so that each tick finds the next frame due
    // and it is drawn in the same wake-up. The angle follows the clock, not the ticks.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double refresh = screen && screen->refreshRate() > 1.0 ? screen->refreshRate() : 60.0;
    spinTimer->SetInterval(std::max(16, int(std::ceil(1000.0 / refresh))));
    spinTimer->SetEnabled(false);
    spinTimer->OnTimer = [this] { Timer3Timer(); };
    clockTimer = new TTimer(this);
    clockTimer->SetInterval(1000);
    clockTimer->OnTimer = [this] { clock->SetCaption(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))); };
    clock->SetCaption(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    clock->resize(62, 20);
}

void TForm1::buildMenus()
{
    buildIconMenus();
    taskCubeMenu = new TPopupMenu(QStringLiteral("RxPopupMenu3"), this);
    taskCubeMenu->AddItem(QStringLiteral("MaximizeProcess1"), QStringLiteral("Switch To"),
                          [this] { MaximizeProcess1Click(); });
    taskCubeMenu->AddItem(QStringLiteral("MaximizeProcess2"), QStringLiteral("Maximize Process"),
                          [this] { MaximizeProcess2Click(); });
    taskCubeMenu->AddItem(QStringLiteral("CloseProcess1"), QStringLiteral("Close Process"),
                          [this] { CloseProcess1Click(); });
    taskCubeMenu->AddItem(QStringLiteral("erminateProcess1"), QStringLiteral("Terminate Process"),
                          [this] { erminateProcess1Click(); });
    taskCubeMenu->AddItem(QStringLiteral("N11"), QStringLiteral("-"));
    taskCubeMenu->AddItem(QStringLiteral("Info1"), QStringLiteral("Task Manager..."), [this] { Info1Click(); });
    TMenuItem* colour = taskCubeMenu->AddItem(QStringLiteral("Color1"), QStringLiteral("Color..."));
    colour->SetVisible(false);

    mainMenu = new TPopupMenu(QStringLiteral("RxPopupMenu4"), this);
    TMenuItem* scene = mainMenu->AddItem(QStringLiteral("N3DScene1"), QStringLiteral("3D Scene"));
    auto* animationEditor = new TMenuItem(QStringLiteral("AnimationEditor1"), QStringLiteral("Animation Editor..."),
                                          scene);
    animationEditor->OnClick = [this] { AnimationEditor1Click(); };
    scene->SubMenu()->addAction(animationEditor);
    auto* cameraEditor = new TMenuItem(QStringLiteral("CameraEditor1"), QStringLiteral("Camera Editor..."), scene);
    cameraEditor->OnClick = [this] { CameraEditor1Click(); };
    scene->SubMenu()->addAction(cameraEditor);
    mainMenu->AddItem(QStringLiteral("DesktopManager1"), QStringLiteral("3D Desktop Manager..."),
                      [this] { DesktopManager1Click(); });
    TMenuItem* scene3D = mainMenu->FindItem(QStringLiteral("N3DScene1"));
    if (!scene3D)
        scene3D = mainMenu->AddItem(QStringLiteral("N3DScene1"), QStringLiteral("3D Scene"));
    auto* transformEditor = new TMenuItem(QStringLiteral("N3DCoordinatesEdior1"),
                                          QStringLiteral("Transformation Editor..."), scene3D);
    transformEditor->OnClick = [this] { N3DCoordinatesEdior1Click(); };
    scene3D->SubMenu()->addAction(transformEditor);
    // The command line, otherwise reached only through a word typed into a title field.
    auto* commandLine = new TMenuItem(QStringLiteral("CommandLine1"), QStringLiteral("Command Line...\tF9"), scene3D);
    commandLine->OnClick = [this] { showCommandLine(); };
    scene3D->SubMenu()->addAction(commandLine);
    mainMenu->AddItem(QStringLiteral("WebBrowser1"), QStringLiteral("Web Browser..."), [this] { WebBrowser1Click(); });
    mainMenu->AddItem(QStringLiteral("Halvorn3DHelp1"), QStringLiteral("Halvorn3D Help"), [this] {
        ShowShellHelp(m_windows ? m_windows->WebBrowser() : nullptr, *m_services.windows,
                      ProgramFolder() + QLatin1String("Help/index.html"));
    });
    buildPreferenceMenus();
    mainMenu->AddItem(QStringLiteral("N1"), QStringLiteral("-"));
    TMenuItem* exit = mainMenu->AddItem(QStringLiteral("ExitHalvorn3D1"), QStringLiteral("Exit Halvorn3D"),
                                        [this] { ExitHalvorn3D1Click(); });
    exit->SetDefault(true);

    otherProcessesMenu = new TPopupMenu(QStringLiteral("RxPopupMenu5"), this);
    otherProcessesMenu->AddItem(QStringLiteral("ShowWindowsTaskBar1"), QStringLiteral("Show Windows TaskBar"),
                                [this] { ShowWindowsTaskBar1Click(); });
    otherProcessesMenu->AddItem(QStringLiteral("HideWindowsTaskBar1"), QStringLiteral("Hide Windows TaskBar"),
                                [this] { HideWindowsTaskBar1Click(); });
    otherProcessesMenu->AddItem(QStringLiteral("N2"), QStringLiteral("-"));
    otherProcessesMenu->AddItem(QStringLiteral("ComputerInfo1"), QStringLiteral("Computer Info"),
                                [this] { ComputerInfo1Click(); });
    otherProcessesMenu->AddItem(QStringLiteral("ImportWindowsDesktopIconsto3D1"),
                                QStringLiteral("Import Windows Desktop Icons to 3D"),
                                [this] { ImportWindowsDesktopIconsto3D1Click(); });
    otherProcessesMenu->AddItem(QStringLiteral("ResetDesktop1"), QStringLiteral("Reset Desktop"),
                                [this] { ResetDesktop1Click(); });
}

void TForm1::ShowAsDesktop()
{
    // The window manager reads the type when it first manages the window, so before showing.
    m_services.windows->makeDesktopWindow(platform::WindowId(winId()));
    // The window manager's wheel over the desktop would switch workspaces under the shell's zoom.
    m_services.windows->keepOneWorkspace();
    show();
}

void TForm1::AttachWindows(ShellWindows* windows)
{
    m_windows = windows;
    // Errors of the start-up that the user must know of, shown once the loop runs.
    if (windows && windows->ErrorDialog() && !m_startupErrors.isEmpty()) {
        QTimer::singleShot(0, this, [this] {
            const QStringList errors = std::exchange(m_startupErrors, {});
            AppEvents1Exception(errors.join(QLatin1Char('\n')));
        });
    }
}

void TForm1::AppEvents1Exception(const QString& message)
{
    TForm2* dialog = m_windows ? m_windows->ErrorDialog() : nullptr;
    if (!dialog) {
        // No dialog yet (start-up): the run log says which step failed.
        qWarning().noquote() << "Halvorn 3D:" << message;
        return;
    }
    dialog->ShowError(message);
}

// ---- Start-up ------------------------------------------------------------------------------

void TForm1::startupStep(const QString& name, const std::function<void()>& step)
{
    try {
        step();
    } catch (const Error& error) {
        ++m_startupFailures;
        WriteLog(QStringLiteral("Error in start-up step \"%1\": %2").arg(name, error.message()));
    } catch (const std::exception& error) {
        ++m_startupFailures;
        WriteLog(QStringLiteral("Error in start-up step \"%1\": %2").arg(name, QString::fromLocal8Bit(error.what())));
    }
}

void TForm1::StartShell()
{
    startupStep(QStringLiteral("Enable Scn..."), [this] {
        WriteLog(QStringLiteral("Enable Scn..."));
        view->setEnabled(true);
    });
    startupStep(QStringLiteral("Set Main Form..."), [this] {
        WriteLog(QStringLiteral("Set Main Form..."));
        const QSize screen = m_services.windows ? m_services.windows->screenSize() : QSize();
        const QRect full = screen.isValid() ? RootArea(screen, devicePixelRatioF())
                                            : QGuiApplication::primaryScreen()->geometry();
        setGeometry(full);
        m_model->Titles.pixelRatio = devicePixelRatioF(); // titles as sharp as the screen
        // A monitor plugged in or out: a window that covered the root covers the new one (one
        // fitted beside a taskbar or framed keeps its place), the view takes the new primary.
        if (!m_services.windows)
            return;
        // The other monitors' views (a child of this window, which frees it).
        auto* others = new OtherMonitorViews(this, *m_services.windows,
                                             { m_model->GLD, [this] { return m_model->SceneRoot(); }, view,
                                               [this](engine::TGLBaseSceneObject* clicked) {
                                                   if (clicked->Tag() == TagTaskCube)
                                                       SwitchToTaskCube(clicked, m_programs->Tasks(),
                                                                        *m_services.windows);
                                               } });
        others->Refit();
        m_services.windows->setMonitorsChanged([this, others, root = full]() mutable {
            const QRect now = RootArea(m_services.windows->screenSize(), devicePixelRatioF());
            if (geometry() == root && windowFlags().testFlag(Qt::FramelessWindowHint))
                setGeometry(now);
            root = now;
            layoutComponents();
            others->Refit();
        });
    });
    startupStep(QStringLiteral("Panoramas"), [this] { m_settingsPanel->RefreshPanoramas(); });
    m_model->Titles.picture.clear();
    m_model->ThisComputerColour = -1;
    startupStep(QStringLiteral("Creating Processes Info..."), [this] {
        WriteLog(QStringLiteral("Creating Processes Info..."));
        m_procInfo = std::make_unique<TFormProcInfo>(*m_services.windows, *m_programs, ProgramFolder());
        m_procInfo->SetOwnerWindow(this);
    });
    startupStep(QStringLiteral("Creating 3D scene..."), [this] {
        WriteLog(QStringLiteral("Creating 3D scene..."));
        BuildScene();
    });
    startupStep(QStringLiteral("Set Intervals and API variables..."), [this] {
        WriteLog(QStringLiteral("Set Intervals and API variables..."));
        m_model->IconCounter = 0;
        m_model->TaskCubeCounter = 0;
        view->setEnabled(true);
        pollTimer->SetInterval(2000);
        pollTimer->SetEnabled(true);
        m_spinner->Start();
    });
    startupStep(QStringLiteral("Hide Taskbar..."), [this] {
        WriteLog(QStringLiteral("Hide Taskbar..."));
        if (m_services.windows)
            HideSystemTaskbar(*m_services.windows);
    });
    if (m_startupFailures == 0)
        WriteLog(QStringLiteral("--------Initializing of Scene succesful--------"));
    else
        WriteLog(QStringLiteral("--------Initializing of Scene finished with %1 error(s), see above--------")
                     .arg(m_startupFailures));
    startupStep(QStringLiteral("KeepEffectsLast"), [this] { KeepEffectsLast(); });
}

void TForm1::FormCreate()
{
    StartShell();
    startupStep(QStringLiteral("LoadSceneState"), [this] {
        // The background follows the swatch in every case, also when the file is bad.
        const auto applyBackground = qScopeGuard([this] {
            const QColor c = ColorToQColor(m_panel.viewBackgroundColour->Color());
            view->SetBackgroundColor({ float(c.redF()), float(c.greenF()), float(c.blueF()), 1.f });
        });
        const WorkingDesktop::LoadOutcome loaded = m_working->LoadSceneState();
        m_startupErrors << loaded.damaged; // shown once the dialog exists
        if (loaded.formRestored)
            layoutComponents();
    });
    loadWorkingDesktop();
    // The animations are the model's: read here, after the desktop whose icons they name, so they
    // play whether or not their editor is ever made or opened.
    startupStep(QStringLiteral("LoadAnimations"), [this] {
        const ObjectAnimations::LoadResult read = m_model->Animations.LoadFile(UserFolder()
                                                                               + QLatin1String("anim.dll"));
        if (!read.error.isEmpty())
            m_startupErrors << read.error; // shown once the dialog exists
        UpdateFrameClock();
    });
    startupStep(QStringLiteral("ApplyLoadedSettings"), [this] { ApplyLoadedSettings(); });
    startupStep(QStringLiteral("ApplyGroundTexture"), [this] { m_settingsPanel->ApplyGroundTexture(); });
    startupStep(QStringLiteral("ApplyDesktopBackground"), [this] { m_settingsPanel->ApplyDesktopBackground(); });
    // What the restored boxes did before the desktop's icons or the panoramas' list were there.
    startupStep(QStringLiteral("ApplyRestoredEffects"), [this] {
        if (m_panel.transparentDesktop->Checked())
            m_effects->SetDesktopTransparency(true, m_effects->Transparency);
        if (m_panel.panorama->Checked() && !m_effects->Panorama())
            m_settingsPanel->SwitchPanorama();
        // The desktop's load makes "ThisComp" and the icons anew: a lightning on one went with it.
        if (m_panel.enableThor->Checked() && !m_effects->ThorSource())
            m_settingsPanel->SwitchLightning();
        KeepEffectsLast();
    });
    m_pointer->ExpectFirstFrame();
    // What the files hold now counts as saved: the first autosave writes only a change.
    m_working->MarkSaved();
    m_autosave = new QTimer(this);
    m_autosave->setSingleShot(true);
    m_autosave->setInterval(AutosaveDelayMs);
    // A few seconds after the user's last input, so a crash costs at most those seconds.
    connect(m_autosave, &QTimer::timeout, this, [this] { m_working->Autosave(this); });
    qApp->installEventFilter(this);
}

void TForm1::loadWorkingDesktop()
{
    const WorkingDesktop::LoadOutcome loaded = m_working->LoadAtStartUp();
    m_startupErrors << loaded.damaged; // shown once the dialog exists
    if (!loaded.fileFound) {
        // The first start: the shipped desktop, the user's desktop folder on it, and how to begin.
        startupStep(QStringLiteral("FirstDesktop"), [this] {
            if (QFileInfo(ProgramFolder() + QLatin1String("default")).isFile())
                LoadDesktop(ProgramFolder() + QLatin1String("default"));
            ImportDesktopFolder(*m_model, FindDesktopFolder(), m_panel.newIconColour->Color());
            m_model->StartHint = QString::fromUtf8(FirstStartHint);
            titleStrip->setText(m_model->StartHint);
            titleStrip->SetVisible(true);
        });
        return;
    }
    if (loaded.formRestored)
        layoutComponents();
}

// ---- Keys, timers and exit -------------------------------------------------------------------

void TForm1::keyPressEvent(QKeyEvent* event)
{
    RunGuarded([&] {
        if (!m_keys->KeyPress(*event))
            FormKeyDown(event->key(), event->modifiers());
    });
}

void TForm1::keyReleaseEvent(QKeyEvent* event)
{
    m_keys->KeyRelease(*event);
    Form::keyReleaseEvent(event);
}

void TForm1::FormKeyDown(int key, Qt::KeyboardModifiers)
{
    QCoreApplication::processEvents();
    switch (key) {
    case Qt::Key_Escape:
        // Carried out by the next tick of switchTimer, which runs from the first release over the view
        // on. An Esc before that is a stray key of the start-up (in the login session it would log
        // the user out at the first click), not a wish to leave.
        if (m_releasedOverView) {
            m_exitRequested = true;
            switchTimer->SetEnabled(true);
        }
        break;
    case Qt::Key_F12: showFramed(); break;
    case Qt::Key_F11:
        if (m_services.windows)
            m_services.windows->hidePointer();
        break;
    case Qt::Key_F10:
        if (m_services.windows)
            ShowSystemTaskbar(*m_services.windows);
        break;
    case Qt::Key_F9: showCommandLine(); break;
    default: break;
    }
    QCoreApplication::processEvents();
}

void TForm1::showFramed()
{
    if (!windowFlags().testFlag(Qt::FramelessWindowHint))
        return;
    // A window with a frame is no longer the desktop to the window manager: keep it below the
    // programs' windows, and its frame inside the work area (not its title bar above the screen).
    const QRect area = screen() ? screen()->availableGeometry() : geometry();
    // The frame is changed on the window as it is: QWidget::setWindowFlags would make it anew,
    // and the native windows over the view (the view's own, the title strip, the panels) would not
    // come back. Unmapped and mapped again, it is managed anew as a normal, framed window.
    const Qt::WindowFlags flags = (windowFlags() & ~Qt::FramelessWindowHint) | Qt::WindowStaysOnBottomHint;
    if (QWindow* window = windowHandle()) {
        hide();
        overrideWindowFlags(flags);
        window->setFlags(flags);
    } else {
        setWindowFlags(flags); // no window yet: nothing to lose
    }
    setGeometry(area);
    show();
    // The frame's size is known once the window manager has framed the window. Asked of the
    // window itself: the widget learns it only when the window next moves.
    const auto frame = [this] { return windowHandle() ? windowHandle()->frameMargins() : QMargins(); };
    QElapsedTimer clock;
    clock.start();
    while (frame().isNull() && clock.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    setGeometry(area.marginsRemoved(frame()));
}

void TForm1::Timer2Timer()
{
    if (m_pointer->SwitchPending() && !keyHeld(m_keys->HeldSpace(), Qt::Key_Space)) {
        SwitchToListed(m_model->SceneRoot(), m_pointer->TakeSwitchList(), m_programs->Tasks(), *m_services.windows);
        switchTimer->SetEnabled(false);
    }
    if (m_exitRequested) {
        m_exitRequested = false;
        frameClock->SetEnabled(false);
        QCoreApplication::processEvents();
        close();
    }
    // With nothing left to carry out the timer stops: it does not tick while the desk is at rest.
    if (!m_pointer->SwitchPending() && !m_exitRequested)
        switchTimer->SetEnabled(false);
}

void TForm1::ExitHalvorn3D1Click()
{
    frameClock->SetEnabled(false);
    QCoreApplication::processEvents();
    close();
    QCoreApplication::processEvents();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    bool closing = false;
    if (m_leaveWithoutSaving)
        closing = true; // the session ends: the save was tried and logged
    else
        RunGuarded([&] { closing = FormClose(); });
    if (!closing) {
        event->ignore();
        return;
    }
    event->accept();
    QCoreApplication::quit();
}

bool TForm1::FormClose()
{
    CloseSteps steps;
    steps.save = [this] { SaveDesktop(m_working->FileName()); };
    steps.leaveWithoutSaving = [this](const QString& reason) {
        // Staying is the default (Enter, Esc): nothing is lost by pressing a key too many.
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Halvorn 3D"),
                        QStringLiteral("The desktop could not be saved:\n%1\n\nLeave Halvorn 3D without saving? "
                                       "The desktop saved before stays as it was.")
                            .arg(reason),
                        QMessageBox::NoButton, this);
        QPushButton* leave = box.addButton(QStringLiteral("Leave Without Saving"), QMessageBox::DestructiveRole);
        QPushButton* stay = box.addButton(QStringLiteral("Stay"), QMessageBox::RejectRole);
        box.setDefaultButton(stay);
        box.setEscapeButton(stay);
        box.exec();
        const bool leaving = box.clickedButton() == leave;
        WriteLog(QStringLiteral("The desktop could not be saved at exit (%1); %2")
                     .arg(reason, leaving ? QStringLiteral("left without saving") : QStringLiteral("stayed")));
        return leaving;
    };
    if (m_model->Preferences.confirmOnExit)
        steps.confirmExit = [this] {
            return QMessageBox::question(this, QStringLiteral("Halvorn 3D"), QStringLiteral("Exit ? "),
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
                   == QMessageBox::Yes;
        };
    return DecideClose(steps) == CloseAnswer::Leave;
}

void TForm1::EndSession()
{
    try {
        SaveDesktop(m_working->FileName());
    } catch (const Error& error) {
        WriteLog(QStringLiteral("Error while ending the session: %1").arg(error.message()));
    }
    m_leaveWithoutSaving = true;
    close();
    QCoreApplication::quit();
}

void TForm1::FormDestroy()
{
    m_destroyed = true;
    if (m_autosave)
        m_autosave->stop();
    // Each save on its own: one that fails must not keep the panels hidden or lose the others.
    const auto guarded = [](const std::function<void()>& step) {
        try {
            step();
        } catch (const Error& error) {
            qWarning().noquote() << "Halvorn 3D:" << error.message();
        } catch (const std::exception& error) {
            qWarning() << "Halvorn 3D:" << error.what();
        }
    };
    guarded([this] { m_working->SaveSceneState(); });
    guarded([this] {
        if (fullScreenView->Active())
            fullScreenView->SetActive(false);
    });
    guarded([this] {
        if (m_services.windows) {
            ShowSystemTaskbar(*m_services.windows);
            m_services.windows->restoreWorkspaces();
        }
    });
    guarded([this] { m_model->SaveTitleRecords(); });
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    Form::resizeEvent(event);
    layoutComponents();
}

void TForm1::layoutComponents()
{
    // The title strip on top, the bottom bar below, the view between them, whatever a restored
    // form state says of their places.
    // Only the primary monitor's part of the window (see screen_layout.h).
    const QRect area = m_services.windows ? DesktopArea(*m_services.windows, geometry(), devicePixelRatioF()) : rect();
    titleStrip->setGeometry(area.left(), area.top(), area.width(), 20);
    bottomBar->setGeometry(area.left(), area.bottom() + 1 - 20, area.width(), 20);
    clock->move(bottomBar->width() - clock->width(), 0);
    view->setGeometry(area.left(), area.top() + 20, area.width(), std::max(0, area.height() - 40));
}

DesktopCommands TForm1::DesktopManagerCommands()
{
    DesktopCommands commands;
    commands.saveDesktop = [this](const QString& fileName) { SaveDesktop(fileName); };
    commands.loadDesktop = [this](const QString& fileName) { LoadDesktop(fileName); };
    commands.applyLoadedSettings = [this] { ApplyLoadedSettings(); };
    commands.repaintScene = [this] { view->InvalidateAll(); };
    commands.openDocument = [this](const QString& page) {
        ShowShellHelp(m_windows ? m_windows->WebBrowser() : nullptr, *m_services.windows, page);
    };
    return commands;
}

// ---- Pointer ---------------------------------------------------------------------------------

namespace {

PointerEvent pointerEvent(const QMouseEvent* event)
{
    return { event->position().toPoint(), event->button(), event->buttons(), event->modifiers() };
}

} // namespace

void TForm1::attachViewHandlers(engine::TGLSceneViewer* view)
{
    view->setMouseTracking(true);
    NameDeskView(view);
    view->OnMouseDown = [this](QMouseEvent* e) { RunGuarded([&] { ScnMouseDown(e); }); };
    view->OnMouseMove = [this](QMouseEvent* e) { RunGuarded([&] { ScnMouseMove(e); }); };
    view->OnMouseUp = [this](QMouseEvent* e) { RunGuarded([&] { ScnMouseUp(e); }); };
    view->OnPostRender = [this](engine::TGLCanvas& canvas) { RunGuarded([&] { ScnPostRender(canvas); }); };
    view->OnClick = [this] { RunGuarded([&] { ScnClick(); }); };
    view->OnDblClick = [this] { RunGuarded([&] { ScnDblClick(); }); };
    view->OnMouseWheel = [this](QWheelEvent* e) { RunGuarded([&] { FormMouseWheel(e->angleDelta().y()); }); };
}

engine::TGLSceneViewer* TForm1::activeView() const
{
    if (fullScreenView && fullScreenView->Active())
        return fullScreenView->Viewer();
    return view;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // Whatever the user changes (a drag, the wheel, a menu, a control) ends in one of these.
    const QEvent::Type type = event->type();
    if (m_autosave
        && (type == QEvent::MouseButtonRelease || type == QEvent::Wheel || type == QEvent::KeyRelease
            || type == QEvent::Drop))
        m_autosave->start();
    // Keys pressed in the full-screen view are the main window's keys.
    if (fullScreenView && watched == fullScreenView->Viewer()) {
        if (event->type() == QEvent::KeyPress) {
            keyPressEvent(static_cast<QKeyEvent*>(event));
            return true;
        }
        if (event->type() == QEvent::KeyRelease) {
            keyReleaseEvent(static_cast<QKeyEvent*>(event));
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

TPopupMenu* TForm1::menuFor(int pointerMenu) const
{
    switch (PointerMenu(pointerMenu)) {
    case PointerMenu::Desktop: return desktopMenu;
    case PointerMenu::Icon: return iconMenu;
    case PointerMenu::TaskCube: return taskCubeMenu;
    case PointerMenu::Main: return mainMenu;
    case PointerMenu::OtherProcesses: return otherProcessesMenu;
    case PointerMenu::None: break;
    }
    return nullptr;
}

void TForm1::applyPointerResult(const PointerResult& result)
{
    if (result.title == PointerResult::Title::Show) {
        titleStrip->setText(result.titleText);
        titleStrip->SetVisible(true);
    } else if (result.title == PointerResult::Title::Clear && titleStrip->Visible()) {
        titleStrip->setText(QString());
        titleStrip->resize(titleStrip->width(), 20);
    }
    if (result.iconEntriesEnabled)
        for (TMenuItem* item :
             { iconExecutesEntry, deleteIconEntry, iconTextureEntry, iconShapeEntry, filePropertiesEntry })
            item->SetEnabled(*result.iconEntriesEnabled);
    if (result.startSwitchTimer) {
        m_releasedOverView = true;
        switchTimer->SetEnabled(true);
    }
    engine::TGLSceneViewer* view = activeView();
    if (result.startMenuAt && m_services.showApplicationsMenu)
        m_services.showApplicationsMenu(view->mapToGlobal(*result.startMenuAt));
    if (result.switchTo)
        SwitchToTaskCube(result.switchTo, m_programs->Tasks(), *m_services.windows);
    if (!result.openTarget.isEmpty())
        m_services.windows->openDocument(result.openTarget);
    if (result.openThisComputer)
        OpenThisComputer();
    if (result.preview == PointerResult::Preview::Show)
        ImagePreview(result.previewFile);
    else if (result.preview == PointerResult::Preview::Hide)
        HidePicturePreview();
    if (TPopupMenu* menu = menuFor(int(result.popup)))
        menu->Popup(result.popup == PointerMenu::Main ? QCursor::pos() : view->mapToGlobal(result.popupAt));
    AnnounceDeskHighlight(view, *m_model, result);
    view->Invalidate();
}

void TForm1::ScnMouseDown(QMouseEvent* event)
{
    m_pointer->MouseDown(pointerEvent(event));
}

void TForm1::ScnMouseMove(QMouseEvent* event)
{
    applyPointerResult(m_pointer->MouseMove(pointerEvent(event)));
    liveHoverMoved();
}

void TForm1::ScnMouseUp(QMouseEvent* event)
{
    applyPointerResult(m_pointer->MouseUp(pointerEvent(event)));
}

void TForm1::ScnClick()
{
    applyPointerResult(m_pointer->Click());
}

void TForm1::ScnDblClick()
{
    applyPointerResult(m_pointer->DblClick());
}

void TForm1::FormMouseWheel(int delta)
{
    m_pointer->Wheel(delta);
}

void TForm1::ScnPostRender(engine::TGLCanvas& canvas)
{
    m_pointer->PostRender(canvas);
}
