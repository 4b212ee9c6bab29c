#pragma once
// TForm1: the shell's main window. It covers the screen with the 3D desktop. It keeps the
// components, timers, menus, start-up and exit, and the handlers; the desktop itself is the model
// (shell/model/scene/desktop_scene.h), its files the working desktop (working_desktop.h) and the
// pointer a class of its own (shell/model/scene/pointer_input.h). Each handler is a short call
// into them or into a window class.
#include "shell/ui/browser_icon_hand_over.h"
#include "shell/ui/effects/settings_panel_controls.h"
#include "shell/ui/run_log.h"
#include "toolkit/components.h"
#include "toolkit/form.h"
#include "toolkit/nonvisual.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace engine {
class TGLBaseSceneObject;
class TGLCadencer;
class TGLCanvas;
class TGLFullScreenViewer;
class TGLSceneViewer;
} // namespace engine
namespace platform {
class DisplayModes;
class Joystick;
class WindowSystem;
} // namespace platform

class DesktopScene;
class DeskKeys;
class WorkingDesktop;
class DisplayModeHook;
class LiveWindowPictures;
class LivePreview;
class PicturePreview;
struct PicturePreviewPort;
class OtherProcessesSpinner;
class PointerInput;
struct PointerResult;
class RunningPrograms;
class SceneEffects;
class SettingsPanel;
struct SettingsPanelPort;
class TaskCubes;
class ShellWindows;
class TFormTC;
struct NewIconFields;
class DesktopFolderWatch;
struct AnimationEditorPort;
class TFormProcInfo;
struct PreferencesPort;
struct DesktopCommands;
class QLabel;
class QMouseEvent;
class QTimer;

// What the shell needs of the system, so tests can hand it fakes.
struct ShellServices {
    QString programFolder;                     // the shipped files, read only ("default", "Help/")
    QString userFolder;                        // the files the shell writes; empty: programFolder
    QString settingsFolder;                    // "settings.dat"; empty: programFolder
    platform::WindowSystem* windows = nullptr; // other windows, panels, pointer, opening files
    platform::DisplayModes* displayModes = nullptr;
    // Shows the applications menu at a screen point (the Start button's menu).
    std::function<void(QPoint)> showApplicationsMenu;
};

namespace halvorn3d {

// The shell's main window (the settings program has a TForm1 of its own, hv3dsettings::TForm1).
class TForm1 : public Form {
public:
    explicit TForm1(ShellServices services);
    ~TForm1() override;

    // The desktop model, the pointer and the running programs this window shows.
    DesktopScene& Model() { return *m_model; }
    PointerInput& Pointer() { return *m_pointer; }
    RunningPrograms& Programs() { return *m_programs; }

    // --- Start-up and exit ----------------------------------------------------------------
    // The whole start-up sequence. A step that fails is logged and the next steps still run.
    void FormCreate();
    // The secondary windows (shell/ui/shell_windows.h), set by them as they are made and cleared
    // as they go; errors are shown in their error dialog from then on. The menus open them here.
    void AttachWindows(ShellWindows* windows);
    // The single place every uncaught error of a handler, timer or menu action arrives.
    void AppEvents1Exception(const QString& message);
    void FormKeyDown(int key, Qt::KeyboardModifiers shift);
    void ExitHalvorn3D1Click();
    // Saves the working desktop, then asks for confirmation when the preferences want it; when
    // the save fails, asks instead whether to leave without saving. False: the window stays open.
    bool FormClose();
    // The last saves, when the program ends.
    void FormDestroy();
    // Ends the run as a log-out does (a termination request): saves the working desktop (a
    // failure is logged, not shown) and quits without asking.
    void EndSession();
    void WriteLog(const QString& message) { m_log.WriteLog(message); }
    // Shows the window as the desktop: below other programs' windows and out of their taskbars.
    void ShowAsDesktop();
    const RunLog& Log() const { return m_log; }
    // Each ends in "/" (see ShellServices): shipped files, written files, "settings.dat".
    QString ProgramFolder() const { return m_services.programFolder; }
    QString UserFolder() const { return m_services.userFolder; }
    QString SettingsFolder() const { return m_services.settingsFolder; }
    // What the desktop manager asks of this window: save, load, apply, repaint.
    DesktopCommands DesktopManagerCommands();

    // --- Scene ---------------------------------------------------------------------------
    // The fire ring of the effects drawn last.
    void KeepEffectsLast();
    // Frees and makes again the cube standing for the other programs, in its colour.
    void BuildOtherProcesses();
    // Reads the windows of the running programs into the known and fresh lists.
    void RefreshTaskLists();
    // Frees and makes again one titled cube per running program.
    void BuildTaskCubes();

    // --- Desktop files -------------------------------------------------------------------
    // Replaces the desktop by the file's and restores its companion form state ("<file>d"): the
    // file is read and checked whole first; a bad line raises FileFormatError naming file and
    // line, and the desktop stays as it was. A missing file shows the message
    // "\"<file>\" <- File not exists." and changes nothing. Undoable (a reset): Ctrl+Z brings the desktop before back.
    void LoadDesktop(const QString& fileName, bool undoable = false);
    // Writes the companion form state, then the desktop file.
    void SaveDesktop(const QString& fileName);
    // "Reset Desktop": loads the shipped "default" desktop.
    void ResetDesktop1Click();
    void ApplyLoadedSettings();

    // --- Desktop and icon menus, the new-icon page -----------------------------------------
    void NewIcon1Click();
    void SelectAllIcons1Click();
    void DeleteIcon1Click();
    // The This Computer browser most recently opened (null once it is closed).
    QPointer<TFormTC> FormTC;
    // Opens a new This Computer window over the file system and makes it FormTC.
    void OpenThisComputer();
    // "Create as 3D Icon" of the browser: shows this window and the New Icon page (its fields
    // filled when given), minimises the browser; the request stays open until the page's OK or Cancel.
    void CreateIconFromBrowser(const std::optional<NewIconFields>& fields);
    // The picture preview (previewPanel, previewPicture, shell/ui/picture_preview.h) at the top right of the
    // view, while the model's ImagePreviewOn (the preferences' "Image Preview") is on.
    const QString& PreviewedFile() const;
    // Shows the picture of a file whose extension is in "frmFiles.dll", scaled into previewPicture; hides
    // the preview for other files; nothing while the preview is off or for the picture shown.
    void ImagePreview(const QString& fileName);
    // The main menu's entries that open the animation and camera editors.
    void AnimationEditor1Click();
    void CameraEditor1Click();
    // What the animation editor asks of this window: the frame clock, the live view, help pages.
    AnimationEditorPort AnimationEditorCommands();
    // What the preferences set in this window and its model.
    PreferencesPort PreferencesCommands();

    // --- Taskbar and Start menu ----------------------------------------------------------
    void ShowWindowsTaskBar1Click();
    void HideWindowsTaskBar1Click();

    // --- Pointer -------------------------------------------------------------------------
    void ScnMouseDown(QMouseEvent* event);
    void ScnClick();

    // --- Running programs ----------------------------------------------------------------
    // The task cube menu's "Refresh": the running programs read again, their cubes made anew.
    void Refresh1Click();
    // The preference "Live window pictures": on, the task cubes on screen show live pictures of
    // their windows (and a cube the pointer rests on a larger preview); off, the cubes look
    // exactly as without them. On until the preferences say otherwise.
    void SetLiveWindowPictures(bool on);
    // The pictures on the task cubes, and the preview panel (tests look at both).
    LiveWindowPictures& LivePictures();
    QWidget* LivePreviewPanel() const;

    // --- Effects and the frame clock ---------------------------------------------------------
    // The scene effects: fireworks, fire pit, lightning and their managers.
    SceneEffects& Effects() { return *m_effects; }
    // The frame clock runs while an effect or a camera animation needs it.
    void UpdateFrameClock();
    // "Desktop properties...": the settings panel on its desktop settings.
    void Desktopproperties1Click();
    // The settings panel's controls, and what they do.
    const SettingsPanelControls& PanelControls() const { return m_panel; }
    SettingsPanel& Settings() { return *m_settingsPanel; }
    // Polls the running programs; rebuilds or retitles the task cubes when they changed.
    void Timer1Timer();

    // --- Components ----------------------------------------------------------------------
    TStaticText* titleStrip = nullptr;
    engine::TGLSceneViewer* view = nullptr;
    TPanel* bottomBar = nullptr;
    TLabel* clock = nullptr;
    TPanel* commandLinePanel = nullptr;       // the hidden command line
    TPanel* previewPanel = nullptr;           // the hidden picture preview
    QLabel* previewPicture = nullptr;         // its picture
    TPopupMenu* iconMenu = nullptr;           // icon
    TPopupMenu* mainMenu = nullptr;           // main menu
    TPopupMenu* otherProcessesMenu = nullptr; // OtherProcesses cube
    // Icon menu entries that This Computer disables.
    TMenuItem* iconExecutesEntry = nullptr;
    TMenuItem* deleteIconEntry = nullptr;
    TMenuItem* iconTextureEntry = nullptr;
    TMenuItem* iconShapeEntry = nullptr;
    TMenuItem* filePropertiesEntry = nullptr;
    TTimer* pollTimer = nullptr;
    TTimer* switchTimer = nullptr;
    TTimer* spinTimer = nullptr;
    engine::TGLCadencer* frameClock = nullptr;
    engine::TGLFullScreenViewer* fullScreenView = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // --- Handlers that only the window's own menus, timers and views call ---------------------
    // The start-up's first part (components, menus, the scene), run by FormCreate.
    void StartShell();
    // The fixed scene, the graphics settings, the OtherProcesses cube and the task cubes.
    void BuildScene();
    // The desktop and icon menus.
    void DeleteAllIcons1Click();
    void FileProperties1Click();
    void IconColor1Click();
    void IconTexture1Click();
    void LoadModel1Click();
    void DesktopManager1Click();
    // Lays the items of the user's desktop folder out as icons.
    void ImportWindowsDesktopIconsto3D1Click();
    void N3DCoordinatesEdior1Click();
    void Iconexecutes1Click();
    void IconTitle1Click();
    void IconScale1Click();
    // Shows the web browser as it was left (its engine loads with its first page).
    void WebBrowser1Click();
    // Builds the report afresh, then shows the window.
    void ComputerInfo1Click();
    // The settings panel's OK or Cancel while a browser's request is open: the browser comes back
    // (when it is still open) and the request closes.
    void RestoreBrowserAfterNewIcon();
    // Hides the preview and forgets its file (while the preview is on).
    void HidePicturePreview();
    // The main menu's entries that open the preferences and the shut-down dialog.
    void Halvorn3DPreferences1Click();
    void GeneralPart1Click();
    void Shutdowncomputerdialog1Click();
    // The view's pointer, wheel and after-frame drawing.
    void ScnMouseMove(QMouseEvent* event);
    void ScnMouseUp(QMouseEvent* event);
    void ScnDblClick();
    void ScnPostRender(engine::TGLCanvas& canvas);
    void FormMouseWheel(int delta);
    // Carries out a switch the pointer asked for once Space is up, and an exit asked for; stops
    // when nothing is left to carry out.
    void Timer2Timer();
    // The task cube menu.
    void erminateProcess1Click();
    void CloseProcess1Click();
    void MaximizeProcess1Click();
    void MaximizeProcess2Click();
    void Info1Click();
    // Turns the OtherProcesses cube.
    void Timer3Timer();

    // --- The window's own parts -------------------------------------------------------------
    // Components nothing outside the window reaches: the bottom bar's text, two menus, the clock's tick.
    TPanel* infoPanel = nullptr;
    TPopupMenu* desktopMenu = nullptr;  // desktop
    TPopupMenu* taskCubeMenu = nullptr; // task cube
    TTimer* clockTimer = nullptr;
    void buildComponents();
    // The phases of buildComponents, in its order.
    void buildWidgets();
    void buildSettingsPanel();
    void wireEffects();
    void buildTimers();
    void buildMenus();
    void buildIconMenus();
    void buildPreferenceMenus();
    void setupTasks();
    // The live window pictures (shell/ui/main_window_live.cpp): the model, the preview and its timer.
    void setupLivePictures();
    // Which windows are watched follows the cubes in view: after a poll, a rebuild, a camera move.
    void syncLivePictures();
    // After each pointer move: half a second on a task cube shows the preview; leaving it hides it.
    void liveHoverMoved();
    // F12: the window gets a sizeable frame, inside the work area, still below other windows.
    void showFramed();
    // Shows the command line above the view with the keyboard in its field.
    void showCommandLine();
    // Places the title strip, the view and the bottom bar in the window.
    void layoutComponents();
    // Loads "ld" at start-up; a damaged one is kept aside and reported once the dialog exists.
    void loadWorkingDesktop();
    // Applies "settings.dat" (read by the working desktop): full-screen mode, culling, opacity.
    void applyGraphicsSettings();
    // The pointer and wheel handlers of a view (the window's, the full-screen one).
    void attachViewHandlers(engine::TGLSceneViewer* view);
    // The view on screen: the full-screen one while it is active, else the window's.
    engine::TGLSceneViewer* activeView() const;
    // Carries out what the pointer asked for.
    void applyPointerResult(const PointerResult& result);
    TPopupMenu* menuFor(int pointerMenu) const;
    // Input buttons: 1 while Z or Space is held, 2 while X is held; joystick buttons 1 and 2 too.
    bool inputButton1() const;
    bool inputButton2() const;
    // A key held, as the shell's key events tell or, pressed in another program, the display.
    bool keyHeld(bool seenHere, int qtKey) const;
    // Runs one start-up step; a failure is logged with the step's name and start-up goes on.
    void startupStep(const QString& name, const std::function<void()>& step);

    ShellServices m_services;
    RunLog m_log;
    std::unique_ptr<DesktopScene> m_model;
    std::unique_ptr<PointerInput> m_pointer;
    std::unique_ptr<DisplayModeHook> m_displayModeHook;
    ShellWindows* m_windows = nullptr; // the secondary windows, while they exist
    QStringList m_startupErrors;
    int m_startupFailures = 0;        // start-up steps that failed
    std::unique_ptr<DeskKeys> m_keys; // the desk's keys (desk_keys.h), Z, X and Space held
    bool m_exitRequested = false;
    bool m_releasedOverView = false;           // a mouse button was released over the view: Esc may end the shell
    QTimer* m_autosave = nullptr;              // single shot, restarted by every input: saves "ld" when changed
    std::unique_ptr<WorkingDesktop> m_working; // "ld", "ldd", "scndat.dll", "settings.dat"
    bool m_leaveWithoutSaving = false;         // the next close skips the save (the session ends)
    std::unique_ptr<platform::Joystick> m_joystick;
    std::unique_ptr<platform::WindowSystem> m_noWindows; // when the services bring none
    std::unique_ptr<RunningPrograms> m_programs;
    std::unique_ptr<TFormProcInfo> m_procInfo; // made at start-up; it shows m_programs, so goes first
    std::unique_ptr<TaskCubes> m_taskCubes;
    std::unique_ptr<OtherProcessesSpinner> m_spinner;
    std::unique_ptr<LiveWindowPictures> m_live; // after m_programs: it reads the task list
    LivePreview* m_livePreview = nullptr;
    std::unique_ptr<SceneEffects> m_effects;
    std::unique_ptr<DesktopFolderWatch> m_folderWatch; // made when the preferences first ask for it
    SettingsPanelControls m_panel;
    std::unique_ptr<SettingsPanel> m_settingsPanel; // after m_panel and m_effects, which it uses
    // What the settings panel asks of this window: the views, the frame clock, OK's other steps.
    SettingsPanelPort SettingsPanelCommands();
    // The pointer's hand-offs: a press on an object or on nothing (the animation editor's pick,
    // then the lightning's pick buttons) and a drag of one (the lightning follows it).
    void objectPressed(engine::TGLBaseSceneObject* object);
    void objectDragged(engine::TGLBaseSceneObject* object);
    // The preview panel and the drag of it by its picture (main_window_browser.cpp).
    PicturePreview* m_picturePreview = nullptr;
    PicturePreviewPort PicturePreviewCommands();
    BrowserIconHandOver m_browserIconHandOver; // a "Create as 3D Icon" open on the New Icon page
    bool m_destroyed = false;
};

} // namespace halvorn3d

// How long after the user's last input the working desktop is saved when it changed.
inline constexpr int AutosaveDelayMs = 3000;

// Where users of the shell find its makers.
inline constexpr const char* VendorAddress = "https://halvorn3d.example.org";
