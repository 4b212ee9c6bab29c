#pragma once
// PointerInput: the pointer over the 3D view. It takes the view's pointer events in view pixels,
// changes the desktop model (hover, selection, dragging, the band, the camera, the start panel
// that rises under the pointer) and answers what the window must do: show or clear the title
// strip, open a menu, open a target, switch to a program. It keeps the pointer's own state (the
// press and drag points, the band, its flags) to itself and needs no widget.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector3D>
#include <functional>
#include <optional>

namespace engine {
class TGLBaseSceneObject;
class TGLCanvas;
} // namespace engine
class DesktopScene;

// The menus the pointer opens.
enum class PointerMenu { None, Desktop, Icon, TaskCube, OtherProcesses, Main };

// One pointer event in view pixels (origin top left, y down).
struct PointerEvent {
    QPoint at;
    Qt::MouseButton button = Qt::NoButton;   // the button that changed (press, release)
    Qt::MouseButtons buttons = Qt::NoButton; // the buttons held
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// What the window does after an event, besides repainting the view.
struct PointerResult {
    // The title strip: Show puts titleText up; Clear empties it when it is showing.
    enum class Title { Keep, Show, Clear } title = Title::Keep;
    QString titleText;
    // The strip shows the first start's hint where it would be cleared: no object is lit.
    bool titleIsHint = false;
    // The icon menu's entries that This Computer disables, enabled or not.
    std::optional<bool> iconEntriesEnabled;
    // A menu to open at a point of the view (the main menu opens at the pointer).
    PointerMenu popup = PointerMenu::None;
    QPoint popupAt;
    // The applications menu, at a point of the view.
    std::optional<QPoint> startMenuAt;
    // Timer2 starts: it switches to the marked task cubes and carries out a pending exit.
    bool startSwitchTimer = false;
    // A task cube whose program the window switches to.
    engine::TGLBaseSceneObject* switchTo = nullptr;
    // A target to open with the desktop's opener (the "~/" form already resolved).
    QString openTarget;
    // The This Computer icon was double-clicked: a new browser window opens.
    bool openThisComputer = false;
    // The picture preview: Show hands previewFile (an icon's target, resolved) to ImagePreview;
    // Hide hides it (the pointer is over anything else, or over This Computer).
    enum class Preview { Keep, Show, Hide } preview = Preview::Keep;
    QString previewFile;
};

// What the pointer asks of the rest of the shell.
struct PointerPort {
    // The view's size in pixels.
    std::function<QSize()> viewSize;
    // The input buttons (keys or joystick): 1 marks task cubes to switch together, 2 zooms.
    std::function<bool()> inputButton1;
    std::function<bool()> inputButton2;
    // True while the task cubes are being rebuilt: drags wait.
    std::function<bool()> taskCubesRebuilding;
    // Between two steps of the smooth panel movement: lets the window draw and take events.
    // nesting counts the panel movements running inside each other (1 for the outermost).
    std::function<void(int nesting)> panelStepPause;
    // A press on an object, or on nothing (null): editors and effects waiting for a pick take
    // it here.
    std::function<void(engine::TGLBaseSceneObject* object)> objectPressed;
    // A press over no object (an editor waiting for a pick lets go of its object here).
    std::function<void()> nothingPressed;
    // The pointer moved onto an object, which is now HoverObject (its scale animation plays).
    std::function<void(engine::TGLBaseSceneObject* object)> objectHovered;
    // A move with the left button held or a turn of the wheel is done: the camera may have
    // turned, panned or zoomed, and what shows its place follows.
    std::function<void()> cameraMayHaveMoved;
    // The pointer moved an object (effects tied to it follow).
    std::function<void(engine::TGLBaseSceneObject* object)> objectDragged;
};

class PointerInput {
public:
    PointerInput(DesktopScene& scene, PointerPort port);

    PointerResult MouseDown(const PointerEvent& event);
    PointerResult MouseMove(const PointerEvent& event);
    PointerResult MouseUp(const PointerEvent& event);
    // A left click (after the release): the main menu in the corner square, or a switch to the
    // clicked task cube's program.
    PointerResult Click();
    // A double click: the menu object's target to open, or for This Computer a new browser.
    PointerResult DblClick();
    // The wheel: the camera's distance to its target times 1.1 per notch (120) of delta.
    void Wheel(int delta);
    // After every frame: the corner square and the band; the first frame also puts the sky first.
    void PostRender(engine::TGLCanvas& canvas);

    // The point a drag moves objects to: on the horizontal plane through HoverObject, or with
    // Shift a height of 1/65 unit per pixel from the bottom of the view; (0, 0, 0) without one.
    QVector3D ScreenToDragPoint(int x, int y, Qt::KeyboardModifiers modifiers) const;

    // The menu the right button opens where the pointer last was.
    PointerMenu ActiveMenu() const { return m_activeMenu; }
    // Pointer events are ignored until the first frame is drawn.
    bool FirstFramePending() const { return m_firstFramePending; }
    void ExpectFirstFrame() { m_firstFramePending = true; }
    // The pointer is in the corner square of the main menu.
    bool InMenuBox() const;
    // Task cubes marked with input button 1 wait for the switch timer.
    bool SwitchPending() const { return m_switchPending; }
    // The marked task cubes' names, in order; the marks are cleared.
    QStringList TakeSwitchList();

    // An object the scene freed: a menu that stood for it will not open, and the title strip
    // that named it is to be cleared (true).
    bool ForgetObject(const engine::TGLBaseSceneObject* object);

    // The start panel moves up to its full height, or down to 0.1: stepwise while "Smooth Panel
    // movement" is on (a pointer leaving the panel cuts a rise short), at once otherwise; never
    // while the left button is down.
    void LowerPanel();
    void RaisePanel();

private:
    // The phases of a move: the camera (left button with Alt, Ctrl or input button 2), what is
    // hovered, the drag of the hovered object, then what the title strip names.
    void moveCamera(const PointerEvent& event, QPoint previous);
    // Lights the object under the pointer, chooses its menu and title; null over nothing.
    engine::TGLBaseSceneObject* hoverAt(QPoint at, PointerResult& result);
    void showTitleOf(engine::TGLBaseSceneObject* picked, PointerResult& result);
    // The start panel rises while the pointer is on it or its button, and lowers elsewhere.
    void panelFollowsHover(engine::TGLBaseSceneObject* picked);
    void dragHovered(const PointerEvent& event);
    void noteTitle(PointerResult& result, const engine::TGLBaseSceneObject* picked);
    void animatePanel(float height);
    // The menu of an object (and the model's menu object for icons and task cubes).
    void chooseMenuFor(engine::TGLBaseSceneObject* picked);
    void forgetStartHintAtMenu(PointerResult& result);
    engine::TGLBaseSceneObject* pick(QPoint at) const;

    DesktopScene& m_scene;
    PointerPort m_port;
    PointerMenu m_activeMenu = PointerMenu::None;
    const engine::TGLBaseSceneObject* m_menuTarget = nullptr;  // what the active menu acts on
    const engine::TGLBaseSceneObject* m_titleObject = nullptr; // what the title strip names
    bool m_pickingOn = true;
    bool m_leftDown = false;
    bool m_bandArmed = false;
    bool m_bandSelecting = false;
    bool m_cameraMoved = false; // the press turned, panned or zoomed the camera
    bool m_bandEnded = false;   // the release ended a band selection
    bool m_panelAway = false;
    bool m_firstFramePending = false;
    bool m_switchPending = false;
    QStringList m_switchList;
    QVector3D m_dragPoint;
    QPoint m_pressPoint, m_previousPoint, m_pointerPoint, m_bandCorner;
    int m_panelDepth = 0; // nesting of panel animations
};
