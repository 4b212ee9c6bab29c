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

struct PointerFixture : ShellFixture {
    halvorn3d::TForm1* f = nullptr;
    engine::TGLBaseSceneObject* a = nullptr; // cube icons on the floor
    engine::TGLBaseSceneObject* b = nullptr;
    engine::TGLBaseSceneObject* c = nullptr;

    PointerFixture()
    {
        writeSettings({ "1=0", "2=-1", "3=0", "4=", "5=", "6=", "7=" });
        f = &start();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
        a = f->Model().CreateIcon(1, "Alpha", "/tmp/alpha.txt", { -1.5f, 0.25f, -4 }, 0.5f);
        b = f->Model().CreateIcon(1, "Beta", "/tmp/beta.txt", { 0.f, 0.25f, -4 }, 0.5f);
        c = f->Model().CreateIcon(1, "Gamma", "/tmp/gamma.txt", { 1.5f, 0.25f, -6 }, 0.5f);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !f->Pointer().FirstFramePending(); }, 3000));
    }

    // Where an object's centre is drawn in the view.
    QPoint at(engine::TGLBaseSceneObject* object) const
    {
        return f->Model().ScnCamera->WorldToScreen(f->view->size(), object->AbsolutePosition())->toPoint();
    }
    // A point of empty floor.
    QPoint floorPoint(float x, float z) const
    {
        return f->Model().ScnCamera->WorldToScreen(f->view->size(), { x, 0.f, z })->toPoint();
    }

    void send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers = {})
    {
        QMouseEvent event(type, QPointF(p), QPointF(f->view->mapToGlobal(p)), button, buttons, modifiers);
        QApplication::sendEvent(f->view, &event);
    }
    void press(QPoint p, Qt::KeyboardModifiers m = {})
    {
        send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, m);
    }
    void move(QPoint p, Qt::KeyboardModifiers m = {}, Qt::MouseButtons held = Qt::LeftButton)
    {
        send(QEvent::MouseMove, p, Qt::NoButton, held, m);
    }
    void hover(QPoint p) { move(p, {}, Qt::NoButton); }
    void release(QPoint p, Qt::KeyboardModifiers m = {})
    {
        send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, m);
    }
    // Draws a frame, as the screen does between pointer events.
    void frame() { f->view->RenderToImage(); }
};

bool lit(engine::TGLBaseSceneObject* object)
{
    return object->Material().FrontProperties().Emission().red > 0.5f;
}

} // namespace

// The pointer's own rules are tested over the model (scene/pointer_test.cpp); here real events
// of the view reach it and its answers reach the window.
TEST(PointerInTheWindow, ViewEventsReachThePointerAndItsAnswersTheWindow)
{
    PointerFixture p;
    p.hover(p.at(p.a));
    EXPECT_EQ(p.f->Model().HoverObject, p.a);
    EXPECT_TRUE(lit(p.a));
    EXPECT_EQ(p.f->titleStrip->text(), "Alpha");
    EXPECT_TRUE(p.f->titleStrip->isVisible());
    EXPECT_TRUE(p.f->filePropertiesEntry->Enabled());

    // This Computer disables five entries of the icon menu; another icon enables them again.
    p.hover(p.at(p.f->Model().FindObject("ThisComp")));
    for (TMenuItem* item : { p.f->iconExecutesEntry, p.f->deleteIconEntry, p.f->iconTextureEntry, p.f->iconShapeEntry,
                             p.f->filePropertiesEntry })
        EXPECT_FALSE(item->Enabled()) << item->Name.toStdString();
    p.hover(p.at(p.b));
    for (TMenuItem* item : { p.f->iconExecutesEntry, p.f->deleteIconEntry, p.f->iconTextureEntry, p.f->iconShapeEntry,
                             p.f->filePropertiesEntry })
        EXPECT_TRUE(item->Enabled()) << item->Name.toStdString();
    // A first start (no working desktop): where nothing is named, the strip keeps the hint.
    p.hover(QPoint(p.f->view->width() / 2, 20));
    EXPECT_EQ(p.f->titleStrip->text(), QString::fromUtf8(FirstStartHint));

    // The wheel zooms.
    const float d0 = p.f->Model().ScnCamera->DistanceToTarget();
    QWheelEvent wheel(QPointF(100, 100), QPointF(p.f->view->mapToGlobal(QPoint(100, 100))), QPoint(), QPoint(0, 240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(p.f->view, &wheel);
    EXPECT_NEAR(p.f->Model().ScnCamera->DistanceToTarget() / d0, 1.21f, 1e-4f);

    // A double click opens the menu object's target through the window system.
    p.hover(p.at(p.a));
    const QPoint floor = p.floorPoint(2.f, -2.f);
    p.hover(floor);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(floor), QPointF(p.f->view->mapToGlobal(floor)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(p.f->view, &dbl);
    bool opened = false;
    for (const auto& action : p.windows.actions())
        if (action.name == "openDocument" && action.arguments.contains("/tmp/alpha.txt"))
            opened = true;
    EXPECT_TRUE(opened);

    // Dragging an icon with the real events moves it.
    const QVector3D c0 = p.c->Position();
    const QPoint atC = p.at(p.c);
    p.hover(atC);
    p.press(atC);
    p.move(atC + QPoint(2, 0));
    p.move(atC + QPoint(40, 0));
    p.release(atC + QPoint(40, 0));
    EXPECT_GT((p.c->Position() - c0).length(), 0.1f);
}

namespace {

// The task cubes in the scene, in the order they were built.
QList<engine::TGLBaseSceneObject*> taskCubes(halvorn3d::TForm1& form)
{
    QList<engine::TGLBaseSceneObject*> cubes;
    for (engine::TGLBaseSceneObject* child : form.Model().SceneRoot()->children())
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
    p.f->pollTimer->SetInterval(20); // as the preferences set it
    p.windows.addApplicationWindow("Editor", 501);
    const platform::WindowId terminal = p.windows.addApplicationWindow("Terminal", 502);
    ASSERT_TRUE(QTest::qWaitFor([&] { return taskCubes(*p.f).size() == 2; }, 3000));
    EXPECT_EQ(hints(taskCubes(*p.f)), QStringList({ "Terminal", "Editor" })); // topmost first

    p.f->pollTimer->SetInterval(0);
    const platform::WindowId mail = p.windows.addApplicationWindow("Mail", 503);
    // Nothing to wait for: the test is that no poll comes. 300 ms are fifteen of the old polls.
    QTest::qWait(300);
    EXPECT_EQ(taskCubes(*p.f).size(), 2) << "an interval of 0 still polls";

    p.windows.removeWindow(mail);
    p.windows.retitle(terminal, "Terminal - ~");
    p.f->pollTimer->SetInterval(20);
    EXPECT_TRUE(QTest::qWaitFor([&] { return hints(taskCubes(*p.f)).contains("Terminal - ~"); }, 3000));
}

TEST(TaskCubesInTheMainWindow, AClickOnACubeSwitchesToItsWindowAndDragsAreRefused)
{
    PointerFixture p;
    const platform::WindowId editor = p.windows.addApplicationWindow("Editor", 501);
    p.windows.addApplicationWindow("Terminal", 502);
    p.f->Timer1Timer();
    const QList<engine::TGLBaseSceneObject*> cubes = taskCubes(*p.f);
    ASSERT_EQ(hints(cubes), QStringList({ "Terminal", "Editor" }));
    engine::TGLBaseSceneObject* cube = cubes[1];
    p.frame();

    const QVector3D before = cube->Position();
    p.hover(p.at(cube));
    p.windows.clearActions();
    p.press(p.at(cube));
    p.release(p.at(cube));
    QList<platform::FakeWindowSystem::Action> switched;
    for (const auto& action : p.windows.actions())
        if (action.window == editor)
            switched << action;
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

TEST(PointerInTheWindow, AFreedIconLeavesTheTitleStripAtOnce)
{
    PointerFixture p;
    p.hover(p.at(p.a));
    ASSERT_EQ(p.f->titleStrip->text(), "Alpha");
    p.f->DeleteIcon1Click(); // the icon under the pointer goes; the pointer does not move
    EXPECT_EQ(p.f->titleStrip->text(), "");
    EXPECT_EQ(p.f->Model().MenuObject, nullptr);
}

TEST(PointerInTheWindow, TheMainMenuSquareIsLitNoMoreOnceTheMenuClosesWithThePointerElsewhere)
{
    PointerFixture s;
    const QPoint square = s.f->Model().CornerSquare.center();
    // The pointer on the square, as the user's is when the click opens the menu.
    QCursor::setPos(s.f->view->mapToGlobal(square));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == s.f->view->mapToGlobal(square); }, 3000));
    s.hover(square);
    ASSERT_TRUE(s.f->Pointer().InMenuBox()); // drawn red
    s.press(square);
    s.release(square);
    s.f->ScnClick();
    TPopupMenu* menu = s.f->mainMenu;
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 3000));
    // The pointer goes over the menu and on to the middle of the view; the menu closes there.
    const QPoint middle(s.f->view->width() / 2, s.f->view->height() / 2);
    QCursor::setPos(s.f->view->mapToGlobal(middle));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == s.f->view->mapToGlobal(middle); }, 3000));
    menu->hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !s.f->Pointer().InMenuBox(); }, 3000)) << "the square stays red";
}
