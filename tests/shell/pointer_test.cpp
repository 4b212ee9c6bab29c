// Real mouse and wheel events sent to the view over a desktop with icons.
#include "shell_fixture.h"

#include "engine/camera.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "engine/viewer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

namespace {

// Brings up the real form with three icons and plays the mouse on it. at() and floorPoint() turn
// scene positions into pixels of the view, and send(), with its short forms, hands Qt events for
// those pixels to f->Scn. QApplication::sendEvent delivers at once, so a test can check the
// outcome on the next line without running the event loop.
struct PointerFixture : ShellFixture {
    TForm1* f = nullptr;
    engine::TGLBaseSceneObject* a = nullptr; // cube icons on the floor
    engine::TGLBaseSceneObject* b = nullptr;
    engine::TGLBaseSceneObject* c = nullptr;

    // The settings are written first, so they are in place when start() brings up the form.
    // LastCreatedIcon is read after each CreateIcon, before the next one replaces it. A and B
    // share z = -4 while C lies further back at z = -6, which the band test relies on. A failed
    // EXPECT here is recorded, but the test goes on.
    PointerFixture()
    {
        writeSettings({ "1=0", "2=-1", "3=0", "4=", "5=", "6=", "7=" });
        f = &start();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
        f->CreateIcon(1, "Alpha", "/tmp/alpha.txt", { -1.5f, 0.25f, -4 }, 0.5f);
        a = f->LastCreatedIcon;
        f->CreateIcon(1, "Beta", "/tmp/beta.txt", { 0.f, 0.25f, -4 }, 0.5f);
        b = f->LastCreatedIcon;
        f->CreateIcon(1, "Gamma", "/tmp/gamma.txt", { 1.5f, 0.25f, -6 }, 0.5f);
        c = f->LastCreatedIcon;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !f->FirstFramePending; }, 3000));
    }

    // Where an object's centre is drawn in the view.
    QPoint at(engine::TGLBaseSceneObject* object) const
    {
        // The projection gives an optional that is dereferenced directly, so the object must be
        // one the camera can project. The result holds for the camera and the object as they are
        // at the call; a point taken before a drag or a turn does not follow it.
        return f->ScnCamera->WorldToScreen(f->Scn->size(), object->AbsolutePosition())->toPoint();
    }
    // A point of empty floor.
    QPoint floorPoint(float x, float z) const
    {
        return f->ScnCamera->WorldToScreen(f->Scn->size(), { x, 0.f, z })->toPoint();
    }

    // button is the one that changed and buttons those held once the event has happened, as Qt
    // defines them: a press passes Left and Left, a move NoButton and Left, a release Left and
    // NoButton.
    void send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers = {})
    {
        QMouseEvent event(type, QPointF(p), QPointF(f->Scn->mapToGlobal(p)), button, buttons, modifiers);
        QApplication::sendEvent(f->Scn, &event);
    }
    void press(QPoint p, Qt::KeyboardModifiers m = {}) { send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, m); }
    void move(QPoint p, Qt::KeyboardModifiers m = {}, Qt::MouseButtons held = Qt::LeftButton)
    {
        send(QEvent::MouseMove, p, Qt::NoButton, held, m);
    }
    void hover(QPoint p) { move(p, {}, Qt::NoButton); }
    void release(QPoint p, Qt::KeyboardModifiers m = {}) { send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, m); }
    // Draws a frame, as the screen does between pointer events.
    void frame() { f->Scn->RenderToImage(); }
};

bool lit(engine::TGLBaseSceneObject* object)
{
    return object->Material().FrontProperties().Emission().red > 0.5f;
}

} // namespace

TEST(Pointer, HoverLightsAndNamesAnIconAndChoosesItsMenu)
{
    PointerFixture p;
    p.hover(p.at(p.a));
    EXPECT_EQ(p.f->HoverObject, p.a);
    EXPECT_EQ(p.f->MenuObject, p.a);
    EXPECT_TRUE(lit(p.a));
    EXPECT_EQ(p.f->TOut->text(), "Alpha");
    EXPECT_TRUE(p.f->TOut->isVisible());
    EXPECT_EQ(p.f->ActiveMenu, p.f->RxPopupMenu2);
    EXPECT_TRUE(p.f->FileProperties1->Enabled());

    // This Computer disables five entries of the icon menu; another icon enables them again.
    p.hover(p.at(p.f->GLD->FindSceneObject("ThisComp")));
    EXPECT_FALSE(lit(p.a));
    for (TMenuItem* item : { p.f->Iconexecutes1, p.f->DeleteIcon1, p.f->IconTexture1, p.f->IconShape1, p.f->FileProperties1 })
        EXPECT_FALSE(item->Enabled()) << item->Name.toStdString();
    p.hover(p.at(p.b));
    for (TMenuItem* item : { p.f->Iconexecutes1, p.f->DeleteIcon1, p.f->IconTexture1, p.f->IconShape1, p.f->FileProperties1 })
        EXPECT_TRUE(item->Enabled()) << item->Name.toStdString();

    // Empty space: no menu; the title strip empties; the icon stays the hovered object.
    p.hover(QPoint(p.f->Scn->width() / 2, 20));
    EXPECT_EQ(p.f->ActiveMenu, nullptr);
    EXPECT_EQ(p.f->TOut->text(), "");
    EXPECT_EQ(p.f->HoverObject, p.b);
}

// A and B are selected with Shift, B is taken out again, and C is dragged without being selected.
// The drag thus covers three cases: the icon under the pointer, a selected one and an unselected
// one.
TEST(Pointer, ShiftPressTogglesAndDraggingMovesTheHoveredAndEverySelectedIcon)
{
    PointerFixture p;
    const QPoint atA = p.at(p.a), atB = p.at(p.b);
    p.hover(atA);
    p.press(atA, Qt::ShiftModifier);
    p.release(atA, Qt::ShiftModifier);
    p.hover(atB);
    p.press(atB, Qt::ShiftModifier);
    p.release(atB, Qt::ShiftModifier);
    EXPECT_EQ(p.f->Selection, QStringList({ p.a->Name(), p.b->Name() }));
    p.press(atB, Qt::ShiftModifier); // toggles B off again
    p.release(atB, Qt::ShiftModifier);
    EXPECT_EQ(p.f->Selection, QStringList({ p.a->Name() }));

    // A plain press on C keeps the selection; dragging C moves C and A by the same amount.
    const QVector3D a0 = p.a->Position(), b0 = p.b->Position(), c0 = p.c->Position();
    const QPoint atC = p.at(p.c);
    p.hover(atC);
    p.press(atC);
    p.move(atC + QPoint(2, 0)); // the first step is still over the icon; then the icon follows
    p.move(atC + QPoint(40, 0));
    p.move(atC + QPoint(80, 10));
    p.release(atC + QPoint(80, 10));
    // C's own displacement is the yardstick for A, as the distance covered depends on the
    // projection. Its y must be 0 because a drag without Shift stays level.
    const QVector3D moved = p.c->Position() - c0;
    EXPECT_GT(moved.length(), 0.1f);
    EXPECT_FLOAT_EQ(moved.y(), 0.f);
    EXPECT_NEAR((p.a->Position() - a0 - moved).length(), 0.f, 1e-5f);
    EXPECT_EQ(p.b->Position(), b0);
    EXPECT_EQ(p.f->Selection, QStringList({ p.a->Name() }));
}

// Screen y grows downwards, so subtracting from atB moves the pointer up. The last position is 65
// pixels above the press, where B must have risen from y0 to y0 + 1.
TEST(Pointer, ShiftWhileDraggingMovesUpByAUnitIn65Pixels)
{
    PointerFixture p;
    const QPoint atB = p.at(p.b);
    p.hover(atB);
    p.press(atB, Qt::ShiftModifier);
    const float y0 = p.b->Position().y();
    p.move(atB - QPoint(0, 1), Qt::ShiftModifier);
    p.move(atB - QPoint(0, 65), Qt::ShiftModifier);
    EXPECT_NEAR(p.b->Position().y() - y0, 1.f, 1e-4f);
    p.release(atB - QPoint(0, 65), Qt::ShiftModifier);
}

// On the floor the band's corners span x from -2.2 to 0.7 and z from -3.3 to -4.7. A at (-1.5, -4)
// and B at (0, -4) fall inside; C at (1.5, -6) is beyond both limits.
TEST(Pointer, ABandFromTheFloorSelectsExactlyTheIconsInsideIt)
{
    PointerFixture p;
    // From empty floor in front of A to beyond B: A and B inside, C (further back) outside.
    const QPoint start = p.floorPoint(-2.2f, -3.3f);
    const QPoint end = p.floorPoint(0.7f, -4.7f);
    p.hover(start);
    p.press(start);
    p.move(end);
    p.frame(); // the band is drawn, and so known to have an area
    EXPECT_TRUE(p.f->BandSelecting);
    p.release(end);
    // Sorted so that the order in which the band picks icons does not matter. The expected list is
    // not sorted, so A's name has to sort before B's.
    QStringList selected = p.f->Selection;
    selected.sort();
    EXPECT_EQ(selected, QStringList({ p.a->Name(), p.b->Name() }));
    EXPECT_TRUE(lit(p.a) && lit(p.b));
    EXPECT_FALSE(p.f->BandSelecting);

    // A band of zero width selects nothing (the press on the floor emptied the selection).
    p.hover(start);
    p.press(start);
    p.move(QPoint(start.x(), end.y()));
    p.frame();
    p.release(QPoint(start.x(), end.y()));
    EXPECT_TRUE(p.f->Selection.isEmpty());
}

TEST(Pointer, TheWheelAndTheCamera)
{
    PointerFixture p;
    const float d0 = p.f->ScnCamera->DistanceToTarget();
    QWheelEvent wheel(QPointF(100, 100), QPointF(p.f->Scn->mapToGlobal(QPoint(100, 100))), QPoint(), QPoint(0, 240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(p.f->Scn, &wheel);
    // Qt counts 120 per wheel notch, so 240 is two notches, and 1.21 = 1.1 * 1.1 means a tenth
    // more distance for each. Comparing the ratio keeps the check independent of the starting
    // distance.
    EXPECT_NEAR(p.f->ScnCamera->DistanceToTarget() / d0, 1.21f, 1e-4f);

    // Turning with Alt keeps the distance; an intensity of 0 switches turning off.
    const float d1 = p.f->ScnCamera->DistanceToTarget();
    const QPoint start = p.floorPoint(3.f, -8.f);
    p.press(start, Qt::AltModifier);
    p.move(start + QPoint(30, 0), Qt::AltModifier);
    EXPECT_NEAR(p.f->ScnCamera->DistanceToTarget(), d1, 1e-3f);
    EXPECT_TRUE(p.f->CameraMoved);
    // Read after the first turn, so the next 30 pixels with an intensity of 0 must leave the
    // camera exactly here. The button stays down, which means the new intensity has to take effect
    // in the middle of a drag.
    const QVector3D eye = p.f->ScnCamera->Position();
    p.f->RotationIntensity = 0;
    p.move(start + QPoint(60, 0), Qt::AltModifier);
    EXPECT_EQ(p.f->ScnCamera->Position(), eye);
    p.release(start + QPoint(60, 0), Qt::AltModifier);
}

TEST(Pointer, DoubleClickOpensTheIconsTargetAlsoAfterMovingOntoTheFloor)
{
    PointerFixture p;
    p.hover(p.at(p.a));
    p.hover(p.floorPoint(2.f, -2.f));
    const QPoint floor = p.floorPoint(2.f, -2.f);
    // Only the double-click event is sent, without the press and release that come before it from
    // a real mouse.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(floor), QPointF(p.f->Scn->mapToGlobal(floor)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(p.f->Scn, &dbl);
    bool opened = false;
    for (const auto& action : p.windows.actions())
        if (action.arguments.contains("/tmp/alpha.txt"))
            opened = true;
    EXPECT_TRUE(opened);
}

// Raised, the panel is 0.8 high with its centre at 0.4; lowered, it is 0.1 high with its centre at
// 0.05. The centre is half the height in both, which keeps the bottom at y = 0. Each pass ends
// with the panel lowered, so the second rise starts from the low position.
TEST(Pointer, TheStartPanelRisesUnderThePointerAndSinksWhenItLeaves)
{
    PointerFixture p;
    auto* panel = dynamic_cast<engine::TGLCube*>(p.f->GLD->FindSceneObject("SPanel"));
    auto* button = dynamic_cast<engine::TGLCube*>(p.f->GLD->FindSceneObject("SButton"));
    const QPoint overPanel = p.f->ScnCamera->WorldToScreen(p.f->Scn->size(), panel->AbsolutePosition())->toPoint();
    for (bool smooth : { true, false }) {
        // No wait follows the hover, so even the smooth movement has to be finished when the event
        // returns.
        p.f->SmoothPanelMovement = smooth;
        p.hover(overPanel);
        EXPECT_NEAR(panel->Height(), 0.8f, 1e-4f) << smooth;
        EXPECT_NEAR(panel->Position().y(), 0.4f, 1e-4f) << smooth; // the bottom stays on the floor
        EXPECT_NEAR(button->Height(), 0.8f, 1e-4f) << smooth;
        p.hover(QPoint(p.f->Scn->width() / 2, 20));
        p.hover(QPoint(p.f->Scn->width() / 2, 25));
        EXPECT_NEAR(panel->Height(), 0.1f, 1e-4f) << smooth;
        EXPECT_NEAR(panel->Position().y(), 0.05f, 1e-4f) << smooth;
    }
}

namespace {

// The task cubes in the scene, in the order they were built.
QList<engine::TGLBaseSceneObject*> taskCubes(TForm1& form)
{
    QList<engine::TGLBaseSceneObject*> cubes;
    for (engine::TGLBaseSceneObject* child : form.SceneRoot()->children())
        if (child->Tag() == TagTaskCube)
            cubes << child;
    return cubes;
}

QStringList hints(const QList<engine::TGLBaseSceneObject*>& objects)
{
    QStringList result;
    for (const engine::TGLBaseSceneObject* object : objects)
        result << object->Hint();
    return result;
}

} // namespace

TEST(TaskCubesInTheMainWindow, TheTimerBuildsCubesAndAnIntervalOfZeroStopsThePoll)
{
    PointerFixture p;
    p.f->Timer1->SetInterval(20); // as the preferences set it
    p.windows.addApplicationWindow("Editor", 501);
    const platform::WindowId terminal = p.windows.addApplicationWindow("Terminal", 502);
    ASSERT_TRUE(QTest::qWaitFor([&] { return taskCubes(*p.f).size() == 2; }, 3000));
    EXPECT_EQ(hints(taskCubes(*p.f)), QStringList({ "Terminal", "Editor" })); // topmost first

    p.f->Timer1->SetInterval(0);
    const platform::WindowId mail = p.windows.addApplicationWindow("Mail", 503);
    // At the old interval of 20 ms, 300 ms would have held fifteen polls, enough to build a cube
    // for Mail.
    QTest::qWait(300);
    EXPECT_EQ(taskCubes(*p.f).size(), 2) << "an interval of 0 still polls";

    p.windows.removeWindow(mail);
    p.windows.retitle(terminal, "Terminal - ~");
    p.f->Timer1->SetInterval(20);
    EXPECT_TRUE(QTest::qWaitFor([&] { return hints(taskCubes(*p.f)).contains("Terminal - ~"); }, 3000));
}

TEST(TaskCubesInTheMainWindow, AClickOnACubeSwitchesToItsWindowAndDragsAreRefused)
{
    PointerFixture p;
    const platform::WindowId editor = p.windows.addApplicationWindow("Editor", 501);
    p.windows.addApplicationWindow("Terminal", 502);
    // One poll called by hand, so the cubes exist without waiting for the timer.
    p.f->Timer1Timer();
    const QList<engine::TGLBaseSceneObject*> cubes = taskCubes(*p.f);
    ASSERT_EQ(hints(cubes), QStringList({ "Terminal", "Editor" }));
    // The topmost window comes first, so index 1 is Editor, the one added earlier.
    engine::TGLBaseSceneObject* cube = cubes[1];
    p.frame();

    const QVector3D before = cube->Position();
    p.hover(p.at(cube));
    // Cleared after the hover, so the list holds just what happens from the click on.
    p.windows.clearActions();
    p.press(p.at(cube));
    p.release(p.at(cube));
    QList<platform::FakeWindowSystem::Action> switched;
    for (const auto& action : p.windows.actions())
        if (action.window == editor)
            switched << action;
    // QList::value() gives a default action for an index past the end, so a short list fails these
    // checks instead of crashing.
    EXPECT_EQ(switched.size(), 3);
    EXPECT_EQ(switched.value(0).name, "minimise");
    EXPECT_EQ(switched.value(1).name, "restore");
    EXPECT_EQ(switched.value(2).name, "showNormal");

    // The cube is fixed: pressing and moving over it leaves it where it stands.
    p.press(p.at(cube));
    p.move(p.at(cube) + QPoint(40, 10));
    p.release(p.at(cube) + QPoint(40, 10));
    EXPECT_EQ(cube->Position(), before);
}
