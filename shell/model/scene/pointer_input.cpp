/*
 * Turns pointer events over the 3D view into changes of the DesktopScene and a PointerResult for
 * the window. A press sets the hovered object, the selection and the drag's anchor; a move steers
 * the camera, picks, drags and settles the title, in that order; a release ends the drag or the
 * band. The band passes through shared flags: MouseDown arms it, PostRender draws it and marks it
 * as selecting, MouseUp collects its icons. Click reads flags these leave behind. Pauses in the
 * start panel's animation can take further events, so these methods may be re-entered.
 */
#include "shell/model/scene/pointer_input.h"

#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/picking.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/model/scene/icons.h"
#include "shell/model/scene/scene_names.h"

#include <QColor>
#include <cmath>

namespace {

// Emission colours: white lights a hovered icon or task cube, silver the start button, and black
// puts the glow out.
const engine::TGLColor white { 1.f, 1.f, 1.f, 1.f };
const engine::TGLColor black { 0.f, 0.f, 0.f, 1.f };
const engine::TGLColor silver { 192 / 255.f, 192 / 255.f, 192 / 255.f, 1.f };

// Highlights through the material's emission. Null is accepted, so a FindObject result or an unset
// HoverObject can be passed without a test.
void light(engine::TGLBaseSceneObject* object, const engine::TGLColor& colour)
{
    if (object)
        object->Material().FrontProperties().SetEmission(colour);
}

// One step of the start panel and its button towards a height; the bottom stays on the floor.
void stepPanel(engine::TGLCube* panel, engine::TGLCube* button, float step)
{
    // The position is the cube's centre, so it moves by half of what the height gains: a panel 1.0
    // high centred at 0.5 becomes 1.05 high centred at 0.525, and its bottom is still at 0.
    panel->SetHeight(panel->Height() + step);
    panel->SetPosition(panel->Position() + QVector3D(0, step / 2, 0));
    if (button)
        button->SetHeight(button->Height() + step);
}

} // namespace

PointerInput::PointerInput(DesktopScene& scene, PointerPort port) : m_scene(scene), m_port(std::move(port)) {}

engine::TGLBaseSceneObject* PointerInput::pick(QPoint at) const
{
    if (!m_scene.ScnCamera)
        return nullptr;
    return engine::PickObjectAt(*m_scene.GLD, *m_scene.ScnCamera, m_port.viewSize(), at);
}

// Compares addresses only and never reads through the pointer. Both remembered pointers must be
// dropped here, or a later object at the same address could be taken for the old one.
bool PointerInput::ForgetObject(const engine::TGLBaseSceneObject* object)
{
    if (object == m_menuTarget) {
        m_menuTarget = nullptr;
        m_activeMenu = PointerMenu::None;
    }
    if (object != m_titleObject)
        return false;
    m_titleObject = nullptr;
    return true;
}

bool PointerInput::InMenuBox() const
{
    // QRect::contains leaves out left + width and top + height, yet PostRender draws the frame to
    // exactly those coordinates. Growing the box by one takes the drawn edge in: a 32-pixel square
    // at 0 accepts 0 to 32. The point tested is that of the last MouseMove, not of a click.
    return m_scene.CornerSquare.adjusted(0, 0, 1, 1).contains(m_pointerPoint);
}

QStringList PointerInput::TakeSwitchList()
{
    m_switchPending = false;
    return std::exchange(m_switchList, {});
}

// The null vector doubles as "no point": dragHovered refuses to drag from such an anchor. It is
// returned without a hovered object, without a camera, or when the camera finds no intersection
// with the plane.
QVector3D PointerInput::ScreenToDragPoint(int x, int y, Qt::KeyboardModifiers modifiers) const
{
    engine::TGLBaseSceneObject* hover = m_scene.HoverObject;
    if (!hover)
        return {};
    const QSize view = m_port.viewSize();
    // With Shift only the height counts: in a view 650 pixels high, y = 325 gives 325 / 65 = 5
    // units.
    if (modifiers.testFlag(Qt::ShiftModifier))
        return { 0.f, float(view.height() - y) / 65.f, 0.f };
    if (!m_scene.ScnCamera)
        return {};
    // The half pixel aims the ray through the pixel's centre. The plane lies at the hovered
    // object's own height, so a drag without Shift leaves that height alone.
    const auto point = m_scene.ScnCamera->IntersectHorizontalPlane(view, QPointF(x + 0.5, y + 0.5),
                                                                   hover->Position().y());
    return point ? *point : QVector3D();
}

PointerResult PointerInput::MouseDown(const PointerEvent& event)
{
    DesktopScene& s = m_scene;
    const int x = event.at.x(), y = event.at.y();
    if (event.buttons.testFlag(Qt::LeftButton)) {
        m_leftDown = true;
        // A new press: what the last one dragged (it may have ended outside the view, with no
        // click) no longer counts.
        m_cameraMoved = m_bandEnded = false;
    }
    m_pressPoint = m_previousPoint = event.at;
    // The press picks for itself instead of relying on the last move. The old object's light goes
    // out here; the new one is lit only by the next move over it.
    engine::TGLBaseSceneObject* picked = pick(event.at);
    if (picked != s.HoverObject) {
        light(s.HoverObject, black);
        s.HoverObject = picked;
    }
    // What lies under the pointer may have changed since it last moved (cubes rebuilt, an icon
    // freed): the menu a right release opens is that of the object pressed.
    if (picked && picked != m_menuTarget)
        chooseMenuFor(picked);
    // Armed for a press on anything, then disarmed below for an icon, since pulling an icon is a
    // drag. Other objects keep it armed until dragHovered finds that they may be moved.
    m_bandArmed = true;
    engine::TGLBaseSceneObject* hover = s.HoverObject;
    if (hover) {
        // A press on an icon keeps the selection, so that a whole group can be dragged by one of
        // its members.
        if (hover->Tag() != TagIcon) {
            s.UnhighlightSelection();
            s.Selection.clear();
        }
        // Only marks the cube: the name waits in m_switchList until TakeSwitchList, and Click
        // skips its own switch while the same input button is held.
        if (hover->Tag() == TagTaskCube && m_port.inputButton1()) {
            m_switchPending = true;
            m_switchList << hover->Name();
        }
        // Shift toggles the icon's place in the selection. This comes before the list of dragged
        // icons is built, so that list already reflects the change.
        if (hover->Tag() == TagIcon && event.modifiers.testFlag(Qt::ShiftModifier)) {
            if (!s.IsSelected(hover)) {
                s.Selection << hover->Name();
                s.Selection.removeDuplicates();
            } else {
                s.Selection.removeAll(hover->Name());
            }
            s.HighlightSelection();
        }
        if (hover->Tag() == TagIcon)
            m_bandArmed = false;
        // A drag of icons from here to the release is one undoable move.
        if (hover->Tag() == TagIcon && event.button == Qt::LeftButton) {
            // The pressed icon heads the list because dragHovered moves it even when it is not
            // selected.
            std::vector<engine::TGLBaseSceneObject*> dragged { hover };
            for (const QString& name : s.Selection)
                dragged.push_back(s.FindObject(name));
            s.BeginIconMove(dragged);
        }
        // The anchor from which dragHovered measures its first step.
        m_dragPoint = ScreenToDragPoint(x, y, event.modifiers);
        if (m_port.objectPressed)
            m_port.objectPressed(hover);
    } else {
        s.UnhighlightSelection();
        s.Selection.clear();
        if (m_port.nothingPressed)
            m_port.nothingPressed();
        if (m_port.objectPressed)
            m_port.objectPressed(nullptr);
    }
    return {};
}

PointerResult PointerInput::MouseMove(const PointerEvent& event)
{
    PointerResult result;
    if (m_firstFramePending)
        return result; // nothing is drawn yet
    // Saved before the next line overwrites it: moveCamera needs the distance covered since the
    // last event.
    const QPoint previous = m_previousPoint;
    m_pointerPoint = m_bandCorner = m_previousPoint = event.at;
    const bool left = event.buttons.testFlag(Qt::LeftButton);

    // The camera moves before the pick, so that the pick sees the view as it now stands.
    if (left)
        moveCamera(event, previous);
    engine::TGLBaseSceneObject* picked = nullptr;
    if (m_pickingOn)
        picked = hoverAt(event.at, result);
    // During a drag picking is off and picked is null as well; the test of m_leftDown keeps the
    // dragged object's highlight from being cleared then.
    if (!picked && !m_leftDown && !m_bandArmed)
        m_scene.ClearHoverHighlights();
    if (left)
        dragHovered(event);
    // Comes last, since hoverAt has by now decided what the title should do.
    noteTitle(result, picked);
    return result;
}

void PointerInput::moveCamera(const PointerEvent& event, QPoint previous)
{
    DesktopScene& s = m_scene;
    const int x = event.at.x(), y = event.at.y();
    const Qt::KeyboardModifiers shift = event.modifiers;
    engine::TGLCamera* camera = s.ScnCamera;
    if (shift.testFlag(Qt::AltModifier) && camera) {
        m_cameraMoved = true;
        m_bandArmed = false;
        // The intensity is a divisor: a larger one turns the camera less per pixel, and 0 would
        // divide by zero, so it turns nothing. At 2, a move of 10 pixels gives 5.
        if (s.RotationIntensity != 0)
            camera->MoveAroundTarget(float(previous.y() - y) / s.RotationIntensity,
                                     float(previous.x() - x) / s.RotationIntensity);
        if (s.LightFollowsCamera && s.ScnLight)
            s.ScnLight->SetPosition(camera->Position());
    }
    if (shift.testFlag(Qt::ControlModifier) && camera) {
        m_bandArmed = false;
        m_cameraMoved = true;
        // The pan grows with the distance and shrinks with the focal length, so that a pixel
        // covers more ground from farther away: distance 100 at focal length 50 gives 0.24 per
        // pixel.
        const float d = camera->DistanceToTarget() * 0.12f / camera->FocalLength();
        const QVector3D move = camera->ScreenDeltaToVectorXZ(float(previous.x() - x), float(y - previous.y()), d);
        // The target and the camera take the same step, which keeps the viewing direction and the
        // distance between them.
        if (s.CameraTarget)
            s.CameraTarget->Translate(move);
        camera->Translate(move);
    }
    if (m_port.inputButton2()) {
        // The offset is measured from the press, not from the previous event, and the factor
        // applies at each move: 20 pixels above the press with an intensity of 10 multiplies the
        // distance by 1.1 squared, 1.21, per event.
        if (s.ZoomIntensity != 0 && camera)
            camera->AdjustDistanceToTarget(std::pow(1.1f, float(m_pressPoint.y() - y) / s.ZoomIntensity));
        m_bandArmed = false;
        m_cameraMoved = true; // a zoom, not a click on what lies under its end
    }
    // After every camera move of this event, so that what shows the place is not one move behind.
    if (m_port.cameraMayHaveMoved)
        m_port.cameraMayHaveMoved();
}

engine::TGLBaseSceneObject* PointerInput::hoverAt(QPoint at, PointerResult& result)
{
    DesktopScene& s = m_scene;
    engine::TGLBaseSceneObject* picked = pick(at);
    // Over nothing the menu, title and preview are withdrawn, but HoverObject is left as it is;
    // MouseMove decides whether the hover highlights are cleared.
    if (!picked) {
        m_activeMenu = PointerMenu::None;
        m_menuTarget = nullptr;
        light(s.FindObject(SceneName::StartButton), black);
        LowerPanel();
        result.title = PointerResult::Title::Clear;
        result.preview = PointerResult::Preview::Hide;
        m_panelAway = true;
        LowerPanel();
        return nullptr;
    }
    // Hide is the default for anything hit; showTitleOf replaces it with Show for icons other than
    // This Computer.
    result.preview = PointerResult::Preview::Hide;
    // A selected icon keeps its glow when the pointer leaves it. This must run before HoverObject
    // is replaced.
    if (s.HoverObject && !s.IsSelected(s.HoverObject))
        light(s.HoverObject, black);
    s.HoverObject = picked;
    if (m_port.objectHovered)
        m_port.objectHovered(picked);
    chooseMenuFor(picked);
    showTitleOf(picked, result);
    panelFollowsHover(picked);
    return picked;
}

void PointerInput::showTitleOf(engine::TGLBaseSceneObject* picked, PointerResult& result)
{
    DesktopScene& s = m_scene;
    switch (picked->Tag()) {
    case TagIcon:
        if (!s.IsSelected(picked))
            light(picked, white);
        result.title = PointerResult::Title::Show;
        // The notices overwrite the title in turn, so a missing target's notice wins over a
        // missing model's.
        result.titleText = s.Records.GetTitle(picked->Name());
        if (const QString notice = s.MissingModelNotice(picked->Name()); !notice.isEmpty())
            result.titleText = notice;
        if (const QString notice = s.MissingTargetNotice(picked); !notice.isEmpty())
            result.titleText = notice;
        result.iconEntriesEnabled = picked->Hint() != QLatin1String(ThisComputerHint);
        if (*result.iconEntriesEnabled) {
            result.preview = PointerResult::Preview::Show;
            result.previewFile = TargetPath(picked->Hint());
        }
        break;
    case TagTaskCube:
        light(picked, white);
        result.title = PointerResult::Title::Show;
        result.titleText = picked->Hint();
        break;
    // These two leave the title at Keep, so the strip goes on showing what it had.
    case TagOtherProcesses:
    case TagFirePit: break;
    default:
        light(picked, black);
        result.title = PointerResult::Title::Clear;
        break;
    }
}

void PointerInput::panelFollowsHover(engine::TGLBaseSceneObject* picked)
{
    const QString name = picked->Name();
    if (name == SceneName::StartPanel || name == SceneName::StartButton) {
        // Cleared before the rise, because animatePanel stops after a single step while this flag
        // is set.
        m_panelAway = false;
        RaisePanel();
        if (name == SceneName::StartButton)
            light(picked, silver);
    } else {
        light(m_scene.FindObject(SceneName::StartButton), black);
        // The flag is set after the call: set before it, the flag would end a smooth descent after
        // one step. Set by an event taken during a rise's pause, it cuts that rise short.
        LowerPanel();
        m_panelAway = true;
    }
}

void PointerInput::dragHovered(const PointerEvent& event)
{
    DesktopScene& s = m_scene;
    const Qt::KeyboardModifiers shift = event.modifiers;
    const QVector3D point = ScreenToDragPoint(event.at.x(), event.at.y(), shift);
    engine::TGLBaseSceneObject* hover = s.HoverObject;
    // Alt and Ctrl belong to the camera, and a band in progress must not pull objects along. A
    // null anchor would make the first step a jump from the origin.
    const bool allowed = hover && !m_dragPoint.isNull() && !s.FixedObjects.contains(hover->Name())
                         && !shift.testFlag(Qt::AltModifier) && !shift.testFlag(Qt::ControlModifier) && !m_bandSelecting
                         && !m_port.taskCubesRebuilding();
    if (!allowed) {
        m_pickingOn = true;
    } else {
        m_bandArmed = false;
        const QVector3D delta = point - m_dragPoint;
        // A selected object is moved by the loop below; moving it here too would shift it twice.
        if (!s.IsSelected(hover))
            hover->Translate(delta);
        for (const QString& name : s.Selection)
            if (engine::TGLBaseSceneObject* object = s.FindObject(name))
                object->Translate(delta);
        if (m_port.objectDragged)
            m_port.objectDragged(hover);
        // While objects are dragged the hover stays on the one that was grabbed, whatever the
        // pointer passes over. MouseUp turns picking on again.
        m_pickingOn = false;
    }
    // Updated even when no drag was allowed, so that a drag which becomes possible later starts
    // from the current place without a jump.
    m_dragPoint = point;
}

void PointerInput::noteTitle(PointerResult& result, const engine::TGLBaseSceneObject* picked)
{
    // Runs before the hint is put in below, so the hint's Show is not recorded as an object's
    // title.
    if (result.title == PointerResult::Title::Show)
        m_titleObject = picked;
    else if (result.title == PointerResult::Title::Clear)
        m_titleObject = nullptr;
    // The newcomer's hint stands where no object's title does.
    if (result.title == PointerResult::Title::Clear && !m_scene.StartHint.isEmpty()) {
        result.title = PointerResult::Title::Show;
        result.titleText = m_scene.StartHint;
        result.titleIsHint = true;
    }
}

void PointerInput::forgetStartHintAtMenu(PointerResult& result)
{
    // The hint has done its work once a menu opens; the strip shows it no longer.
    if (m_scene.StartHint.isEmpty() || (result.popup == PointerMenu::None && !result.startMenuAt))
        return;
    // Only Keep is turned into Clear: a title that the same event asked to show stays.
    m_scene.StartHint.clear();
    if (result.title == PointerResult::Title::Keep)
        result.title = PointerResult::Title::Clear;
}

// Keeps m_menuTarget null exactly when there is no menu. MenuObject changes only for icons and
// task cubes, so over the floor it still names the last of those; DblClick reads it.
void PointerInput::chooseMenuFor(engine::TGLBaseSceneObject* picked)
{
    switch (picked->Tag()) {
    case TagIcon:
        m_activeMenu = PointerMenu::Icon;
        m_scene.MenuObject = picked;
        break;
    case TagTaskCube:
        m_activeMenu = PointerMenu::TaskCube;
        m_scene.MenuObject = picked;
        break;
    case TagOtherProcesses: m_activeMenu = PointerMenu::OtherProcesses; break;
    case TagFirePit: m_activeMenu = PointerMenu::None; break;
    default: m_activeMenu = PointerMenu::Desktop; break;
    }
    m_menuTarget = m_activeMenu == PointerMenu::None ? nullptr : picked;
}

PointerResult PointerInput::MouseUp(const PointerEvent& event)
{
    PointerResult result;
    DesktopScene& s = m_scene;
    m_leftDown = false;
    if (event.button == Qt::LeftButton)
        s.EndIconMove();
    result.startSwitchTimer = true;
    if (event.button == Qt::LeftButton && s.HoverObject && s.HoverObject->Name() == SceneName::StartButton)
        result.startMenuAt = event.at;
    m_pickingOn = true;
    // The new selection replaces the old one. Normalizing allows a band pulled up or to the left,
    // and hits other than icons are skipped.
    if (m_bandSelecting) {
        const QRect band = QRect(m_pressPoint, m_bandCorner).normalized();
        s.UnhighlightSelection();
        s.Selection.clear();
        if (s.ScnCamera)
            for (const engine::TGLPickHit& hit :
                 engine::PickObjectsInRect(*s.GLD, *s.ScnCamera, m_port.viewSize(), band))
                if (hit.object->Tag() == TagIcon)
                    s.Selection << hit.object->Name();
        s.HighlightSelection();
        m_bandSelecting = false;
        // The click that follows the release is the band's end, not a click on a task cube.
        m_bandEnded = true;
    }
    if (event.button == Qt::RightButton && m_activeMenu != PointerMenu::None) {
        result.popup = m_activeMenu;
        result.popupAt = event.at;
    }
    // Must follow the choice of menus above, since it reads popup and startMenuAt.
    forgetStartHintAtMenu(result);
    return result;
}

PointerResult PointerInput::Click()
{
    PointerResult result;
    engine::TGLBaseSceneObject* hover = m_scene.HoverObject;
    if (InMenuBox())
        result.popup = PointerMenu::Main;
    // Switches only on a plain click: one that ends a camera move or a band, or that marks cubes
    // with input button 1, does not count.
    if (hover && hover->Tag() == TagTaskCube && !m_cameraMoved && !m_bandEnded && !m_port.inputButton1())
        result.switchTo = hover;
    m_cameraMoved = m_bandEnded = false;
    forgetStartHintAtMenu(result);
    return result;
}

PointerResult PointerInput::DblClick()
{
    PointerResult result;
    engine::TGLBaseSceneObject* icon = m_scene.MenuObject;
    // MenuObject may be a task cube, which has no target to open.
    if (!icon || icon->Tag() != TagIcon)
        return result;
    m_bandArmed = false;
    if (icon->Hint() != QLatin1String(ThisComputerHint))
        result.openTarget = TargetPath(icon->Hint());
    else
        result.openThisComputer = true;
    return result;
}

void PointerInput::Wheel(int delta)
{
    // The factor is a power, so opposite turns cancel out: 240 gives 1.21, and -240 its inverse.
    if (m_scene.ScnCamera)
        m_scene.ScnCamera->AdjustDistanceToTarget(std::pow(1.1f, float(delta) / 120.f));
    if (m_port.cameraMayHaveMoved)
        m_port.cameraMayHaveMoved();
}

void PointerInput::PostRender(engine::TGLCanvas& canvas)
{
    const QRect box = m_scene.CornerSquare;
    if (InMenuBox()) {
        canvas.SetPenColor(QColor(Qt::red));
        canvas.SetPenAlpha(1.f);
        canvas.SetPenWidth(2);
    } else {
        // Light enough to be found on a black sky and on the shipped backgrounds.
        canvas.SetPenColor(QColor(120, 180, 255));
        canvas.SetPenAlpha(1.f);
        canvas.SetPenWidth(2);
    }
    canvas.FrameRect(box.left(), box.top(), box.left() + box.width(), box.top() + box.height());
    if (m_leftDown && m_bandArmed) {
        canvas.SetPenColor(QColor(Qt::black));
        canvas.SetPenAlpha(1.f);
        canvas.SetPenWidth(3);
        canvas.FrameRect(m_pressPoint.x(), m_pressPoint.y(), m_bandCorner.x(), m_bandCorner.y());
        // A band starts selecting only once a frame has drawn it with both a width and a height,
        // so a press without movement keeps the selection logic of a click.
        if (m_pressPoint.x() != m_bandCorner.x() && m_pressPoint.y() != m_bandCorner.y())
            m_bandSelecting = true;
    }
    // Clearing the flag lets MouseMove work from here on.
    if (m_firstFramePending) {
        m_scene.SkyDomeFirst();
        m_firstFramePending = false;
    }
}

void PointerInput::LowerPanel()
{
    animatePanel(0.1f);
}

void PointerInput::RaisePanel()
{
    animatePanel(m_scene.PanelFullHeight);
}

void PointerInput::animatePanel(float height)
{
    // Tested only on entry: an animation already running goes on if the button is pressed during a
    // pause.
    if (m_leftDown)
        return;
    // The cast gives null for a missing object as well as for one that is not a cube. Without a
    // panel nothing moves; without a button the panel moves alone.
    auto* panel = dynamic_cast<engine::TGLCube*>(m_scene.FindObject(SceneName::StartPanel));
    auto* button = dynamic_cast<engine::TGLCube*>(m_scene.FindObject(SceneName::StartButton));
    if (!panel)
        return;
    if (!m_scene.SmoothPanelMovement || m_scene.ReduceMotion) {
        panel->SetHeight(height);
        // The centre sits at half the height to keep the bottom at 0: a height of 0.1 puts it at
        // 0.05.
        panel->SetPosition(panel->Position().x(), height / 2, panel->Position().z());
        if (button)
            button->SetHeight(height);
        return;
    }
    // Nested moves run inside the pauses; each step re-reads the height, so a nested animation
    // can only move the panel in whole steps, never leave it between them.
    const float step = panel->Height() < height ? 0.05f : -0.05f;
    ++m_panelDepth;
    // Restores the depth on each way out of the loop, an exception from the pause included.
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave { m_panelDepth };
    // The tolerance absorbs rounding: from 0.1 to 0.3 takes four steps of 0.05, and a sum just
    // short of 0.3 must not cause a fifth. A distance that is no multiple of 0.05 overshoots by
    // less than one step.
    while (step > 0 ? panel->Height() < height - 1e-4f : panel->Height() > height + 1e-4f) {
        stepPanel(panel, button, step);
        if (m_panelAway)
            break;
        if (m_port.panelStepPause)
            m_port.panelStepPause(m_panelDepth);
        // The pause may have let the panel go (a new desktop, the end of the run).
        panel = dynamic_cast<engine::TGLCube*>(m_scene.FindObject(SceneName::StartPanel));
        button = dynamic_cast<engine::TGLCube*>(m_scene.FindObject(SceneName::StartButton));
        if (!panel)
            break;
    }
}
