#pragma once
// TForm1: the shell's main window. It covers the screen with the 3D desktop and owns the state
// that several windows share; its logic lives in one file per concern under shell/*/.
#include "common/colors.h"
#include "shell/run_log.h"
#include "shell/scene/title_records.h"
#include "shell/scene/titles.h"
#include "toolkit/components.h"
#include "toolkit/form.h"
#include "toolkit/nonvisual.h"

#include <QPoint>
#include <QVector3D>
#include <QRect>
#include <QStringList>
#include <functional>
#include <memory>

namespace engine {
class TGLBaseSceneObject;
class TGLCadencer;
class TGLCamera;
class TGLDummyCube;
class TGLFullScreenViewer;
class TGLLightSource;
class TGLScene;
class TGLSceneViewer;
class TGLCanvas;
} // namespace engine
namespace platform {
class DisplayModes;
class Joystick;
class WindowSystem;
} // namespace platform

class DisplayModeHook;
class TForm2;
class TFormProcInfo;
class RunningPrograms;
class TaskCubes;
class OtherProcessesSpinner;
class TFormDM;
class QMouseEvent;
class QWheelEvent;

// What the shell needs of the system, so tests can hand it fakes.
struct ShellServices {
    QString programFolder;                       // ends in "/"
    platform::WindowSystem* windows = nullptr;   // other windows, panels, pointer, opening files
    platform::DisplayModes* displayModes = nullptr;
    // Shows the applications menu at a screen point (the Start button's menu).
    std::function<void(QPoint)> showApplicationsMenu;
};

class TForm1 : public Form {
public:
    explicit TForm1(ShellServices services);
    ~TForm1() override;

    // --- Start-up and exit ----------------------------------------------------------------
    // The whole start-up sequence. A step that fails is logged and the next steps still run.
    void FormCreate();
    void StartShell();
    // The error dialog, once the main block has made it; errors are shown there from then on.
    void SetErrorDialog(TForm2* dialog);
    // The single place every uncaught error of a handler, timer or menu action arrives.
    void AppEvents1Exception(const QString& message);
    void FormKeyDown(int key, Qt::KeyboardModifiers shift);
    void ExitHalvorn3D1Click();
    // Saves the working desktop, then asks for confirmation when the preferences want it.
    // Returns false when the window is to stay open.
    bool FormClose();
    // The last saves, when the program ends.
    void FormDestroy();
    void WriteLog(const QString& message) { m_log.WriteLog(message); }
    // Shows the window as the desktop: below other programs' windows and out of their taskbars.
    void ShowAsDesktop();
    const RunLog& Log() const { return m_log; }
    QString ProgramFolder() const { return m_services.programFolder; }

    // --- Scene ---------------------------------------------------------------------------
    engine::TGLBaseSceneObject* SceneRoot() const;
    void BuildScene();
    void BuildStartPanel();
    void BuildFloor();
    void BuildThisComputer();
    void SkyDomeFirst();
    void ReadGraphicsSettings();
    // The fire ring of the effects drawn last.
    void KeepEffectsLast();
    // Frees and makes again the cube standing for the other programs, in its colour.
    void BuildOtherProcesses();
    // Reads the windows of the running programs into the known and fresh lists.
    void RefreshTaskLists();
    // Frees and makes again one titled cube per running program.
    void BuildTaskCubes();
    void ApplyGroundTexture() { }       // comes with the effects
    void ApplyDesktopBackground() { }   // comes with the settings panel
    void MakeTitleTexture(engine::TGLBaseSceneObject* object, const QString& title, const QString& picture);

    // --- Desktop icons -------------------------------------------------------------------
    // Creates an icon (shape 0 sphere, 1 cube, 2 cylinder, 3 cone, 4 model from ModelFile) under
    // SceneRoot, named by NextIconName, with Tag 86 and Hint = file, titled when the title is not
    // empty; the result (or null) is LastCreatedIcon.
    void CreateIcon(int shapeCode, const QString& title, const QString& file, const QVector3D& position, float size);
    // "Icon" followed by the next value of the icon counter.
    QString NextIconName();
    // Makes the title textures of every icon (or of one) again from their records.
    void RefreshIconTitles();
    void RefreshIconTitle(engine::TGLBaseSceneObject* object);
    // Re-creates an icon in another shape, keeping its title, target, place and size.
    void ChangeIconShape(int shapeCode, engine::TGLBaseSceneObject* object);
    engine::TGLBaseSceneObject* LastCreatedIcon = nullptr;
    QString ModelFile; // the model used for icons of shape 4

    // --- Desktop files -------------------------------------------------------------------
    // Replaces the desktop by the file's: the file is read and checked whole first; a bad line
    // raises FileFormatError naming file and line, and the desktop stays as it was. A missing
    // file shows the message "\"<file>\" <- File not exists." and changes nothing.
    void LoadDesktop(const QString& fileName);
    // Removes every desktop icon (Tag 86), This Computer included.
    void ClearDesktopIcons();
    // "Reset Desktop": loads the shipped "default" desktop.
    void ResetDesktop1Click();
    void SaveDesktop(const QString& fileName);
    void LoadSceneState();
    void SaveSceneState();
    void ApplyLoadedSettings();

    // --- Desktop and icon menus, the new-icon page -----------------------------------------
    void NewIcon1Click();
    // "OK" of the settings panel: applies the settings; on the new-icon page, makes the icon.
    void JvSpeedButton1Click();
    void JvSpeedButton2Click();
    // Lays the icons (not This Computer) out in rows on the floor, in drawing order.
    void ArrangeIcons();
    void SelectAllIcons1Click();
    void DeleteAllIcons1Click();
    // Frees every icon but This Computer.
    void DeleteAllIcons();
    void DeleteIcon1Click();
    void FileProperties1Click();
    void IconColor1Click();
    void IconTexture1Click();
    void LoadModel1Click();
    // A new colour for an icon: the title picture goes, the title is made again (This Computer
    // keeps its whole title and its colour is remembered for the desktop file).
    void ChangeIconColour(engine::TGLBaseSceneObject* icon, TColor colour);
    // A title picture for an icon; every icon's title is made again.
    void ChangeIconPicture(engine::TGLBaseSceneObject* icon, const QString& pictureFile);

    // The desktop manager window, once the main block has made it.
    TFormDM* FormDM = nullptr;
    void DesktopManager1Click();
    // Lays the items of the user's desktop folder out as icons.
    void ImportWindowsDesktopIconsto3D1Click();

    // --- Taskbar and Start menu ----------------------------------------------------------
    void ShowWindowsTaskBar1Click();
    void HideWindowsTaskBar1Click();
    // Opens the applications menu at a point of the view (the view covers the screen).
    void OpenStartMenu(QPoint viewPoint);

    // --- Pointer -------------------------------------------------------------------------
    void ScnMouseDown(QMouseEvent* event);
    void ScnMouseMove(QMouseEvent* event);
    void ScnMouseUp(QMouseEvent* event);
    void ScnClick();
    void ScnDblClick();
    void ScnPostRender(engine::TGLCanvas& canvas);
    // Multiplies the camera's distance to its target by 1.1 per notch (120) of the wheel.
    void FormMouseWheel(int delta);
    // The point a drag moves objects to: on the horizontal plane through HoverObject, or with
    // Shift a height of 1/65 unit per pixel from the bottom of the view; (0, 0, 0) without one.
    QVector3D ScreenToDragPoint(int x, int y, Qt::KeyboardModifiers shift) const;
    void HighlightSelection();
    void UnhighlightSelection();
    bool IsSelected(const engine::TGLBaseSceneObject* object) const;
    void ClearHoverHighlights();
    void HoverTitle(const QString& text);
    void ClearHoverTitle();
    void LowerPanel();
    void RaisePanel();
    bool InMenuBox() const { return CornerSquare.adjusted(0, 0, 1, 1).contains(PointerPoint); }
    // Input buttons: 1 while Z or Space is held, 2 while X is held.
    // Joystick buttons 1 and 2 count the same.
    bool InputButton1() const;
    bool InputButton2() const;
    void Timer2Timer();
    // Switches to the program of a task cube.
    void SwitchToTaskCube(engine::TGLBaseSceneObject* cube);
    // True while the task lists and cubes are being rebuilt: drags wait.
    bool TaskCubesRebuilding() const;
    // The task cube menu.
    void erminateProcess1Click();
    void CloseProcess1Click();
    void MaximizeProcess1Click();
    void MaximizeProcess2Click();
    void Info1Click();
    void Refresh1Click();
    // The floor's width and height fields, and the OtherProcesses colour swatch.
    void RxSpinEdit3Change();
    void RxSpinEdit4Change();
    void Panel20Click();
    RunningPrograms& Programs() { return *m_programs; }
    TFormProcInfo* FormProcInfo = nullptr;
    // Turns the OtherProcesses cube.
    void Timer3Timer();
    // Polls the running programs; rebuilds or retitles the task cubes when they changed.
    void Timer1Timer();
    // Places the title strip, the view and the bottom bar in the window.
    void layoutComponents();
    // Moves the start panel towards a height: stepwise while "Smooth Panel movement" is on.
    void animatePanel(float height);
    // Loads "ld" at start-up; a damaged one is kept aside and reported once the dialog exists.
    void loadWorkingDesktop();

    // --- Components ----------------------------------------------------------------------
    TStaticText* TOut = nullptr;
    engine::TGLSceneViewer* Scn = nullptr;
    TPanel* Panel21 = nullptr;
    TLabel* RxClock1 = nullptr;
    TPanel* InfoPanel = nullptr;
    TPanel* SettingsPanel = nullptr;
    TNotebook* Notebook1 = nullptr;
    TSpeedButton* JvSpeedButton1 = nullptr;
    TSpeedButton* JvSpeedButton2 = nullptr;
    TPanel* Panel7 = nullptr;           // background colour of the settings panel
    TPanel* Panel20 = nullptr;          // OtherProcesses colour
    TPanel* Panel18 = nullptr;          // task cube colour
    TRxSpinEdit* RxSpinEdit3 = nullptr; // floor width
    TRxSpinEdit* RxSpinEdit4 = nullptr; // floor height
    TRadioButton* RadioButton10 = nullptr; // time mode "Idle"
    TRadioButton* RadioButton11 = nullptr; // time mode "Normal"
    TPanel* Panel10 = nullptr;          // the hidden command line
    TPanel* PrevPanel = nullptr;        // the hidden picture preview
    TPopupMenu* RxPopupMenu1 = nullptr; // desktop
    TPopupMenu* RxPopupMenu2 = nullptr; // icon
    TPopupMenu* RxPopupMenu3 = nullptr; // task cube
    TPopupMenu* RxPopupMenu4 = nullptr; // main menu
    TPopupMenu* RxPopupMenu5 = nullptr; // OtherProcesses cube
    // Icon menu entries that This Computer disables.
    TMenuItem* Iconexecutes1 = nullptr;
    TMenuItem* DeleteIcon1 = nullptr;
    TMenuItem* IconTexture1 = nullptr;
    TMenuItem* IconShape1 = nullptr;
    TMenuItem* FileProperties1 = nullptr;
    // The new-icon page of the settings panel.
    TEdit* Edit3 = nullptr;
    TFilenameEdit* FilenameEdit3 = nullptr;
    TPanel* Panel9 = nullptr;
    TTimer* Timer1 = nullptr;
    TTimer* Timer2 = nullptr;
    TTimer* Timer3 = nullptr;
    TTimer* ClockTimer = nullptr;

    engine::TGLScene* GLD = nullptr;
    engine::TGLCadencer* GLCadencer1 = nullptr;
    engine::TGLFullScreenViewer* GLFullScreenViewer1 = nullptr;
    engine::TGLDummyCube* CameraTarget = nullptr;
    engine::TGLCamera* ScnCamera = nullptr;
    engine::TGLLightSource* ScnLight = nullptr;

    // --- Shared state --------------------------------------------------------------------
    float PanelWidth = 7.0f;        // W
    float PanelHeight = 0.2f;
    float PanelDepth = 0.8f;
    float PanelFullHeight = 0.8f;
    QRect CornerSquare { 10, 10, 50, 50 };
    bool LightFollowsCamera = true;
    TitleStyle Titles;
    ObjectRecords Records;
    TColor ThisComputerColour = -1;
    TColor OtherProcessesColour = clRed;
    QStringList FixedObjects;
    QStringList Selection;
    QStringList SwitchList;
    engine::TGLBaseSceneObject* HoverObject = nullptr;
    engine::TGLBaseSceneObject* MenuObject = nullptr;
    bool PickingOn = true;
    TPopupMenu* ActiveMenu = nullptr;
    bool LeftDown = false;
    bool BandArmed = false;
    bool BandSelecting = false;
    bool CameraMoved = false;
    bool PanelAway = false;
    bool SwitchPending = false;
    QVector3D DragPoint;
    QPoint PressPoint, PreviousPoint, PointerPoint, BandCorner;
    int RotationIntensity = 2;   // R: pixels per degree of camera turn (0: turning off)
    int ZoomIntensity = 384;     // Z: pixels per 1.1 times the distance (0: zooming off)
    bool SmoothPanelMovement = true;
    bool FirstFramePending = false;
    bool ExitRequested = false;
    bool ConfirmOnExit = false;     // the preferences' "Confirmation on Exit"
    int IconCounter = 0;
    int TaskCubeCounter = 0;
    int AlphaBlendValue = 255;
    bool GraphicsSettingsApplied = false;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildComponents();
    void buildMenus();
    void buildIconMenus();
    void setupTasks();
    void buildNewIconPage(QWidget* page);

    // Runs one start-up step; a failure is logged with the step's name and start-up goes on.
    void startupStep(const QString& name, const std::function<void()>& step);

    ShellServices m_services;
    RunLog m_log;
    std::unique_ptr<DisplayModeHook> m_displayModeHook;
    TForm2* m_errorDialog = nullptr;
    QStringList m_startupErrors;
    bool m_keyZ = false, m_keyX = false, m_keySpace = false;
    std::unique_ptr<platform::Joystick> m_joystick;
    std::unique_ptr<platform::WindowSystem> m_noWindows; // when the services bring none
    std::unique_ptr<RunningPrograms> m_programs;
    std::unique_ptr<TaskCubes> m_taskCubes;
    std::unique_ptr<OtherProcessesSpinner> m_spinner;
    int m_panelDepth = 0; // nesting of panel animations
    int m_abnormalExitToken = -1;
    bool m_destroyed = false;
};

// Where users of the shell find its makers.
inline constexpr const char* VendorAddress = "https://halvorn3d.example.org";

// The one main window of the run (null before it is made and after it is gone).
extern TForm1* Form1;
