// The pointer over the desktop model, without a window: events in view pixels, the model's
// changes and what the pointer asks of the window.
#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/model/scene/icon_shapes.h"
#include "shell/model/scene/icons.h"
#include "shell/model/scene/pointer_input.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QSize view(1006, 641);

struct PointerFixture {
    QTemporaryDir dir;
    DesktopScene scene { dir.path() + u'/' };
    bool button1 = false, button2 = false, rebuilding = false;
    int pauses = 0;
    PointerInput pointer { scene, port() };
    engine::TGLBaseSceneObject* a = nullptr; // cube icons on the floor
    engine::TGLBaseSceneObject* b = nullptr;
    engine::TGLBaseSceneObject* c = nullptr;

    PointerPort port()
    {
        PointerPort p;
        p.viewSize = [] { return view; };
        p.inputButton1 = [this] { return button1; };
        p.inputButton2 = [this] { return button2; };
        p.taskCubesRebuilding = [this] { return rebuilding; };
        p.panelStepPause = [this](int) { ++pauses; };
        return p;
    }

    PointerFixture()
    {
        scene.BuildCameraAndLight();
        scene.BuildStartPanel();
        scene.BuildFloor();
        scene.BuildThisComputer();
        a = scene.CreateIcon(ShapeCube, "Alpha", "/tmp/alpha.txt", { -1.5f, 0.25f, -4 }, 0.5f);
        b = scene.CreateIcon(ShapeCube, "Beta", "/tmp/beta.txt", { 0.f, 0.25f, -4 }, 0.5f);
        c = scene.CreateIcon(ShapeCube, "Gamma", "/tmp/gamma.txt", { 1.5f, 0.25f, -6 }, 0.5f);
    }

    QPoint at(engine::TGLBaseSceneObject* object) const
    {
        return scene.ScnCamera->WorldToScreen(view, object->AbsolutePosition())->toPoint();
    }
    // A task cube "process1" titled "Editor" at the far edge of the floor.
    engine::TGLCube* taskCube()
    {
        auto* cube = scene.SceneRoot()->AddNewChild<engine::TGLCube>();
        cube->SetName("process1");
        cube->SetTag(TagTaskCube);
        cube->SetHint("Editor");
        cube->SetPosition(0.f, 0.3f, -8.4f);
        cube->SetWidth(2.f);
        scene.FixedObjects << cube->Name();
        return cube;
    }
    QPoint floorPoint(float x, float z) const { return scene.ScnCamera->WorldToScreen(view, { x, 0.f, z })->toPoint(); }

    PointerResult press(QPoint p, Qt::KeyboardModifiers m = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        return pointer.MouseDown({ p, button, button, m });
    }
    PointerResult move(QPoint p, Qt::KeyboardModifiers m = {}, Qt::MouseButtons held = Qt::LeftButton)
    {
        return pointer.MouseMove({ p, Qt::NoButton, held, m });
    }
    PointerResult hover(QPoint p) { return move(p, {}, Qt::NoButton); }
    PointerResult release(QPoint p, Qt::KeyboardModifiers m = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        return pointer.MouseUp({ p, button, Qt::NoButton, m });
    }
    // The after-frame hook, as the view runs it after each frame.
    void frame()
    {
        engine::TGLCanvas canvas(view);
        pointer.PostRender(canvas);
    }
};

bool lit(engine::TGLBaseSceneObject* object)
{
    return object->Material().FrontProperties().Emission().red > 0.5f;
}

} // namespace

TEST(Pointer, HoverLightsAndNamesAnIconAndChoosesItsMenu)
{
    PointerFixture p;
    PointerResult r = p.hover(p.at(p.a));
    EXPECT_EQ(p.scene.HoverObject, p.a);
    EXPECT_EQ(p.scene.MenuObject, p.a);
    EXPECT_TRUE(lit(p.a));
    EXPECT_EQ(r.title, PointerResult::Title::Show);
    EXPECT_EQ(r.titleText, "Alpha");
    EXPECT_EQ(p.pointer.ActiveMenu(), PointerMenu::Icon);
    EXPECT_EQ(r.iconEntriesEnabled, true);

    // This Computer disables the icon entries it has no use for; another icon enables them.
    r = p.hover(p.at(p.scene.FindObject("ThisComp")));
    EXPECT_FALSE(lit(p.a));
    EXPECT_EQ(r.titleText, "This Computer");
    EXPECT_EQ(r.iconEntriesEnabled, false);
    EXPECT_EQ(p.hover(p.at(p.b)).iconEntriesEnabled, true);

    // Empty space: no menu; the title strip empties; the icon stays the hovered object.
    r = p.hover(QPoint(view.width() / 2, 20));
    EXPECT_EQ(p.pointer.ActiveMenu(), PointerMenu::None);
    EXPECT_EQ(r.title, PointerResult::Title::Clear);
    EXPECT_EQ(p.scene.HoverObject, p.b);

    // The floor opens the desktop menu on a right release; nothing before the first frame.
    p.hover(p.floorPoint(2.f, -2.f));
    EXPECT_EQ(p.pointer.ActiveMenu(), PointerMenu::Desktop);
    r = p.release(p.floorPoint(2.f, -2.f), {}, Qt::RightButton);
    EXPECT_EQ(r.popup, PointerMenu::Desktop);
    EXPECT_EQ(r.popupAt, p.floorPoint(2.f, -2.f));
    p.pointer.ExpectFirstFrame();
    engine::TGLBaseSceneObject* floor = p.scene.HoverObject;
    p.hover(p.at(p.a));
    EXPECT_EQ(p.scene.HoverObject, floor);
    p.frame();
    EXPECT_FALSE(p.pointer.FirstFramePending());
}

TEST(Pointer, ShiftPressTogglesAndDraggingMovesTheHoveredAndEverySelectedIcon)
{
    PointerFixture p;
    const QPoint atA = p.at(p.a), atB = p.at(p.b);
    for (QPoint at : { atA, atB }) {
        p.hover(at);
        p.press(at, Qt::ShiftModifier);
        p.release(at, Qt::ShiftModifier);
    }
    EXPECT_EQ(p.scene.Selection, QStringList({ p.a->Name(), p.b->Name() }));
    p.press(atB, Qt::ShiftModifier); // toggles B off again
    p.release(atB, Qt::ShiftModifier);
    EXPECT_EQ(p.scene.Selection, QStringList({ p.a->Name() }));

    // A plain press on C keeps the selection; dragging C moves C and A by the same amount.
    const QVector3D a0 = p.a->Position(), b0 = p.b->Position(), c0 = p.c->Position();
    const QPoint atC = p.at(p.c);
    p.hover(atC);
    p.press(atC);
    p.move(atC + QPoint(2, 0)); // the first step is still over the icon; then the icon follows
    p.move(atC + QPoint(40, 0));
    p.move(atC + QPoint(80, 10));
    p.release(atC + QPoint(80, 10));
    const QVector3D moved = p.c->Position() - c0;
    EXPECT_GT(moved.length(), 0.1f);
    EXPECT_FLOAT_EQ(moved.y(), 0.f);
    EXPECT_NEAR((p.a->Position() - a0 - moved).length(), 0.f, 1e-5f);
    EXPECT_EQ(p.b->Position(), b0);
    EXPECT_EQ(p.scene.Selection, QStringList({ p.a->Name() }));

    // While the task cubes are rebuilt, drags wait.
    p.rebuilding = true;
    const QVector3D c1 = p.c->Position();
    const QPoint atC1 = p.at(p.c);
    p.hover(atC1);
    p.press(atC1);
    p.move(atC1 + QPoint(40, 0));
    p.release(atC1 + QPoint(40, 0));
    EXPECT_EQ(p.c->Position(), c1);
}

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
    p.release(end);
    QStringList selected = p.scene.Selection;
    selected.sort();
    EXPECT_EQ(selected, QStringList({ p.a->Name(), p.b->Name() }));
    EXPECT_TRUE(lit(p.a) && lit(p.b));

    // A band of zero width selects nothing (the press on the floor emptied the selection).
    p.hover(start);
    p.press(start);
    p.move(QPoint(start.x(), end.y()));
    p.frame();
    p.release(QPoint(start.x(), end.y()));
    EXPECT_TRUE(p.scene.Selection.isEmpty());
}

TEST(Pointer, TheWheelAndTheCamera)
{
    PointerFixture p;
    engine::TGLCamera* camera = p.scene.ScnCamera;
    const float d0 = camera->DistanceToTarget();
    p.pointer.Wheel(240);
    EXPECT_NEAR(camera->DistanceToTarget() / d0, 1.21f, 1e-4f);

    // Turning with Alt keeps the distance, the light follows, and a click after it switches to
    // no program; an intensity of 0 switches turning off.
    const float d1 = camera->DistanceToTarget();
    const QPoint start = p.floorPoint(3.f, -8.f);
    p.press(start, Qt::AltModifier);
    p.move(start + QPoint(30, 0), Qt::AltModifier);
    EXPECT_NEAR(camera->DistanceToTarget(), d1, 1e-3f);
    EXPECT_EQ(p.scene.ScnLight->Position(), camera->Position());
    const QVector3D eye = camera->Position();
    p.scene.RotationIntensity = 0;
    p.move(start + QPoint(60, 0), Qt::AltModifier);
    EXPECT_EQ(camera->Position(), eye);
    p.release(start + QPoint(60, 0), Qt::AltModifier);

    // Control pans camera and target together.
    const QVector3D target = p.scene.CameraTarget->Position();
    p.press(start, Qt::ControlModifier);
    p.move(start + QPoint(0, 40), Qt::ControlModifier);
    const QVector3D panned = p.scene.CameraTarget->Position() - target;
    EXPECT_GT(panned.length(), 0.01f);
    EXPECT_NEAR((camera->Position() - eye - panned).length(), 0.f, 1e-4f);
    p.release(start + QPoint(0, 40), Qt::ControlModifier);
}

TEST(Pointer, DoubleClickOpensTheIconsTargetAlsoAfterMovingOntoTheFloor)
{
    PointerFixture p;
    p.hover(p.at(p.a));
    p.hover(p.floorPoint(2.f, -2.f));
    EXPECT_EQ(p.pointer.DblClick().openTarget, "/tmp/alpha.txt");
    p.hover(p.at(p.scene.FindObject("ThisComp")));
    EXPECT_EQ(p.pointer.DblClick().openTarget, "");
    EXPECT_TRUE(p.pointer.DblClick().openThisComputer);
    p.hover(p.at(p.b));
    EXPECT_FALSE(p.pointer.DblClick().openThisComputer);
    p.b->SetHint("~/notes.txt");
    EXPECT_EQ(p.pointer.DblClick().openTarget, TargetPath("~/notes.txt"));
}

TEST(Pointer, ClicksOpenTheMainMenuInTheCornerAndTheStartMenuOnTheButton)
{
    PointerFixture p;
    p.hover(QPoint(30, 30));
    EXPECT_TRUE(p.pointer.InMenuBox());
    EXPECT_EQ(p.pointer.Click().popup, PointerMenu::Main);
    p.hover(QPoint(200, 200));
    EXPECT_EQ(p.pointer.Click().popup, PointerMenu::None);

    engine::TGLBaseSceneObject* button = p.scene.FindObject("SButton");
    const QPoint atButton = p.at(button);
    p.hover(atButton);
    p.press(atButton);
    const PointerResult r = p.release(atButton);
    ASSERT_TRUE(r.startMenuAt.has_value());
    EXPECT_EQ(*r.startMenuAt, atButton);
    EXPECT_TRUE(r.startSwitchTimer);
}

TEST(Pointer, TheStartPanelRisesUnderThePointerAndSinksWhenItLeaves)
{
    PointerFixture p;
    auto* panel = dynamic_cast<engine::TGLCube*>(p.scene.FindObject("SPanel"));
    auto* button = dynamic_cast<engine::TGLCube*>(p.scene.FindObject("SButton"));
    const QPoint overPanel = p.at(panel);
    // The panel glides (pausing between steps) only when smooth and motion is not reduced.
    const struct {
        bool smooth, reduceMotion, glides;
    } cases[] = { { true, false, true }, { false, false, false }, { true, true, false }, { false, true, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "smooth " << c.smooth << " reduced " << c.reduceMotion);
        p.scene.SmoothPanelMovement = c.smooth;
        p.scene.ReduceMotion = c.reduceMotion;
        p.pauses = 0;
        p.hover(overPanel);
        EXPECT_NEAR(panel->Height(), 0.8f, 1e-4f);
        EXPECT_NEAR(panel->Position().y(), 0.4f, 1e-4f); // the bottom stays on the floor
        EXPECT_NEAR(button->Height(), 0.8f, 1e-4f);
        EXPECT_EQ(p.pauses > 0, c.glides);
        p.pauses = 0;
        p.hover(QPoint(view.width() / 2, 20));
        p.hover(QPoint(view.width() / 2, 25));
        EXPECT_NEAR(panel->Height(), 0.1f, 1e-4f);
        EXPECT_NEAR(panel->Position().y(), 0.05f, 1e-4f);
        EXPECT_EQ(p.pauses > 0, c.glides);
    }
}

TEST(Pointer, TaskCubesAreMarkedWithButtonOneAndSwitchedToOnAClick)
{
    PointerFixture p;
    engine::TGLCube* cube = p.taskCube();
    const QPoint atCube = p.at(cube);

    PointerResult r = p.hover(atCube);
    EXPECT_EQ(r.titleText, "Editor");
    EXPECT_EQ(p.pointer.ActiveMenu(), PointerMenu::TaskCube);
    p.press(atCube);
    p.release(atCube);
    EXPECT_EQ(p.pointer.Click().switchTo, cube);

    p.button1 = true;
    p.press(atCube);
    p.release(atCube);
    EXPECT_EQ(p.pointer.Click().switchTo, nullptr);
    p.press(atCube);
    p.release(atCube);
    EXPECT_TRUE(p.pointer.SwitchPending());
    EXPECT_EQ(p.pointer.TakeSwitchList(), QStringList({ "process1", "process1" }));
    EXPECT_FALSE(p.pointer.SwitchPending());
}

// Only a click switches: a band or an X-zoom drag that ends over a task cube is no click on it
// (the view reports the release before the click).
TEST(Pointer, ADragThatEndsOverATaskCubeDoesNotSwitch)
{
    PointerFixture p;
    engine::TGLCube* cube = p.taskCube();
    const QPoint atCube = p.at(cube);
    const QPoint floor = p.floorPoint(-2.2f, -3.3f);

    struct Case {
        const char* what;
        bool zoomKey;
    };
    for (const Case& c : { Case { "band", false }, Case { "X-zoom", true } }) {
        p.hover(floor);
        p.press(floor);
        p.button2 = c.zoomKey;
        p.move(atCube);
        p.frame();
        p.release(atCube);
        p.button2 = false;
        EXPECT_EQ(p.pointer.Click().switchTo, nullptr) << c.what;
        // The next plain click on the cube switches.
        p.hover(atCube);
        p.press(atCube);
        p.release(atCube);
        EXPECT_EQ(p.pointer.Click().switchTo, cube) << "after the " << c.what;
    }
}

TEST(Pointer, AFreedObjectLeavesTheModelTheTitleStripAndTheMenu)
{
    PointerFixture p;
    QList<engine::TGLBaseSceneObject*> told;
    bool clearStrip = false;
    p.scene.OnObjectFreed = [&](engine::TGLBaseSceneObject* object) {
        told << object;
        clearStrip = p.pointer.ForgetObject(object); // as the window wires it
    };
    p.hover(p.at(p.a));
    p.press(p.at(p.b), Qt::ShiftModifier);
    p.release(p.at(p.b), Qt::ShiftModifier);
    ASSERT_EQ(p.scene.HoverObject, p.b);
    EXPECT_EQ(p.hover(p.at(p.a)).titleText, "Alpha");
    ASSERT_EQ(p.scene.MenuObject, p.a);
    ASSERT_EQ(p.scene.Selection, QStringList({ p.b->Name() }));
    ASSERT_EQ(p.pointer.ActiveMenu(), PointerMenu::Icon);

    // The hovered icon goes (its program closed, a menu deleted it, a desktop was loaded).
    engine::TGLBaseSceneObject* a = p.a;
    a->Free();
    EXPECT_EQ(p.scene.HoverObject, nullptr);
    EXPECT_EQ(p.scene.MenuObject, nullptr);
    EXPECT_EQ(told, QList<engine::TGLBaseSceneObject*>({ a }));
    EXPECT_TRUE(clearStrip);
    // A right release before the pointer moves again opens no menu whose commands do nothing.
    EXPECT_EQ(p.release(p.at(p.b), {}, Qt::RightButton).popup, PointerMenu::None);
    EXPECT_EQ(p.pointer.DblClick().openTarget, "");
    // A right press where the pointer stands opens the menu of what is there now.
    p.press(p.at(p.b), {}, Qt::RightButton);
    EXPECT_EQ(p.scene.MenuObject, p.b);
    EXPECT_EQ(p.release(p.at(p.b), {}, Qt::RightButton).popup, PointerMenu::Icon);

    // Another object freed leaves the strip alone; a selected one leaves the selection.
    p.b->Free();
    EXPECT_FALSE(clearStrip);
    EXPECT_TRUE(p.scene.Selection.isEmpty());
}

TEST(Pointer, HooksSeePressesOnNothingHoveredObjectsAndTheCameraAfterAllOfAMovesChanges)
{
    PointerFixture p;
    QList<engine::TGLBaseSceneObject*> pressed, hovered;
    QList<QVector3D> cameraSeen;
    PointerPort port = p.port();
    port.objectPressed = [&](engine::TGLBaseSceneObject* object) { pressed << object; };
    port.objectHovered = [&](engine::TGLBaseSceneObject* object) { hovered << object; };
    port.cameraMayHaveMoved = [&] { cameraSeen << p.scene.ScnCamera->Position(); };
    PointerInput pointer(p.scene, port);

    pointer.MouseMove({ p.at(p.a), Qt::NoButton, Qt::NoButton, {} });
    pointer.MouseMove({ QPoint(view.width() / 2, 20), Qt::NoButton, Qt::NoButton, {} }); // empty space
    EXPECT_EQ(hovered, QList<engine::TGLBaseSceneObject*>({ p.a }));
    EXPECT_TRUE(cameraSeen.isEmpty()); // no button: the camera cannot have moved

    pointer.MouseDown({ QPoint(view.width() / 2, 20), Qt::LeftButton, Qt::LeftButton, {} });
    pointer.MouseUp({ QPoint(view.width() / 2, 20), Qt::LeftButton, Qt::NoButton, {} });
    pointer.MouseDown({ p.at(p.b), Qt::LeftButton, Qt::LeftButton, {} });
    pointer.MouseUp({ p.at(p.b), Qt::LeftButton, Qt::NoButton, {} });
    EXPECT_EQ(pressed, QList<engine::TGLBaseSceneObject*>({ nullptr, p.b }));

    // A pan with Control, then a zoom with input button 2 in the same move: the hook sees where
    // the camera ended, not where the turning left it.
    const QPoint start = p.floorPoint(3.f, -8.f);
    pointer.MouseDown({ start, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier });
    p.button2 = true;
    pointer.MouseMove({ start + QPoint(0, 40), Qt::NoButton, Qt::LeftButton, Qt::ControlModifier });
    p.button2 = false;
    ASSERT_EQ(cameraSeen.size(), 1);
    EXPECT_EQ(cameraSeen.last(), p.scene.ScnCamera->Position());
    pointer.MouseUp({ start + QPoint(0, 40), Qt::LeftButton, Qt::NoButton, Qt::ControlModifier });
    pointer.Wheel(120);
    ASSERT_EQ(cameraSeen.size(), 2);
    EXPECT_EQ(cameraSeen.last(), p.scene.ScnCamera->Position());
}

TEST(Pointer, AnIconsTargetIsPreviewedAndAnythingElseHidesThePreview)
{
    PointerFixture p;
    p.b->SetHint("~/pictures/beach.jpg");
    const struct {
        QPoint at;
        PointerResult::Preview preview;
        QString file;
    } cases[] = {
        { p.at(p.a), PointerResult::Preview::Show, "/tmp/alpha.txt" },
        { p.at(p.b), PointerResult::Preview::Show, TargetPath("~/pictures/beach.jpg") },
        { p.at(p.scene.FindObject("ThisComp")), PointerResult::Preview::Hide, "" },
        { p.floorPoint(2.f, -2.f), PointerResult::Preview::Hide, "" },
        { QPoint(view.width() / 2, 20), PointerResult::Preview::Hide, "" },
    };
    for (const auto& c : cases) {
        const PointerResult r = p.hover(c.at);
        EXPECT_EQ(r.preview, c.preview) << c.file.toStdString();
        EXPECT_EQ(r.previewFile, c.file);
    }
}

TEST(Pointer, TheFirstStartHintStandsWhereNoTitleDoesUntilAMenuOpens)
{
    // Each way a menu opens: the floor's right release, the corner square's click, the Start button.
    struct Case {
        const char* menu;
        std::function<PointerResult(PointerFixture&)> open;
    };
    const QList<Case> cases = {
        { "desktop menu",
          [](PointerFixture& p) {
              p.hover(p.floorPoint(2.f, -2.f));
              return p.release(p.floorPoint(2.f, -2.f), {}, Qt::RightButton);
          } },
        { "main menu",
          [](PointerFixture& p) {
              p.hover(QPoint(30, 30));
              return p.pointer.Click();
          } },
        { "start menu",
          [](PointerFixture& p) {
              const QPoint atButton = p.at(p.scene.FindObject("SButton"));
              p.hover(atButton);
              p.press(atButton);
              return p.release(atButton);
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        PointerFixture p;
        p.scene.StartHint = FirstStartHint;
        PointerResult r = p.hover(QPoint(view.width() / 2, 20));
        EXPECT_EQ(r.title, PointerResult::Title::Show);
        EXPECT_EQ(r.titleText, QString::fromUtf8(FirstStartHint));
        // An icon's title takes the strip while pointed at; the hint comes back after it.
        EXPECT_EQ(p.hover(p.at(p.a)).titleText, "Alpha");
        EXPECT_EQ(p.hover(QPoint(view.width() / 2, 20)).titleText, QString::fromUtf8(FirstStartHint));

        r = c.open(p);
        EXPECT_TRUE(r.popup != PointerMenu::None || r.startMenuAt.has_value());
        EXPECT_TRUE(p.scene.StartHint.isEmpty());
        r = p.hover(QPoint(view.width() / 2, 20));
        EXPECT_EQ(r.title, PointerResult::Title::Clear);
    }
}

TEST(Pointer, AnIconWhoseTargetIsMissingSaysSoAndIsGreyedUntilItIsBack)
{
    PointerFixture p;
    const QImage before = p.a->Material().Texture().Image();
    const QStringList file = FormatDesktopFile(p.scene.CurrentDesktop());
    EXPECT_TRUE(p.scene.SetTargetMissing("/tmp/alpha.txt", true));
    EXPECT_FALSE(p.scene.SetTargetMissing("/tmp/alpha.txt", true)); // no change the second time
    EXPECT_EQ(p.hover(p.at(p.a)).titleText, "Alpha (missing: /tmp/alpha.txt was removed or renamed)");
    EXPECT_EQ(p.hover(p.at(p.b)).titleText, "Beta");

    // Greyed: no pixel of the title keeps a colour; the record keeps the user's colour.
    const QImage grey = p.a->Material().Texture().Image();
    ASSERT_EQ(grey.size(), before.size());
    EXPECT_NE(grey, before);
    for (int y = 0; y < grey.height(); y += 3)
        for (int x = 0; x < grey.width(); x += 3) {
            const QColor pixel = grey.pixelColor(x, y);
            ASSERT_EQ(pixel.red(), pixel.green()) << x << "," << y;
            ASSERT_EQ(pixel.green(), pixel.blue()) << x << "," << y;
        }
    // The mark is not the desktop file's: the icon is saved as the user made it.
    EXPECT_EQ(FormatDesktopFile(p.scene.CurrentDesktop()), file);
    // A redraw of every title keeps it grey.
    p.scene.RefreshIconTitles();
    EXPECT_EQ(p.a->Material().Texture().Image(), grey);

    EXPECT_TRUE(p.scene.SetTargetMissing("/tmp/alpha.txt", false));
    EXPECT_EQ(p.a->Material().Texture().Image(), before);
    EXPECT_EQ(p.hover(p.at(p.a)).titleText, "Alpha");
}
