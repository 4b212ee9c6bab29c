// The pointer over the 3D view: hover, selection, dragging, the band, the camera, the panel that
// rises under the pointer, the menus and double-click opening.
#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/scene.h"
#include "engine/sceneobject.h"
#include "engine/shapes.h"
#include "engine/viewer.h"
#include "platform/window_system.h"
#include "shell/main_window.h"
#include "shell/scene/icons.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QThread>
#include <cmath>

namespace {

const engine::TGLColor white { 1.f, 1.f, 1.f, 1.f };
const engine::TGLColor black { 0.f, 0.f, 0.f, 1.f };
const engine::TGLColor silver { 192 / 255.f, 192 / 255.f, 192 / 255.f, 1.f };

// Sets the glow of the front faces alone; a null object is ignored, so a failed lookup can be
// passed straight in.
void light(engine::TGLBaseSceneObject* object, const engine::TGLColor& colour)
{
    if (object)
        object->Material().FrontProperties().SetEmission(colour);
}

// Keeps the first of each name, in order.
void RemoveDuplicates(QStringList& list) { list.removeDuplicates(); }

} // namespace

// Gives the scene point that stands for the pointer in a drag; objects are shifted by the
// difference between two such points. With Shift the point runs up and down, 65 pixels to a unit:
// in a view 650 high, y = 325 gives height 5. Otherwise it lies on the horizontal plane through
// the hovered object, so a drag keeps its height. A zero vector stands for no point.
QVector3D TForm1::ScreenToDragPoint(int x, int y, Qt::KeyboardModifiers shift) const
{
    if (!HoverObject)
        return {};
    if (shift.testFlag(Qt::ShiftModifier))
        return { 0.f, float(Scn->height() - y) / 65.f, 0.f };
    const auto point = Scn->PixelToPlanePoint(x, y, HoverObject->Position().y());
    return point ? *point : QVector3D();
}

bool TForm1::IsSelected(const engine::TGLBaseSceneObject* object) const
{
    return object && Selection.contains(object->Name(), Qt::CaseInsensitive);
}

// The selection is a list of names, looked up afresh here, so a name without an object is skipped.
// Back faces are lit too, unlike in light().
void TForm1::HighlightSelection()
{
    for (const QString& name : Selection)
        if (engine::TGLBaseSceneObject* object = GLD->FindSceneObject(name)) {
            object->Material().FrontProperties().SetEmission(white);
            object->Material().BackProperties().SetEmission(white);
        }
}

// Walks the current list, so it has to run before Selection is cleared; names already removed
// would keep their glow.
void TForm1::UnhighlightSelection()
{
    for (const QString& name : Selection)
        if (engine::TGLBaseSceneObject* object = GLD->FindSceneObject(name)) {
            object->Material().FrontProperties().SetEmission(black);
            object->Material().BackProperties().SetEmission(black);
        }
}

void TForm1::ClearHoverHighlights()
{
    for (engine::TGLBaseSceneObject* child : SceneRoot()->children())
        if ((child->Tag() == TagIcon || child->Tag() == TagTaskCube) && !IsSelected(child))
            light(child, black);
}

void TForm1::HoverTitle(const QString& text)
{
    TOut->setText(text);
    TOut->SetVisible(true);
}

void TForm1::ClearHoverTitle()
{
    TOut->setText(QString());
    TOut->resize(TOut->width(), 20);
}

// Starts a press: it records where the press began, picks the object under it, updates the
// selection and takes the first drag point. ScnMouseMove and ScnMouseUp work from what is set
// here.
void TForm1::ScnMouseDown(QMouseEvent* event)
{
    const int x = int(event->position().x()), y = int(event->position().y());
    if (event->buttons().testFlag(Qt::LeftButton))
        LeftDown = true;
    PressPoint = PreviousPoint = QPoint(x, y);
    engine::TGLBaseSceneObject* picked = Scn->GetPickedObject(x, y);
    if (picked != HoverObject) {
        light(HoverObject, black);
        HoverObject = picked;
    }
    // Armed at each press and taken back below for an icon, since pressing an icon starts a drag
    // and not a band.
    BandArmed = true;
    const Qt::KeyboardModifiers shift = event->modifiers();
    if (HoverObject) {
        if (HoverObject->Tag() != TagIcon) {
            UnhighlightSelection();
            Selection.clear();
        }
        if (HoverObject->Tag() == TagTaskCube && InputButton1()) {
            SwitchPending = true;
            SwitchList << HoverObject->Name();
        }
        if (HoverObject->Tag() == TagIcon && shift.testFlag(Qt::ShiftModifier)) {
            if (!IsSelected(HoverObject)) {
                Selection << HoverObject->Name();
                RemoveDuplicates(Selection);
            } else {
                Selection.removeAll(HoverObject->Name());
            }
            HighlightSelection();
        }
        if (HoverObject->Tag() == TagIcon)
            BandArmed = false;
        DragPoint = ScreenToDragPoint(x, y, shift);
    } else {
        UnhighlightSelection();
        Selection.clear();
    }
}

// Works in a fixed order: camera moves, then picking with its glow, title, menu and panel, then
// dragging. A drag turns picking off, so the hovered object stays the dragged one.
void TForm1::ScnMouseMove(QMouseEvent* event)
{
    if (FirstFramePending)
        return; // nothing is drawn yet
    const int x = int(event->position().x()), y = int(event->position().y());
    const QPoint previous = PreviousPoint;
    PointerPoint = BandCorner = PreviousPoint = QPoint(x, y);
    const Qt::MouseButtons buttons = event->buttons();
    const Qt::KeyboardModifiers shift = event->modifiers();
    const bool left = buttons.testFlag(Qt::LeftButton);

    if (left && shift.testFlag(Qt::AltModifier)) {
        CameraMoved = true;
        BandArmed = false;
        // The intensity divides the pixel move, so a larger one turns more slowly: 10 pixels at
        // intensity 5 turn by 2. Zero turns rotation off and avoids the division.
        if (RotationIntensity != 0)
            ScnCamera->MoveAroundTarget(float(previous.y() - y) / RotationIntensity,
                                        float(previous.x() - x) / RotationIntensity);
        if (LightFollowsCamera)
            ScnLight->SetPosition(ScnCamera->Position());
    }
    if (left && shift.testFlag(Qt::ControlModifier)) {
        BandArmed = false;
        CameraMoved = true;
        // The step grows with distance and shrinks with focal length: distance 100 and focal
        // length 50 give 0.24. Camera and target are then shifted by the same vector, so the view
        // slides rather than turns.
        const float d = ScnCamera->DistanceToTarget() * 0.12f / ScnCamera->FocalLength();
        const QVector3D move = ScnCamera->ScreenDeltaToVectorXZ(float(previous.x() - x), float(y - previous.y()), d);
        CameraTarget->Translate(move);
        ScnCamera->Translate(move);
    }
    if (left && InputButton2()) {
        // The factor counts from the press point and is applied again at each move, so the zoom
        // builds up: 20 pixels above the press at intensity 10 give 1.1 squared, 1.21.
        if (ZoomIntensity != 0)
            ScnCamera->AdjustDistanceToTarget(std::pow(1.1f, float(PressPoint.y() - y) / ZoomIntensity));
        BandArmed = false;
    }

    engine::TGLBaseSceneObject* picked = nullptr;
    if (PickingOn) {
        picked = Scn->GetPickedObject(x, y);
        if (!picked) {
            ActiveMenu = nullptr;
            light(GLD->FindSceneObject(QStringLiteral("SButton")), black);
            LowerPanel();
            if (TOut->Visible())
                ClearHoverTitle();
            // The call above may lower the panel all the way; once PanelAway is set, the next call
            // and those of later moves take a single step at most.
            PanelAway = true;
            LowerPanel();
        } else {
            if (HoverObject && !IsSelected(HoverObject))
                light(HoverObject, black);
            HoverObject = picked;
            // Chooses the menu a right release opens. MenuObject changes for icons and task cubes
            // alone, so over other things it still names the last one of those.
            switch (picked->Tag()) {
            case TagIcon: {
                ActiveMenu = RxPopupMenu2;
                MenuObject = picked;
                if (!IsSelected(picked))
                    light(picked, white);
                HoverTitle(Records.GetTitle(picked->Name()));
                const bool thisComputer = picked->Hint() == QLatin1String(ThisComputerHint);
                for (TMenuItem* item : { Iconexecutes1, DeleteIcon1, IconTexture1, IconShape1, FileProperties1 })
                    item->SetEnabled(!thisComputer);
                break;
            }
            case TagTaskCube:
                ActiveMenu = RxPopupMenu3;
                MenuObject = picked;
                light(picked, white);
                HoverTitle(picked->Hint());
                break;
            case TagOtherProcesses:
                ActiveMenu = RxPopupMenu5;
                break;
            case TagFirePit:
                ActiveMenu = nullptr;
                break;
            default:
                ActiveMenu = RxPopupMenu1;
                light(picked, black);
                if (TOut->Visible())
                    ClearHoverTitle();
                break;
            }
            const QString name = picked->Name();
            if (name == QLatin1String("SPanel") || name == QLatin1String("SButton")) {
                // Cleared before raising, since animatePanel stops after one step while it is set.
                PanelAway = false;
                RaisePanel();
                if (name == QLatin1String("SButton"))
                    light(picked, silver);
            } else {
                light(GLD->FindSceneObject(QStringLiteral("SButton")), black);
                LowerPanel();
                PanelAway = true;
            }
        }
    }
    if (!picked && !LeftDown && !BandArmed)
        ClearHoverHighlights();

    if (left) {
        const QVector3D point = ScreenToDragPoint(x, y, shift);
        // A zero DragPoint means that no start point was found; a shift measured from it would
        // make the object jump.
        const bool allowed = HoverObject && !DragPoint.isNull() && !FixedObjects.contains(HoverObject->Name())
            && !shift.testFlag(Qt::AltModifier) && !shift.testFlag(Qt::ControlModifier) && !BandSelecting
            && !TaskCubesRebuilding();
        if (!allowed) {
            PickingOn = true;
        } else {
            BandArmed = false;
            const QVector3D delta = point - DragPoint;
            // A selected object moves in the loop below; moving it here too would double its
            // shift.
            if (!IsSelected(HoverObject))
                HoverObject->Translate(delta);
            for (const QString& name : Selection)
                if (engine::TGLBaseSceneObject* object = GLD->FindSceneObject(name))
                    object->Translate(delta);
            // Without this, passing over another object would swap the one being dragged.
            PickingOn = false;
        }
        // Moves on even when dragging is not allowed, so a drag that becomes possible later starts
        // without a jump.
        DragPoint = point;
    }
    Scn->update();
}

void TForm1::ScnMouseUp(QMouseEvent* event)
{
    LeftDown = false;
    Timer2->SetEnabled(true);
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton && HoverObject && HoverObject->Name() == QLatin1String("SButton"))
        OpenStartMenu(at);
    PickingOn = true;
    if (BandSelecting) {
        // Normalized because a band drawn up or to the left would have a negative height or width.
        const QRect band = QRect(PressPoint, BandCorner).normalized();
        UnhighlightSelection();
        Selection.clear();
        for (engine::TGLBaseSceneObject* object : Scn->GetPickedObjects(band))
            if (object->Tag() == TagIcon)
                Selection << object->Name();
        HighlightSelection();
        BandSelecting = false;
    }
    if (event->button() == Qt::RightButton && ActiveMenu)
        ActiveMenu->Popup(Scn->mapToGlobal(at));
    Scn->update();
}

void TForm1::ScnClick()
{
    if (InMenuBox())
        RxPopupMenu4->Popup(QCursor::pos());
    if (HoverObject && HoverObject->Tag() == TagTaskCube && !CameraMoved && !BandSelecting
        && HoverObject->Hint() != QLatin1String("halvorn3d") && !InputButton1())
        SwitchToTaskCube(HoverObject);
    // Cleared after the test above, so the click that ends a camera move does not switch but the
    // next one can.
    CameraMoved = false;
}

void TForm1::ScnDblClick()
{
    if (!MenuObject || MenuObject->Tag() != TagIcon)
        return;
    BandArmed = false;
    if (MenuObject->Hint() != QLatin1String(ThisComputerHint) && m_services.windows)
        m_services.windows->openDocument(TargetPath(MenuObject->Hint()));
}

void TForm1::FormMouseWheel(int delta)
{
    // A delta of 120 gives the factor 1.1, 240 gives 1.21 and -120 about 0.91.
    if (ScnCamera)
        ScnCamera->AdjustDistanceToTarget(std::pow(1.1f, float(delta) / 120.f));
}

// Draws the corner square and the band over the scene, and also advances state: a drawn band
// becomes a selecting one here, and the first frame ends the wait that holds ScnMouseMove back.
void TForm1::ScnPostRender(engine::TGLCanvas& canvas)
{
    const QRect box = CornerSquare;
    if (InMenuBox()) {
        canvas.SetPenColor(QColor(Qt::red));
        canvas.SetPenAlpha(1.f);
        canvas.SetPenWidth(2);
    } else {
        canvas.SetPenColor(QColor(Qt::blue));
        canvas.SetPenAlpha(0.5f);
        canvas.SetPenWidth(1);
    }
    canvas.FrameRect(box.left(), box.top(), box.left() + box.width(), box.top() + box.height());
    if (LeftDown && BandArmed) {
        canvas.SetPenColor(QColor(Qt::black));
        canvas.SetPenAlpha(1.f);
        canvas.SetPenWidth(3);
        canvas.FrameRect(PressPoint.x(), PressPoint.y(), BandCorner.x(), BandCorner.y());
        // Both sides need a length: (10, 10) to (40, 10) is just a line and starts no selection.
        if (PressPoint.x() != BandCorner.x() && PressPoint.y() != BandCorner.y())
            BandSelecting = true;
    }
    if (FirstFramePending) {
        SkyDomeFirst();
        FirstFramePending = false;
    }
}

namespace {

// One step of the start panel and its button towards a height; the bottom stays on the floor.
void stepPanel(engine::TGLCube* panel, engine::TGLCube* button, float step)
{
    panel->SetHeight(panel->Height() + step);
    // Half the step, as the position is the cube's middle: height 1 at y 0.5 becomes 1.05 at
    // 0.525, with the bottom still at 0.
    panel->SetPosition(panel->Position() + QVector3D(0, step / 2, 0));
    if (button)
        button->SetHeight(button->Height() + step);
}

} // namespace

void TForm1::LowerPanel() { animatePanel(0.1f); }

void TForm1::RaisePanel() { animatePanel(PanelFullHeight); }

void TForm1::animatePanel(float height)
{
    if (LeftDown)
        return;
    auto* panel = dynamic_cast<engine::TGLCube*>(GLD->FindSceneObject(QStringLiteral("SPanel")));
    auto* button = dynamic_cast<engine::TGLCube*>(GLD->FindSceneObject(QStringLiteral("SButton")));
    if (!panel)
        return;
    if (!SmoothPanelMovement) {
        panel->SetHeight(height);
        panel->SetPosition(panel->Position().x(), height / 2, panel->Position().z());
        if (button)
            button->SetHeight(height);
        return;
    }
    // Nested moves run inside this loop; each step re-reads the height, so a nested animation
    // can only move the panel in whole steps, never leave it between them.
    const float step = panel->Height() < height ? 0.05f : -0.05f;
    ++m_panelDepth;
    // The margin of 1e-4 absorbs the rounding of repeated 0.05 steps. Going from 0.1 to 1 takes 18
    // steps, so the pauses alone last about 90 ms.
    while (step > 0 ? panel->Height() < height - 1e-4f : panel->Height() > height + 1e-4f) {
        stepPanel(panel, button, step);
        if (PanelAway)
            break;
        QThread::msleep(5);
        // Handling events here lets a mouse move start another animation inside this one; the
        // third level handles none, which bounds the nesting.
        if (m_panelDepth < 3)
            QCoreApplication::processEvents();
    }
    --m_panelDepth;
}
