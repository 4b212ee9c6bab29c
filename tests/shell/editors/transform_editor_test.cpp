// The transformation editor over a desktop model, on Qt's offscreen platform.
#include "engine/scene.h"
#include "engine/shapes.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/model/scene/icon_shapes.h"
#include "shell/ui/editors/transform_editor.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct EditorFixture {
    QTemporaryDir dir;
    DesktopScene model { dir.path() + u'/' };
    QStringList opened;
    TFormTR editor { model, "/opt/halvorn3d/", [this](const QString& target) { opened << target; } };
    engine::TGLBaseSceneObject* icon = nullptr;

    EditorFixture()
    {
        model.BuildCameraAndLight();
        model.BuildStartPanel();
        model.BuildFloor();
        icon = model.CreateIcon(ShapeSphere, "Notes", "/home/u/notes.txt", { 0.12345f, 0.4f, -4.f }, 0.4f);
    }

    // An object of the scene with a tag, as the shell's cubes and the fire ring carry them.
    engine::TGLBaseSceneObject* tagged(int tag, const char* name)
    {
        auto* cube = model.SceneRoot()->AddNewChild<engine::TGLCube>();
        cube->SetName(name);
        cube->SetTag(tag);
        return cube;
    }
    void waitForPick() { editor.RxSpeedButton1->click(); }
    QString shown(int field) const { return editor.Fields[size_t(field)]->text(); }
};

} // namespace

TEST(TransformEditor, APickedIconShowsThreeDecimalsAndAnyFieldAppliesAllNineShownValues)
{
    EditorFixture f;
    f.waitForPick();
    EXPECT_TRUE(f.editor.TransformPicking());
    f.editor.ObjectPressed(f.icon);
    EXPECT_EQ(f.editor.TransformTarget(), f.icon);
    EXPECT_FALSE(f.editor.TransformPicking());
    EXPECT_EQ(f.editor.RxLabel1->Caption(), f.icon->Name());
    EXPECT_TRUE(f.editor.RxSpeedButton2->isEnabled());
    EXPECT_EQ(f.shown(0), "0.123");
    EXPECT_FLOAT_EQ(f.icon->Position().x(), 0.12345f); // showing applies nothing

    // Scale.Y changes; the position follows the shown 0.123.
    f.editor.Fields[7]->setValue(2.5);
    EXPECT_FLOAT_EQ(f.icon->Position().x(), 0.123f);
    EXPECT_FLOAT_EQ(f.icon->Position().y(), 0.4f);
    EXPECT_EQ(f.icon->Scale(), QVector3D(1.f, 2.5f, 1.f));

    // Rotation.Y to 90 and back to 0 comes back to the first orientation.
    f.editor.Fields[4]->setValue(90.0);
    EXPECT_NEAR(f.icon->Direction().x(), 1.f, 1e-5f);
    f.editor.Fields[4]->setValue(0.0);
    EXPECT_NEAR((f.icon->Direction() - QVector3D(0, 0, 1)).length(), 0.f, 1e-5f);
    EXPECT_NEAR((f.icon->Up() - QVector3D(0, 1, 0)).length(), 0.f, 1e-5f);
}

TEST(TransformEditor, OnlyIconsTheOtherProcessesCubeAndTheFireRingArePickedAndEmptySpaceLetsGo)
{
    EditorFixture f;
    engine::TGLBaseSceneObject* floor = f.model.FindObject("app_floor");
    const struct {
        engine::TGLBaseSceneObject* object;
        bool taken;
    } cases[] = {
        { f.tagged(TagTaskCube, "Task1"), false },
        { floor, false },
        { f.tagged(TagOtherProcesses, "OtherProcesses"), true },
        { f.tagged(TagFirePit, "FireRing"), true },
        { f.icon, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object->Name().toStdString());
        engine::TGLBaseSceneObject* before = f.editor.TransformTarget();
        f.waitForPick();
        f.editor.ObjectPressed(c.object);
        EXPECT_EQ(f.editor.TransformTarget(), c.taken ? c.object : before);
        EXPECT_EQ(f.editor.TransformPicking(), !c.taken); // a refused object leaves it waiting
        if (!c.taken)
            f.editor.RxSpeedButton1->click(); // stop waiting
    }

    // Without "Pick Object" down a press changes nothing.
    engine::TGLBaseSceneObject* other = f.tagged(TagIcon, "Icon99");
    f.editor.ObjectPressed(other);
    EXPECT_EQ(f.editor.TransformTarget(), f.icon);

    f.waitForPick();
    f.editor.NothingPressed();
    EXPECT_EQ(f.editor.TransformTarget(), nullptr);
    EXPECT_EQ(f.editor.RxLabel1->Caption(), "No Object Selected");
    EXPECT_FALSE(f.editor.TransformPicking());
    EXPECT_FALSE(f.editor.RxSpeedButton2->isEnabled());
    f.editor.Fields[0]->setValue(3.0); // no target: nothing moves
    EXPECT_FLOAT_EQ(f.icon->Position().x(), 0.12345f);
}

TEST(TransformEditor, ActionsResetTheRotationAndTheScaleAndReloadTheFields)
{
    EditorFixture f;
    f.waitForPick();
    f.editor.ObjectPressed(f.icon);
    f.icon->SetTurnAngle(30.f);
    f.icon->SetScale(2.f, 2.f, 2.f);
    f.editor.GetCurrentTransformations1->trigger();
    EXPECT_EQ(f.shown(4), "30.000");

    f.editor.ResetRotations1->trigger();
    EXPECT_EQ(f.shown(4), "0.000");
    EXPECT_EQ(f.shown(6), "2.000");
    EXPECT_NEAR((f.icon->Direction() - QVector3D(0, 0, 1)).length(), 0.f, 1e-6f);
    f.editor.Fields[0]->setValue(1.0); // the reset stays: the fields hold turn 0
    EXPECT_FLOAT_EQ(f.icon->TurnAngle(), 0.f);

    f.icon->SetRollAngle(15.f);
    f.editor.SetDefaultTransformations1->trigger();
    for (int field = 3; field < 6; ++field)
        EXPECT_EQ(f.shown(field), "0.000") << field;
    for (int field = 6; field < 9; ++field)
        EXPECT_EQ(f.shown(field), "1.000") << field;
    EXPECT_EQ(f.icon->Scale(), QVector3D(1, 1, 1));

    // The menu's entry and the page's "Help" link open the same page.
    f.editor.HelponEditor1->trigger();
    QTest::mouseClick(f.editor.Label3, Qt::LeftButton);
    EXPECT_EQ(f.opened, QStringList(2, "/opt/halvorn3d/Help/transformationeditor.htm"));
}

TEST(TransformEditor, ATargetFreedMidEditIsLetGoAndFieldChangesReachNoObject)
{
    EditorFixture f;
    f.waitForPick();
    f.editor.ObjectPressed(f.icon);
    f.editor.Fields[0]->setValue(1.0);
    f.icon->Free(); // its icon deleted from the icon menu
    EXPECT_EQ(f.editor.TransformTarget(), nullptr);
    EXPECT_EQ(f.editor.RxLabel1->Caption(), "No Object Selected");
    EXPECT_FALSE(f.editor.RxSpeedButton2->isEnabled());

    // A new icon may take the freed one's memory; an edit must not move it.
    engine::TGLBaseSceneObject* next = f.model.CreateIcon(ShapeSphere, "Next", "/tmp/n", { 2.f, 0.4f, -4.f }, 0.4f);
    f.editor.Fields[0]->setValue(-2.0);
    f.editor.ResetRotations1->trigger();
    f.editor.ObjectDragged(next);
    EXPECT_FLOAT_EQ(next->Position().x(), 2.f);
}

TEST(TransformEditor, DraggingTheTargetOrTheSelectionWithItKeepsTheFieldsOnTheTarget)
{
    EditorFixture f;
    engine::TGLBaseSceneObject* other = f.model.CreateIcon(ShapeCube, "Other", "/tmp/o", { -1.f, 0.25f, -5.f }, 0.5f);
    f.waitForPick();
    f.editor.ObjectPressed(f.icon);
    f.editor.show();
    f.icon->SetPosition(0.5f, 0.4f, -3.f); // moved with the selection while another icon is dragged
    f.editor.ObjectDragged(other);
    EXPECT_EQ(f.shown(0), "0.500");
    // The next edit keeps the target where it is, not where the other icon stands.
    f.editor.Fields[8]->setValue(1.5);
    EXPECT_FLOAT_EQ(f.icon->Position().x(), 0.5f);
    EXPECT_FLOAT_EQ(other->Position().x(), -1.f);
}
