// The keyboard on the desk over the model, without a window: which key means what, the
// direction rule, and the highlight the arrows move.
#include "engine/camera.h"
#include "engine/scene.h"
#include "shell/model/scene/desk_keyboard.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/model/scene/icon_shapes.h"
#include "shell/model/scene/titles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(DeskKeys, EachKeyHasItsCommandAndOthersNone)
{
    const Qt::KeyboardModifiers none, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier,
                                      ctrlShift = Qt::ControlModifier | Qt::ShiftModifier, alt = Qt::AltModifier;
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        DeskCommand command;
    } cases[] = {
        { Qt::Key_Left, none, DeskCommand::MoveLeft },
        { Qt::Key_Right, none, DeskCommand::MoveRight },
        { Qt::Key_Up, none, DeskCommand::MoveUp },
        { Qt::Key_Down, none, DeskCommand::MoveDown },
        { Qt::Key_Up, shift, DeskCommand::MoveUp },
        { Qt::Key_Left, alt, DeskCommand::None },
        { Qt::Key_Left, ctrl, DeskCommand::None },
        { Qt::Key_Return, none, DeskCommand::Open },
        { Qt::Key_Enter, none, DeskCommand::Open },
        { Qt::Key_Delete, none, DeskCommand::Delete },
        { Qt::Key_Delete, ctrl, DeskCommand::None },
        { Qt::Key_F2, none, DeskCommand::Rename },
        { Qt::Key_Menu, none, DeskCommand::Menu },
        { Qt::Key_F10, shift, DeskCommand::Menu },
        // F10 alone, Esc and F9 stay the window's own keys; Z and Space alone are input buttons.
        { Qt::Key_F10, none, DeskCommand::None },
        { Qt::Key_Escape, none, DeskCommand::None },
        { Qt::Key_F9, none, DeskCommand::None },
        { Qt::Key_Z, none, DeskCommand::None },
        { Qt::Key_Space, none, DeskCommand::None },
        { Qt::Key_A, none, DeskCommand::None },
        { Qt::Key_A, ctrl, DeskCommand::SelectAll },
        { Qt::Key_A, ctrlShift, DeskCommand::None },
        { Qt::Key_Z, ctrl, DeskCommand::Undo },
        { Qt::Key_Z, ctrlShift, DeskCommand::Redo },
        { Qt::Key_Y, ctrl, DeskCommand::Redo },
        { Qt::Key_Z, ctrl | alt, DeskCommand::None },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeskCommandFor(c.key, c.modifiers), c.command)
            << "key " << std::hex << c.key << " modifiers " << int(c.modifiers);
}

TEST(DeskKeys, ArrowsGoToTheNearestPlaceThatWayOnTheFloor)
{
    // The camera looks along -z: its right is +x, "up" on the screen is -z.
    const QVector2D right(1, 0), forward(0, -1);
    using D = DeskDirection;
    const struct {
        const char* what;
        std::vector<QVector2D> places;
        int from;
        D direction;
        int expected;
    } cases[] = {
        { "the next in a row", { { 0, 0 }, { 1, 0 }, { 2, 0 } }, 0, D::Right, 1 },
        { "the last of a row goes nowhere", { { 0, 0 }, { 1, 0 }, { 2, 0 } }, 2, D::Right, -1 },
        { "back along the row", { { 0, 0 }, { 1, 0 }, { 2, 0 } }, 2, D::Left, 1 },
        { "up is away from the eye", { { 0, 0 }, { 0, 1 }, { 0, -1 } }, 0, D::Up, 2 },
        { "down is towards the eye", { { 0, 0 }, { 0, 1 }, { 0, -1 } }, 0, D::Down, 1 },
        { "a row slightly off level still counts", { { 0, 0 }, { 3, 0.2f } }, 0, D::Right, 1 },
        { "the nearer of two in the cone", { { 0, 0 }, { 2, 0 }, { 1, 0.9f } }, 0, D::Right, 2 },
        { "equally near: the one more in line", { { 0, 0 }, { 1.5f, 1.3228757f }, { 2, 0 } }, 0, D::Right, 2 },
        { "a nearer one off the cone loses to one in it", { { 0, 0 }, { 0.5f, 0.8f }, { 3, 0 } }, 0, D::Right, 2 },
        { "none in the cone: the least off the line", { { 0, 0 }, { 1, 2 }, { 0.5f, 3 } }, 0, D::Right, 1 },
        { "nothing behind counts", { { 0, 0 }, { -1, 0 }, { -1, 1 } }, 0, D::Right, -1 },
        { "stacked on one spot: right takes the next", { { 0, 0 }, { 0, 0 }, { 0, 0 }, { 1, 0 } }, 0, D::Right, 1 },
        { "the last of a stack goes on", { { 0, 0 }, { 0, 0 }, { 1, 0 } }, 1, D::Right, 2 },
        { "stacked on one spot: left takes the previous", { { 0, 0 }, { 0, 0 }, { 0, 0 } }, 2, D::Left, 1 },
        { "the first of a stack goes up, not to the stack", { { 0, 0 }, { 0, 0 }, { 0, -2 } }, 0, D::Up, 2 },
        { "no such place", { { 0, 0 } }, 3, D::Right, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(NearestInDirection(c.places, c.from, c.direction, right, forward), c.expected) << c.what;

    // Turned a quarter round (looking along +x), the same places lie the other way on screen.
    const std::vector<QVector2D> places { { 0, 0 }, { 1, 0 }, { 0, 1 } };
    EXPECT_EQ(NearestInDirection(places, 0, D::Up, QVector2D(0, 1), QVector2D(1, 0)), 1);
    EXPECT_EQ(NearestInDirection(places, 0, D::Right, QVector2D(0, 1), QVector2D(1, 0)), 2);
    EXPECT_EQ(NearestInDirection(places, 0, D::Left, QVector2D(0, 1), QVector2D(1, 0)), -1);

    EXPECT_EQ(NearestPlace({}, { 0, 0 }), -1);
    EXPECT_EQ(NearestPlace({ { 5, 5 }, { 1, 1 }, { 1, 1 } }, { 0, 0 }), 1);
}

namespace {

struct KeyboardFixture {
    QTemporaryDir dir;
    DesktopScene scene { dir.path() + u'/' };
    DeskKeyboard keys { scene };
    engine::TGLBaseSceneObject* a = nullptr;
    engine::TGLBaseSceneObject* b = nullptr;
    engine::TGLBaseSceneObject* c = nullptr;
    engine::TGLBaseSceneObject* thisComputer = nullptr;

    KeyboardFixture()
    {
        scene.BuildCameraAndLight();
        scene.BuildStartPanel();
        scene.BuildFloor();
        scene.BuildThisComputer();
        thisComputer = scene.FindObject("ThisComp");
        a = scene.CreateIcon(ShapeCube, "Alpha", "/tmp/alpha.txt", { -1.5f, 0.25f, -4 }, 0.5f);
        b = scene.CreateIcon(ShapeCube, "Beta", "/tmp/beta.txt", { 0.f, 0.25f, -4 }, 0.5f);
        c = scene.CreateIcon(ShapeCube, "Gamma", "/tmp/gamma.txt", { 0.f, 0.25f, -6 }, 0.5f);
    }
};

bool lit(const engine::TGLBaseSceneObject* object)
{
    return const_cast<engine::TGLBaseSceneObject*>(object)->Material().FrontProperties().Emission().red > 0.5f;
}

} // namespace

TEST(DeskKeys, TheHighlightMovesAsThePointersHoverDoes)
{
    KeyboardFixture k;
    ASSERT_TRUE(k.thisComputer);
    // The first arrow lights the icon nearest to what the camera looks at.
    const QVector3D target = k.scene.ScnCamera->TargetPoint();
    engine::TGLBaseSceneObject* nearest = nullptr;
    const auto floorDistance = [&](engine::TGLBaseSceneObject* icon) {
        const QVector3D d = icon->AbsolutePosition() - target;
        return d.x() * d.x() + d.z() * d.z();
    };
    for (auto* icon : { k.a, k.b, k.c, k.thisComputer })
        if (!nearest || floorDistance(icon) < floorDistance(nearest))
            nearest = icon;
    const PointerResult first = k.keys.Move(DeskDirection::Right);
    EXPECT_EQ(k.keys.Highlighted(), nearest);
    EXPECT_EQ(first.title, PointerResult::Title::Show);

    // From Alpha: right is Beta, up (away from the eye) Gamma, back left Alpha.
    k.keys.Highlight(k.a);
    PointerResult moved = k.keys.Move(DeskDirection::Right);
    EXPECT_EQ(k.scene.HoverObject, k.b);
    EXPECT_EQ(k.scene.MenuObject, k.b);
    EXPECT_TRUE(lit(k.b));
    EXPECT_FALSE(lit(k.a));
    EXPECT_EQ(moved.title, PointerResult::Title::Show);
    EXPECT_EQ(moved.titleText, "Beta");
    EXPECT_EQ(moved.iconEntriesEnabled, true);
    EXPECT_EQ(moved.preview, PointerResult::Preview::Show);
    EXPECT_EQ(moved.previewFile, "/tmp/beta.txt");
    k.keys.Move(DeskDirection::Up);
    EXPECT_EQ(k.scene.HoverObject, k.c);
    k.keys.Move(DeskDirection::Down);
    EXPECT_EQ(k.scene.HoverObject, k.b);
    k.keys.Move(DeskDirection::Left);
    EXPECT_EQ(k.scene.HoverObject, k.a);

    // Turned half round, right on the screen is left on the floor.
    k.scene.ScnCamera->MoveAroundTarget(0, 180);
    k.keys.Move(DeskDirection::Left);
    EXPECT_EQ(k.scene.HoverObject, k.b);

    // A selected icon stays lit when the highlight leaves it.
    k.scene.Selection << k.b->Name();
    k.keys.Highlight(k.c);
    EXPECT_TRUE(lit(k.b));
}

TEST(DeskKeys, OpenMenuAndDeleteActOnTheHighlightedIcon)
{
    KeyboardFixture k;
    const QSize view(1006, 641);
    // Nothing highlighted: nothing opens, Delete has nothing, the menu is the desktop's.
    EXPECT_TRUE(k.keys.Open().openTarget.isEmpty());
    EXPECT_FALSE(k.keys.Deletable());
    EXPECT_EQ(k.keys.Menu(view).popup, PointerMenu::Desktop);

    k.keys.Highlight(k.b);
    EXPECT_EQ(k.keys.Open().openTarget, "/tmp/beta.txt");
    EXPECT_EQ(k.keys.Deletable(), k.b);
    const PointerResult menu = k.keys.Menu(view);
    EXPECT_EQ(menu.popup, PointerMenu::Icon);
    EXPECT_EQ(menu.popupAt, k.scene.ScnCamera->WorldToScreen(view, k.b->AbsolutePosition())->toPoint());
    EXPECT_EQ(k.scene.MenuObject, k.b);

    // This Computer opens a browser and may not be deleted, as its menu says.
    k.keys.Highlight(k.thisComputer);
    EXPECT_TRUE(k.keys.Open().openThisComputer);
    EXPECT_FALSE(k.keys.Deletable());
    EXPECT_EQ(k.keys.Menu(view).iconEntriesEnabled, false);

    // A freed icon is no longer highlighted, and the title strip that named it is to be cleared.
    k.keys.Highlight(k.c);
    EXPECT_FALSE(k.keys.ForgetObject(k.b));
    EXPECT_TRUE(k.keys.ForgetObject(k.c));
    k.c->Free();
    EXPECT_FALSE(k.keys.Highlighted());
}
