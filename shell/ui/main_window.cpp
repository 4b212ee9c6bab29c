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
#include "shell/ui/accessories/web_browser.h"
#include "shell/model/close_decision.h"
#include "shell/ui/desk_drop_target.h"
#include "shell/ui/desk_keys.h"
#include "shell/ui/desk_speech.h"
#include "shell/ui/display_mode_hook.h"
#include "shell/ui/editors/anim_editor.h"
#include "shell/ui/editors/cam_edit.h"
#include "shell/model/effects/scene_effects.h"
#include "shell/ui/effects/settings_panel.h"
#include "shell/ui/effects/settings_panel_controls.h"
#include "shell/ui/editors/command_line.h"
#include "shell/ui/editors/transform_editor.h"
#include "shell/ui/error_dialog.h"
#include "shell/ui/shell_windows.h"
#include "shell/ui/desktops/desk_manager.h"
#include "shell/model/scene/desktop_file.h"
#include "shell/model/desktop_folder/desktop_folder_watch.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/model/scene/pointer_input.h"
#include "shell/model/scene/working_desktop.h"
#include "shell/model/tasks/live_pictures.h"
#include "shell/ui/tasks/proc_info.h"
#include "shell/model/tasks/running_programs.h"
#include "shell/model/tasks/task_cubes.h"
#include "shell/model/tasks/taskbar.h"

#include <QApplication>
#include <QCursor>
#include <QThread>
#include <QCloseEvent>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <cmath>
#include <QTimer>
#include <QWindow>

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
        QList<QWidget*> desk { this, Scn };
        if (GLFullScreenViewer1 && GLFullScreenViewer1->Active())
            desk << GLFullScreenViewer1->Viewer();
        return desk;
    };
    m_keys = std::make_unique<DeskKeys>(*m_model, std::move(keys));
    // A freed object leaves the title strip and the menus at once, not at the next pointer move.
    m_model->OnObjectFreed = [this](engine::TGLBaseSceneObject* object) {
        if ((m_pointer->ForgetObject(object) | m_keys->ForgetObject(object)) && TOut) {
            TOut->setText(QString());
            TOut->resize(TOut->width(), 20);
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
    return keyHeld(m_keys->HeldZ(), Qt::Key_Z) || keyHeld(m_keys->HeldSpace(), Qt::Key_Space) || (m_joystick && m_joystick->button(0));
}

bool TForm1::inputButton2() const { return keyHeld(m_keys->HeldX(), Qt::Key_X) || (m_joystick && m_joystick->button(1)); }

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
    TOut = add<TStaticText>(QStringLiteral("TOut"), this, { 0, 0, 1006, 20 });
    TOut->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QFont bold(QStringLiteral("MS Sans Serif"));
    bold.setPixelSize(13);
    bold.setBold(true);
    TOut->setFont(bold);
    TOut->setAutoFillBackground(true);
    TOut->setStyleSheet(QStringLiteral("background: black; color: white;"));
    TOut->SetVisible(false);

    Scn = new engine::TGLSceneViewer(this);
    Scn->setObjectName(QStringLiteral("Scn"));
    Scn->SetScene(m_model->GLD);
    attachViewHandlers(Scn);

    Panel21 = add<TPanel>(QStringLiteral("Panel21"), this, { 0, 661, 1006, 20 });
    Panel21->SetBevel(TPanel::Bevel::None);
    Panel21->SetColor(clBlack);
    RxClock1 = add<TLabel>(QStringLiteral("RxClock1"), Panel21, { 944, 0, 62, 20 });
    RxClock1->SetFontColor(clWhite);
    RxClock1->setAlignment(Qt::AlignCenter);
    InfoPanel = add<TPanel>(QStringLiteral("InfoPanel"), Panel21, { 0, 0, 761, 20 });
    InfoPanel->SetBevel(TPanel::Bevel::None);
    InfoPanel->SetColor(clBlack);

    buildSettingsPanel();

    Panel10 = add<TPanel>(QStringLiteral("Panel10"), this, { 0, 0, 400, 24 });
    Panel10->SetVisible(false);
    new CommandLine(*this, Panel10, *m_model); // the command line's label and field; lives with the window
    PrevPanel = add<TPanel>(QStringLiteral("PrevPanel"), this, { 0, 0, 185, 153 });
    m_picturePreview = new PicturePreview(PrevPanel, PicturePreviewCommands());
    Image2 = m_picturePreview->Picture();
    // The view is a native window: what is shown over it must be one too, stacked above it.
    for (QWidget* over : std::initializer_list<QWidget*>{ TOut, Panel10, PrevPanel }) {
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
        ShowShellHelp(m_windows ? m_windows->WebBrowser() : nullptr, *m_services.windows, ProgramFolder() + QLatin1String("Help/settings.htm"));
    };
}

// The cadencer, the full-screen view and the scene effects with their controls.
void TForm1::wireEffects()
{
    GLCadencer1 = new engine::TGLCadencer(this);
    GLCadencer1->SetScene(m_model->GLD);
    GLCadencer1->SetMode(engine::cmApplicationIdle);
    GLCadencer1->SetEnabled(false);
    GLCadencer1->OnProgressError = [](std::exception_ptr error) { RunGuarded([&] { std::rethrow_exception(error); }); };
    GLCadencer1->OnProgress = [this](double deltaTime, double now) { m_effects->Step(deltaTime, now); };
    GLFullScreenViewer1 = new engine::TGLFullScreenViewer(this);
    // Inside this window, in the view's place: what this window shows over its view (the title
    // strip, the panels, its dialogs) shows over the full-screen view too, and the system's panels
    // stay above the desktop window when "Show Windows TaskBar" brings them back.
    GLFullScreenViewer1->SetHost(this, Scn);
    GLFullScreenViewer1->SetScene(m_model->GLD);
    // The fog the Fog effect switches on; both views carry it from the start.
    for (engine::TGLSceneViewer* view : { Scn, GLFullScreenViewer1->Viewer() })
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
    m_effects->AttachCadencer(GLCadencer1);
    m_settingsPanel = std::make_unique<SettingsPanel>(m_panel, *m_model, *m_effects, SettingsPanelCommands());
    GLFullScreenViewer1->SetScreenSize(800, 600, 16);
    m_displayModeHook = std::make_unique<DisplayModeHook>(m_services.displayModes);
    GLFullScreenViewer1->SetDisplayModeHook(m_displayModeHook.get());
    // The full-screen view takes the pointer and the keys as the window's view does: Esc and the
    // menus must work there too.
    attachViewHandlers(GLFullScreenViewer1->Viewer());
    GLFullScreenViewer1->Viewer()->installEventFilter(this);
    // Files and addresses dropped on the desk, and icons dragged out of it; lives with the window.
    new DeskDropTarget(*Scn, *m_model, this, [this] { return m_panel.newIconColour->Color(); });
}

void TForm1::buildTimers()
{
    Timer1 = new TTimer(this);
    Timer1->Name = QStringLiteral("Timer1");
    Timer1->SetEnabled(false);
    Timer1->OnTimer = [this] { Timer1Timer(); };
    Timer2 = new TTimer(this);
    Timer2->Name = QStringLiteral("Timer2");
    Timer2->SetInterval(20);
    Timer2->SetEnabled(false);
    Timer2->OnTimer = [this] { Timer2Timer(); };
    Timer3 = new TTimer(this);
    Timer3->Name = QStringLiteral("Timer3");
    // About 60 ticks a second, as the system timer the shell was made for ticked at its finest;
    // no shorter than the screen's refresh interval, so that each tick finds the next frame due
    // and it is drawn in the same wake-up. The angle follows the clock, not the ticks.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double refresh = screen && screen->refreshRate() > 1.0 ? screen->refreshRate() : 60.0;
    Timer3->SetInterval(std::max(16, int(std::ceil(1000.0 / refresh))));
    Timer3->SetEnabled(false);
    Timer3->OnTimer = [this] { Timer3Timer(); };
    ClockTimer = new TTimer(this);
    ClockTimer->SetInterval(1000);
    ClockTimer->OnTimer = [this] { RxClock1->SetCaption(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))); };
    RxClock1->SetCaption(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    RxClock1->resize(62, 20);
}

void TForm1::buildMenus()
{
    buildIconMenus();
    RxPopupMenu3 = new TPopupMenu(QStringLiteral("RxPopupMenu3"), this);
    RxPopupMenu3->AddItem(QStringLiteral("MaximizeProcess1"), QStringLiteral("Switch To"),
                          [this] { MaximizeProcess1Click(); });
    RxPopupMenu3->AddItem(QStringLiteral("MaximizeProcess2"), QStringLiteral("Maximize Process"),
                          [this] { MaximizeProcess2Click(); });
    RxPopupMenu3->AddItem(QStringLiteral("CloseProcess1"), QStringLiteral("Close Process"),
                          [this] { CloseProcess1Click(); });
    RxPopupMenu3->AddItem(QStringLiteral("erminateProcess1"), QStringLiteral("Terminate Process"),
                          [this] { erminateProcess1Click(); });
    RxPopupMenu3->AddItem(QStringLiteral("N11"), QStringLiteral("-"));
    RxPopupMenu3->AddItem(QStringLiteral("Info1"), QStringLiteral("Task Manager..."), [this] { Info1Click(); });
    TMenuItem* colour = RxPopupMenu3->AddItem(QStringLiteral("Color1"), QStringLiteral("Color..."));
    colour->SetVisible(false);

    RxPopupMenu4 = new TPopupMenu(QStringLiteral("RxPopupMenu4"), this);
    TMenuItem* scene = RxPopupMenu4->AddItem(QStringLiteral("N3DScene1"), QStringLiteral("3D Scene"));
    auto* animationEditor = new TMenuItem(QStringLiteral("AnimationEditor1"), QStringLiteral("Animation Editor..."), scene);
    animationEditor->OnClick = [this] { AnimationEditor1Click(); };
    scene->SubMenu()->addAction(animationEditor);
    auto* cameraEditor = new TMenuItem(QStringLiteral("CameraEditor1"), QStringLiteral("Camera Editor..."), scene);
    cameraEditor->OnClick = [this] { CameraEditor1Click(); };
    scene->SubMenu()->addAction(cameraEditor);
    RxPopupMenu4->AddItem(QStringLiteral("DesktopManager1"), QStringLiteral("3D Desktop Manager..."),
                          [this] { DesktopManager1Click(); });
    TMenuItem* scene3D = RxPopupMenu4->FindItem(QStringLiteral("N3DScene1"));
    if (!scene3D)
        scene3D = RxPopupMenu4->AddItem(QStringLiteral("N3DScene1"), QStringLiteral("3D Scene"));
    auto* transformEditor = new TMenuItem(QStringLiteral("N3DCoordinatesEdior1"),
                                          QStringLiteral("Transformation Editor..."), scene3D);
    transformEditor->OnClick = [this] { N3DCoordinatesEdior1Click(); };
    scene3D->SubMenu()->addAction(transformEditor);
    // The command line, otherwise reached only through a word typed into a title field.
    auto* commandLine = new TMenuItem(QStringLiteral("CommandLine1"), QStringLiteral("Command Line...\tF9"), scene3D);
    commandLine->OnClick = [this] { showCommandLine(); };
    scene3D->SubMenu()->addAction(commandLine);
    RxPopupMenu4->AddItem(QStringLiteral("WebBrowser1"), QStringLiteral("Web Browser..."), [this] { WebBrowser1Click(); });
    RxPopupMenu4->AddItem(QStringLiteral("Halvorn3DHelp1"), QStringLiteral("Halvorn3D Help"), [this] {
        ShowShellHelp(m_windows ? m_windows->WebBrowser() : nullptr, *m_services.windows, ProgramFolder() + QLatin1String("Help/index.html"));
    });
    buildPreferenceMenus();
    RxPopupMenu4->AddItem(QStringLiteral("N1"), QStringLiteral("-"));
    TMenuItem* exit = RxPopupMenu4->AddItem(QStringLiteral("ExitHalvorn3D1"), QStringLiteral("Exit Halvorn3D"),
                                            [this] { ExitHalvorn3D1Click(); });
    exit->SetDefault(true);

    RxPopupMenu5 = new TPopupMenu(QStringLiteral("RxPopupMenu5"), this);
    RxPopupMenu5->AddItem(QStringLiteral("ShowWindowsTaskBar1"), QStringLiteral("Show Windows TaskBar"),
                          [this] { ShowWindowsTaskBar1Click(); });
    RxPopupMenu5->AddItem(QStringLiteral("HideWindowsTaskBar1"), QStringLiteral("Hide Windows TaskBar"),
                          [this] { HideWindowsTaskBar1Click(); });
    RxPopupMenu5->AddItem(QStringLiteral("N2"), QStringLiteral("-"));
    RxPopupMenu5->AddItem(QStringLiteral("ComputerInfo1"), QStringLiteral("Computer Info"), [this] { ComputerInfo1Click(); });
    RxPopupMenu5->AddItem(QStringLiteral("ImportWindowsDesktopIconsto3D1"),
                          QStringLiteral("Import Windows Desktop Icons to 3D"),
                          [this] { ImportWindowsDesktopIconsto3D1Click(); });
    RxPopupMenu5->AddItem(QStringLiteral("ResetDesktop1"), QStringLiteral("Reset Desktop"),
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
        Scn->setEnabled(true);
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
                                             { m_model->GLD, [this] { return m_model->SceneRoot(); }, Scn,
                                               [this](engine::TGLBaseSceneObject* clicked) {
                                                   if (clicked->Tag() == TagTaskCube)
                                                       SwitchToTaskCube(clicked, m_programs->Tasks(), *m_services.windows);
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
        Scn->setEnabled(true);
        Timer1->SetInterval(2000);
        Timer1->SetEnabled(true);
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
            Scn->SetBackgroundColor({ float(c.redF()), float(c.greenF()), float(c.blueF()), 1.f });
        });
        const WorkingDesktop::LoadOutcome loaded = m_working->LoadSceneState();
        m_startupErrors << loaded.damaged; // shown once the dialog exists
        if (loaded.formRestored)
            layoutComponents();
    });
    loadWorkingDesktop();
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
            TOut->setText(m_model->StartHint);
            TOut->SetVisible(true);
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
        // Carried out by the next tick of Timer2, which runs from the first release over the view
        // on. An Esc before that is a stray key of the start-up (in the login session it would log
        // the user out at the first click), not a wish to leave.
        if (m_releasedOverView) {
            m_exitRequested = true;
            Timer2->SetEnabled(true);
        }
        break;
    case Qt::Key_F12:
        showFramed();
        break;
    case Qt::Key_F11:
        if (m_services.windows)
            m_services.windows->hidePointer();
        break;
    case Qt::Key_F10:
        if (m_services.windows)
            ShowSystemTaskbar(*m_services.windows);
        break;
    case Qt::Key_F9:
        showCommandLine();
        break;
    default:
        break;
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
        Timer2->SetEnabled(false);
    }
    if (m_exitRequested) {
        m_exitRequested = false;
        GLCadencer1->SetEnabled(false);
        QCoreApplication::processEvents();
        close();
    }
    // With nothing left to carry out the timer stops: it does not tick while the desk is at rest.
    if (!m_pointer->SwitchPending() && !m_exitRequested)
        Timer2->SetEnabled(false);
}

void TForm1::ExitHalvorn3D1Click()
{
    GLCadencer1->SetEnabled(false);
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
        if (GLFullScreenViewer1->Active())
            GLFullScreenViewer1->SetActive(false);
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
    TOut->setGeometry(area.left(), area.top(), area.width(), 20);
    Panel21->setGeometry(area.left(), area.bottom() + 1 - 20, area.width(), 20);
    RxClock1->move(Panel21->width() - RxClock1->width(), 0);
    Scn->setGeometry(area.left(), area.top() + 20, area.width(), std::max(0, area.height() - 40));
}

DesktopCommands TForm1::DesktopManagerCommands()
{
    DesktopCommands commands;
    commands.saveDesktop = [this](const QString& fileName) { SaveDesktop(fileName); };
    commands.loadDesktop = [this](const QString& fileName) { LoadDesktop(fileName); };
    commands.applyLoadedSettings = [this] { ApplyLoadedSettings(); };
    commands.repaintScene = [this] { Scn->InvalidateAll(); };
    commands.openDocument = [this](const QString& page) { ShowShellHelp(m_windows ? m_windows->WebBrowser() : nullptr, *m_services.windows, page); };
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
    if (GLFullScreenViewer1 && GLFullScreenViewer1->Active())
        return GLFullScreenViewer1->Viewer();
    return Scn;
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
    if (GLFullScreenViewer1 && watched == GLFullScreenViewer1->Viewer()) {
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
    case PointerMenu::Desktop: return RxPopupMenu1;
    case PointerMenu::Icon: return RxPopupMenu2;
    case PointerMenu::TaskCube: return RxPopupMenu3;
    case PointerMenu::Main: return RxPopupMenu4;
    case PointerMenu::OtherProcesses: return RxPopupMenu5;
    case PointerMenu::None: break;
    }
    return nullptr;
}

void TForm1::applyPointerResult(const PointerResult& result)
{
    if (result.title == PointerResult::Title::Show) {
        TOut->setText(result.titleText);
        TOut->SetVisible(true);
    } else if (result.title == PointerResult::Title::Clear && TOut->Visible()) {
        TOut->setText(QString());
        TOut->resize(TOut->width(), 20);
    }
    if (result.iconEntriesEnabled)
        for (TMenuItem* item : { Iconexecutes1, DeleteIcon1, IconTexture1, IconShape1, FileProperties1 })
            item->SetEnabled(*result.iconEntriesEnabled);
    if (result.startSwitchTimer) {
        m_releasedOverView = true;
        Timer2->SetEnabled(true);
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

void TForm1::ScnMouseDown(QMouseEvent* event) { m_pointer->MouseDown(pointerEvent(event)); }

void TForm1::ScnMouseMove(QMouseEvent* event)
{
    applyPointerResult(m_pointer->MouseMove(pointerEvent(event)));
    liveHoverMoved();
}

void TForm1::ScnMouseUp(QMouseEvent* event) { applyPointerResult(m_pointer->MouseUp(pointerEvent(event))); }

void TForm1::ScnClick() { applyPointerResult(m_pointer->Click()); }

void TForm1::ScnDblClick() { applyPointerResult(m_pointer->DblClick()); }

void TForm1::FormMouseWheel(int delta) { m_pointer->Wheel(delta); }

void TForm1::ScnPostRender(engine::TGLCanvas& canvas) { m_pointer->PostRender(canvas); }
