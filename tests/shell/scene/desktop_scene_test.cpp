// The desktop model's icons without a window: the five shapes, their sizes, re-shaping, and a
// desktop of every shape through its file and back.
#include "common/atomic_file.h"
#include "common/byte_text.h"
#include "common/conversions.h"
#include "common/errors.h"
#include "engine/camera.h"
#include "engine/freeform.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "engine/skydome.h"
#include "platform/window_system.h"
#include "shell/model/desktop_folder/desktop_import.h"
#include "shell/model/scene/desktop_file.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/model/scene/icon_shapes.h"
#include "shell/model/scene/icons.h"
#include "shell/model/scene/start_panel.h"
#include "shell/model/tasks/task_cubes.h"

#include "test_support.h"
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRectF>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <string_view>

namespace {

// Gives a test a scene of its own whose files land in a temporary directory. The directory is
// declared before the scene, so it exists when its path is passed on and is removed after the
// scene is gone. Tests that act out several starts of the shell build one fixture per start and
// hand the file from one to the next.
struct SceneFixture {
    QTemporaryDir dir;
    DesktopScene scene { dir.path() + u'/' };
    // The scene starts with This Computer as its one icon record, which is why later tests find it
    // at index 0 of CurrentDesktop().icons and the first icon they create at index 1. It takes no
    // number, so created icons are named from Icon1.
    SceneFixture()
    {
        scene.BuildCameraAndLight();
        scene.BuildStartPanel();
        scene.BuildFloor();
        scene.BuildThisComputer();
    }
    // The directory has no trailing slash of its own, so one is put between. QLatin1String means a
    // name given here should be plain ASCII.
    QString file(const char* name) const { return dir.path() + u'/' + QLatin1String(name); }
};

} // namespace

// Whether a desktop file holds an object, asked of more classes than the answers kept, in turns.
TEST(DesktopScene, OnlyObjectsADesktopFileHoldsAreSavableWhateverTheOrderAsked)
{
    // A bare engine scene is enough here, as IsSavableObject is asked about an object and needs no
    // desktop around it.
    engine::TGLScene scene;
    engine::TGLBaseSceneObject* root = scene.root();
    // The first eight entries alternate between savable and not, so neighbouring questions mostly
    // have different answers, and an answer kept for the wrong class shows at once.
    const std::pair<engine::TGLBaseSceneObject*, bool> objects[] = {
        { root->AddNewChild<engine::TGLCube>(), true },     { root->AddNewChild<engine::TGLCamera>(), false },
        { root->AddNewChild<engine::TGLSphere>(), true },   { root->AddNewChild<engine::TGLDummyCube>(), false },
        { root->AddNewChild<engine::TGLCylinder>(), true }, { root->AddNewChild<engine::TGLLightSource>(), false },
        { root->AddNewChild<engine::TGLCone>(), true },     { root->AddNewChild<engine::TGLSkyDome>(), false },
        { root->AddNewChild<engine::TGLPlane>(), true },    { root->AddNewChild<engine::TGLFreeForm>(), true },
    };
    for (int round = 0; round < 3; ++round)
        for (size_t step = 0; step < std::size(objects); ++step) {
            // Forwards, then by strides of 3 and 7, so the kept answers are replaced in other orders.
            const size_t stride[] = { 1, 3, 7 };
            // With ten objects the strides 1, 3 and 7 share no factor with the count, so each
            // round visits every object once: stride 3 gives 0, 3, 6, 9, 2, 5, 8, 1, 4, 7. Adding
            // two entries would break this, because stride 3 over twelve reaches just four of
            // them.
            const auto& [object, savable] = objects[(step * stride[round]) % std::size(objects)];
            EXPECT_EQ(IsSavableObject(object), savable) << object->ClassName() << " in round " << round;
        }
    EXPECT_FALSE(IsSavableObject(nullptr));
}

// Makes one icon of each shape in the order of IconShapes(), then reads back what CreateIcon set
// on the object and in the records. The checks after the loop address icons by number, so they
// depend on that order: Icon3 has to be the cylinder and Icon5 the model.
TEST(DesktopScene, IconsInEveryShapeWithSizesAndUniqueNames)
{
    SceneFixture f;
    DesktopScene& scene = f.scene;
    // Must be set before the loop, since CreateIcon makes nothing for the model shape when its
    // file can't be read, and the ASSERT_NE would then end the test.
    scene.ModelFile = HV_TEST_FIXTURES "/engine/pyramid.obj";
    QStringList names;
    for (const IconShape& shape : IconShapes()) {
        engine::TGLBaseSceneObject* icon = scene.CreateIcon(shape.code, "Documents", "/home", { 0, 0.5f, -4 }, 0.5f);
        ASSERT_NE(icon, nullptr) << shape.className;
        EXPECT_STREQ(icon->ClassName(), shape.className);
        // The shape code is derived back from the object, so this checks that creating by code and
        // recognising by object agree.
        EXPECT_EQ(IconShapeOf(icon), shape.code);
        EXPECT_EQ(icon->Tag(), TagIcon);
        EXPECT_EQ(icon->Hint(), "/home");
        // The record length is asked by class name and by shape; a reader that used one and a
        // writer that used the other would lose its place in the file if they differed.
        EXPECT_EQ(IconRecordLength(shape.className), shape.RecordLength());
        names << icon->Name();
    }
    EXPECT_EQ(names, QStringList({ "Icon1", "Icon2", "Icon3", "Icon4", "Icon5" }));
    // The path of the model is kept in the records under the icon's name, not read back from the
    // mesh object.
    EXPECT_EQ(scene.Records.GetModel("Icon5"), scene.ModelFile);
    // IconSize is not simply the size given to CreateIcon. Both icons were made with 0.5, yet the
    // cube reports 0.5 and the cylinder 1.0.
    EXPECT_FLOAT_EQ(IconSize(scene.FindObject("Icon2")), 0.5f);
    EXPECT_FLOAT_EQ(IconSize(scene.FindObject("Icon3")), 1.0f); // height + bottom radius
    scene.FindObject("Icon2")->SetScale(2, 2, 2);
    // The scale multiplies the size: 0.5 with a scale of 2 gives 1.0.
    EXPECT_FLOAT_EQ(IconSize(scene.FindObject("Icon2")), 1.0f);
    scene.FindObject("Icon1")->SetScale(0.5f, 0.5f, 0.5f); // below 1 counts as 1
    EXPECT_FLOAT_EQ(IconSize(scene.FindObject("Icon1")), 0.5f);
    // This Computer's size in 32-bit floats, as the desktop file writes it.
    EXPECT_EQ(FloatToStr(double(IconSize(scene.FindObject("ThisComp")))), "0.833333313465118");

    // Shape 4 without a model file, or an unknown shape: nothing is made, nothing is left.
    const int children = scene.SceneRoot()->Count();
    scene.ModelFile = f.file("missing.obj");
    EXPECT_EQ(scene.CreateIcon(ShapeModel, "x", "", {}, 1), nullptr);
    EXPECT_EQ(scene.CreateIcon(9, "x", "", {}, 1), nullptr);
    EXPECT_EQ(scene.SceneRoot()->Count(), children);
    // An empty title gives no texture and no record.
    engine::TGLBaseSceneObject* plain = scene.CreateIcon(ShapeCube, "", "", {}, 1);
    // This holds for a plain cube. An untitled icon still needs a record once it has a colour, a
    // picture or a model to keep, as a later test checks.
    EXPECT_FALSE(scene.Records.Has(plain->Name()));
    EXPECT_FALSE(plain->Material().Texture().Enabled());
}

// The autosave asks the revision instead of formatting the desktop: it must change with every
// change the desktop file shows, and stay with changes of look only (no save after a hover).
TEST(DesktopScene, TheRevisionChangesWithWhatTheDesktopFileHoldsAndNotWithTheLook)
{
    using Change = std::function<void(DesktopScene&)>;
    // Returns what FindObject gives without a null check, so a case may name only objects that the
    // fixture or the loop below has made: Icon1 to Icon3, ThisComp and app_floor.
    const auto icon = [](DesktopScene& s, const char* name) { return s.FindObject(QLatin1String(name)); };
    // The saved flag is the expected answer to two questions at once: whether the formatted
    // desktop file differs after the change, and whether the revision does.
    const struct {
        const char* what;
        Change change;
        bool saved;
    } cases[] = {
        { "icon moved", [&](DesktopScene& s) { icon(s, "Icon2")->SetPosition(1, 0.25f, -2); }, true },
        { "icon resized", [&](DesktopScene& s) { dynamic_cast<engine::TGLCube*>(icon(s, "Icon2"))->SetWidth(0.7f); },
          true },
        { "icon added",
          [](DesktopScene& s) {
              // A new icon has to raise the revision by being in the tree; none of the objects
              // that were there before is touched.
              s.CreateIcon(ShapeSphere, "New", "/new", { 0, 0.25f, -1 }, 0.4f);
          },
          true },
        { "icon freed", [&](DesktopScene& s) { icon(s, "Icon1")->Free(); }, true },
        { "icons reordered", [&](DesktopScene& s) { icon(s, "Icon3")->MoveUp(); }, true },
        { "title", [](DesktopScene& s) { s.Records.SetTitle("Icon1", "Renamed"); }, true },
        { "colour", [&](DesktopScene& s) { s.ChangeIconColour(icon(s, "Icon1"), 0x00FF00); }, true },
        { "target", [&](DesktopScene& s) { icon(s, "Icon1")->SetHint("/elsewhere"); }, true },
        { "camera", [](DesktopScene& s) { s.ScnCamera->SetPosition(1, 2, 3); }, true },
        { "camera target", [](DesktopScene& s) { s.CameraTarget->SetPosition(1, 0, -3); }, true },
        { "This Computer moved", [&](DesktopScene& s) { icon(s, "ThisComp")->SetPosition(2, 0.25f, -1); }, true },
        { "This Computer's colour", [](DesktopScene& s) { s.ThisComputerColour = 0x00FF00; }, true },
        { "selection lit",
          [](DesktopScene& s) {
              // Setting the list alone does not alter an object's look; HighlightSelection applies
              // it to the icons, and that is the step that must leave the revision as it was.
              s.Selection = QStringList { "Icon1", "Icon2" };
              s.HighlightSelection();
          },
          false },
        { "icon hidden", [&](DesktopScene& s) { icon(s, "Icon1")->SetVisible(false); }, false },
        { "floor moved", [&](DesktopScene& s) { icon(s, "app_floor")->SetPosition(0, 0.01f, -4); }, false },
    };
    for (const auto& c : cases) {
        // A new fixture for each case, because the changes free, reorder and recolour icons and
        // the next case counts on three untouched cubes.
        SceneFixture f;
        DesktopScene& scene = f.scene;
        for (int i = 0; i < 3; ++i)
            scene.CreateIcon(ShapeCube, QStringLiteral("Icon %1").arg(i), "/home", { float(i), 0.25f, -3 }, 0.4f);
        // Taken before the desktop is read. The read on the next lines therefore lies between the
        // two revisions, and the look-only cases would fail if reading the desktop raised the
        // revision by itself.
        const uint64_t revision = scene.DesktopRevision();
        const QStringList file = FormatDesktopFile(scene.CurrentDesktop());
        c.change(scene);
        // Checks the table itself against the file's text, so that the revision check below
        // compares with what is really written and not with an assumption.
        EXPECT_EQ(FormatDesktopFile(scene.CurrentDesktop()) != file, c.saved) << c.what;
        EXPECT_EQ(scene.DesktopRevision() != revision, c.saved) << c.what;
    }
}

// The save reads again only the records of icons that changed since its last read: after every
// kind of change, a scene read before the change gives the file a scene never read before gives.
TEST(DesktopScene, ADesktopReadAgainAfterAChangeIsTheOneAFirstReadGives)
{
    using Change = std::function<void(DesktopScene&)>;
    // The icon of that name; in a row of changes where it went, the last icon.
    const auto icon = [](DesktopScene& s, const char* name) {
        // When the name is gone, the loop takes the first child tagged as an icon that is not This
        // Computer; once found is set, later children are passed over. It returns null if no such
        // icon is left.
        engine::TGLBaseSceneObject* found = s.FindObject(QLatin1String(name));
        for (engine::TGLBaseSceneObject* child : s.SceneRoot()->children())
            if (!found && child->Tag() == TagIcon && child->Name() != "ThisComp")
                found = child;
        return found;
    };
    // The cases below depend on the numbers this order gives: Icon1 cube, Icon2 sphere, Icon3
    // cylinder, Icon4 cone, Icon5 model, Icon6 cube. Some cast the found object to its class
    // without a check. Title, target and place come from the shape code, so the two cubes are
    // alike in all three.
    const auto build = [](DesktopScene& s) {
        s.ModelFile = HV_TEST_FIXTURES "/engine/pyramid.obj";
        for (int shape : { ShapeCube, ShapeSphere, ShapeCylinder, ShapeCone, ShapeModel, ShapeCube })
            s.CreateIcon(shape, QStringLiteral("Document %1").arg(shape), QStringLiteral("/home/d%1").arg(shape),
                         { float(shape) - 2.f, 0.25f, -3 }, 0.4f);
    };
    // Each change must be visible in the file's text, which the first loop asserts, and must be
    // repeatable, as it is run on two scenes that have to end up the same. In the second loop the
    // same changes run one after another, so their order matters as well.
    const struct {
        const char* what;
        Change change;
    } cases[] = {
        { "moved", [&](DesktopScene& s) { icon(s, "Icon2")->SetPosition(1, 0.25f, -2); } },
        { "resized", [&](DesktopScene& s) { dynamic_cast<engine::TGLCube*>(icon(s, "Icon1"))->SetWidth(0.7f); } },
        { "scaled", [&](DesktopScene& s) { icon(s, "Icon3")->SetScale(2, 2, 2); } },
        { "sphere slices", [&](DesktopScene& s) { dynamic_cast<engine::TGLSphere*>(icon(s, "Icon2"))->SetSlices(9); } },
        { "target", [&](DesktopScene& s) { icon(s, "Icon4")->SetHint("/elsewhere"); } },
        { "renamed", [&](DesktopScene& s) { icon(s, "Icon3")->SetName("Other"); } },
        { "title", [&](DesktopScene& s) { s.ChangeIconTitle(icon(s, "Icon2"), "Letters", -1, false); } },
        { "title by another case", [](DesktopScene& s) { s.Records.SetTitle("icon4", "Lower"); } },
        { "every title's length", [&](DesktopScene& s) { s.ChangeIconTitle(icon(s, "Icon1"), "Short", 3, true); } },
        { "colour", [&](DesktopScene& s) { s.ChangeIconColour(icon(s, "Icon5"), 0x00FF00); } },
        { "picture", [&](DesktopScene& s) { s.ChangeIconPicture(icon(s, "Icon6"), "/pictures/p.bmp"); } },
        { "model", [](DesktopScene& s) { s.Records.SetModel("Icon5", "/models/other.obj"); } },
        { "many titles",
          [](DesktopScene& s) {
              // These twelve records belong to no icon and merely lengthen the list. The title set
              // on Icon3 afterwards is what makes the file differ.
              for (int i = 0; i < 12; ++i)
                  s.Records.Append({ QStringLiteral("Nobody%1").arg(i), "x", "", 0, "", -1 });
              s.Records.SetTitle("Icon3", "Third");
          } },
        { "more titles than are kept",
          [](DesktopScene& s) {
              // Runs through Icon1 to Icon6 over and over, so the last titles decide: i = 4999
              // gives 4999 % 6 + 1 = 2, and Icon2 ends as T4999, while Icon3 ends as T4994. A
              // scene that replays too few of the changes would keep an older title.
              for (int i = 0; i < 5000; ++i)
                  s.Records.SetTitle(QStringLiteral("Icon%1").arg(i % 6 + 1), QStringLiteral("T%1").arg(i));
          } },
        { "records purged", [](DesktopScene& s) { s.Records.PurgeTitleRecords(); } },
        { "added",
          [](DesktopScene& s) {
              s.CreateIcon(ShapeSphere, "New", "/new", { 0, 0.25f, -1 }, 0.4f);
          } },
        { "deleted", [&](DesktopScene& s) { s.DeleteIcon(icon(s, "Icon3")); } },
        { "last freed", [&](DesktopScene& s) { icon(s, "Icon6")->Free(); } },
        { "deleted, another moved, the deletion undone",
          [&](DesktopScene& s) {
              // The move happens between the deletion and the undo, so the next read meets an icon
              // that was gone and came back together with another that changed meanwhile.
              s.DeleteIcon(icon(s, "Icon2"));
              icon(s, "Icon1")->SetPosition(0, 0.25f, -5);
              s.Undo();
          } },
        { "reordered", [&](DesktopScene& s) { icon(s, "Icon4")->MoveUp(); } },
        { "re-shaped", [&](DesktopScene& s) { s.ChangeIconShape(ShapeSphere, icon(s, "Icon1")); } },
        { "arranged", [](DesktopScene& s) { s.ArrangeIcons(); } },
        { "all deleted", [](DesktopScene& s) { s.DeleteAllIcons(); } },
        { "another desktop applied",
          [](DesktopScene& s) {
              // Edits a copy of the scene's own desktop and applies it. With This Computer at
              // index 0, index 2 is the second icon built and index 4 the fourth, so at least five
              // records must be there.
              DesktopFile other = s.CurrentDesktop();
              other.icons[2].title = "Read";
              other.icons.removeAt(4);
              s.ApplyDesktop(other);
          } },
    };
    // Each change alone, read before and after.
    for (const auto& c : cases) {
        // Both scenes are built and changed alike. They differ in one thing: read has had its
        // desktop read before the change, unread has not.
        SceneFixture read, unread;
        build(read.scene);
        build(unread.scene);
        // This read is what fills the records the scene keeps, so it must come before the change;
        // without it both scenes would do a first read and the comparison would prove nothing.
        const QStringList before = FormatDesktopFile(read.scene.CurrentDesktop());
        c.change(read.scene);
        c.change(unread.scene);
        const QStringList after = FormatDesktopFile(read.scene.CurrentDesktop());
        // Guards the check below it: a change without effect would leave equal texts and pass,
        // even if the scene had ignored it.
        EXPECT_NE(after, before) << c.what;
        EXPECT_EQ(after, FormatDesktopFile(unread.scene.CurrentDesktop())) << c.what;
    }
    // Every change in a row, read after each.
    SceneFixture read, unread;
    // Starts again from fresh scenes, so the row of changes carries nothing over from the single
    // ones.
    build(read.scene);
    build(unread.scene);
    for (const auto& c : cases) {
        c.change(read.scene);
        c.change(unread.scene);
        // The result is dropped on purpose. The read brings the kept records up to date, so that
        // the next change meets records made after the previous one.
        read.scene.CurrentDesktop();
        // The case after this one indexes the third and fifth record, and a desktop without icons
        // has too few. Both scenes are rebuilt alike, so they stay comparable.
        if (std::string_view(c.what) == "all deleted")
            build(read.scene), build(unread.scene);
    }
    // One comparison at the end covers the whole row. It does not tell which change went wrong;
    // the loop over single changes does that by name.
    EXPECT_EQ(FormatDesktopFile(read.scene.CurrentDesktop()), FormatDesktopFile(unread.scene.CurrentDesktop()));
}

// Re-shaping makes a new object under a new name and drops the old one. What belongs to the icon
// has to move to the new name in the records, and what points to the old object has to be let go.
TEST(DesktopScene, ChangingTheShapeKeepsTitleTargetAndPlaceAndForgetsTheOldIcon)
{
    SceneFixture f;
    DesktopScene& scene = f.scene;
    // A blue icon with a picture, made before another colour and picture were chosen for the next.
    scene.Titles.colour = QColorToColor(Qt::blue);
    // No picture of this name is made; the test follows the name through the records, not the
    // image.
    scene.Titles.picture = f.dir.filePath("notes.bmp");
    engine::TGLBaseSceneObject* cube = scene.CreateIcon(ShapeCube, "Notes", "/tmp/notes.txt", { 1, 0.25f, -3 }, 0.5f);
    // The style for the next icon now differs from the one the cube was made with. A re-shape that
    // took the current style in place of the icon's record would turn the sphere yellow and lose
    // its picture.
    scene.Titles.colour = QColorToColor(Qt::yellow);
    scene.Titles.picture.clear();
    // Hover, menu and selection all refer to the icon that is about to go. The first two are plain
    // pointers and would dangle if the re-shape left them set.
    scene.HoverObject = scene.MenuObject = cube;
    scene.Selection << cube->Name();
    ASSERT_TRUE(scene.ChangeIconShape(ShapeSphere, cube));
    // The replacement takes the next number and does not inherit Icon1, so code that holds an
    // icon's name across a re-shape has to look it up anew.
    engine::TGLBaseSceneObject* sphere = scene.FindObject("Icon2");
    ASSERT_NE(sphere, nullptr);
    EXPECT_STREQ(sphere->ClassName(), "TGLSphere");
    EXPECT_EQ(scene.Records.GetTitle(sphere->Name()), "Notes");
    EXPECT_EQ(scene.Records.GetMaxTitle(sphere->Name()), 5);
    EXPECT_EQ(scene.Records.GetColour(sphere->Name()), QColorToColor(Qt::blue));
    EXPECT_EQ(scene.Records.GetPicture(sphere->Name()), f.dir.filePath("notes.bmp"));
    EXPECT_EQ(scene.Titles.colour, QColorToColor(Qt::yellow)) << "the colour for the next icon stays";
    EXPECT_EQ(sphere->Hint(), "/tmp/notes.txt");
    EXPECT_EQ(sphere->Position(), QVector3D(1, 0.25f, -3));
    EXPECT_EQ(scene.FindObject("Icon1"), nullptr);
    EXPECT_EQ(scene.HoverObject, nullptr);
    EXPECT_EQ(scene.MenuObject, nullptr);
    EXPECT_TRUE(scene.Selection.isEmpty());
    EXPECT_FALSE(scene.Titles.cut);

    // To a model without a model file: the icon stays as it is instead of vanishing.
    scene.ModelFile.clear();
    // The same pointer must still be found under the same name, so the refusal has to come before
    // anything of the old icon is taken apart.
    EXPECT_FALSE(scene.ChangeIconShape(ShapeModel, sphere));
    EXPECT_EQ(scene.FindObject(sphere->Name()), sphere);
}

// Compares icon records, not files, after one load, then saves the loaded scene and parses that
// text directly. The first half covers reading into the scene, the second writing from a scene
// that was itself read.
TEST(DesktopScene, ADesktopOfEveryShapeComesBackFromItsFileAsItWas)
{
    SceneFixture f;
    f.scene.ModelFile = HV_TEST_FIXTURES "/engine/pyramid.obj";
    float x = -3.f;
    for (const IconShape& shape : IconShapes()) {
        // Gives each shape its own colour, so records that swapped colours would be noticed. The
        // factor keeps every channel within a byte: code 4 gives 0x112233 * 5 = 0x55AAFF.
        f.scene.Titles.colour = 0x112233 * (shape.code + 1);
        engine::TGLBaseSceneObject* icon = f.scene.CreateIcon(shape.code, QStringLiteral("Title %1").arg(shape.code),
                                                              "/tmp/t", { x, 0.5f, -4 }, 0.4f);
        ASSERT_NE(icon, nullptr);
        x += 1.f;
    }
    // Values the shapes' own lines carry beyond the one size number.
    dynamic_cast<engine::TGLSphere*>(f.scene.FindObject("Icon1"))->SetTopAngle(45);
    // The top radius is a value of its own in the cylinder's record; a reader that rebuilt the
    // shape from the one size would lose it.
    dynamic_cast<engine::TGLCylinder*>(f.scene.FindObject("Icon3"))->SetTopRadius(0.125f);
    dynamic_cast<engine::TGLCone*>(f.scene.FindObject("Icon4"))->SetSlices(11);
    const QString fileName = f.file("ld");
    f.scene.SaveDesktopFile(fileName);
    // Taken from the scene after the extra values were set, so it holds the changed angle, radius
    // and slices that must come back.
    const DesktopFile saved = f.scene.CurrentDesktop();

    SceneFixture g;
    g.scene.LoadDesktopFile(fileName);
    EXPECT_EQ(g.scene.CurrentDesktop().icons, saved.icons);
    g.scene.SaveDesktopFile(g.file("ld"));
    // Parsed without a scene, so nothing that applying a desktop might adjust can hide a
    // difference in the written text.
    EXPECT_EQ(ParseDesktopFile(*ReadTextLines(g.file("ld")), "ld").icons, saved.icons);
    EXPECT_FALSE(g.scene.Titles.cut);
}

// With an empty title there is no text to carry the other values, so this checks that colour,
// picture, length and model are written and read for their own sake, and survive a second save by
// a scene that got them from a file.
TEST(DesktopScene, AnUntitledIconKeepsItsColourPictureLengthAndModelThroughItsFile)
{
    SceneFixture f;
    f.scene.ModelFile = HV_TEST_FIXTURES "/engine/pyramid.obj";
    engine::TGLBaseSceneObject* cube = f.scene.CreateIcon(ShapeCube, "", "/tmp/a", { 1, 0.5f, -3 }, 0.4f);
    f.scene.ChangeIconColour(cube, 0x00FF00);
    f.scene.ChangeIconPicture(cube, "/tmp/picture.bmp");
    // The length is set on the record directly, as there is no title whose rendering could be cut
    // by it.
    f.scene.Records.SetMaxTitle(cube->Name(), 9);
    ASSERT_NE(f.scene.CreateIcon(ShapeModel, "", "/tmp/b", { 2, 0.5f, -3 }, 0.4f), nullptr);
    const QList<DesktopIconRecord> icons = f.scene.CurrentDesktop().icons;
    // This Computer plus the two icons created here; the indices 1 and 2 used below depend on it.
    ASSERT_EQ(icons.size(), 3);
    EXPECT_EQ(icons[1].colour, 0x00FF00);
    EXPECT_EQ(icons[2].model, f.scene.ModelFile);

    // Two starts: each reads what the one before wrote.
    f.scene.SaveDesktopFile(f.file("ld"));
    SceneFixture g;
    g.scene.LoadDesktopFile(f.file("ld"));
    g.scene.SaveDesktopFile(g.file("ld"));
    SceneFixture h;
    h.scene.LoadDesktopFile(g.file("ld"));
    const QList<DesktopIconRecord> back = h.scene.CurrentDesktop().icons;
    // Compares the whole records of the third scene with those of the first, so a value lost in
    // either of the two loads or the save between them shows.
    EXPECT_EQ(back, icons);
    ASSERT_EQ(back.size(), 3);
    EXPECT_EQ(back[1].picture, "/tmp/picture.bmp");
    EXPECT_EQ(back[1].maxTitle, 9);
}

// A damaged file may hold This Computer twice: what one start writes, the next reads and writes
// again the same (the position the file gives goes to the one a save reads it from).
TEST(DesktopScene, ADesktopWithThisComputerTwiceIsWrittenAsItWasRead)
{
    SceneFixture f;
    f.scene.BuildThisComputer(); // the fixture has made one
    DesktopFile desktop = f.scene.CurrentDesktop();
    // Confirms that the second This Computer really made it into the records; with one alone the
    // rest of the test would pass without testing anything.
    ASSERT_EQ(desktop.icons.size(), 2);
    // The position is a field of the desktop apart from the list of icons, so on loading it has to
    // be given to one of the two objects.
    desktop.thisComputerPosition.setZ(-7.600000694824f);
    WriteTextLines(f.file("ld"), FormatDesktopFile(desktop));
    SceneFixture g;
    g.scene.LoadDesktopFile(f.file("ld"));
    g.scene.SaveDesktopFile(g.file("ld"));
    SceneFixture h;
    h.scene.LoadDesktopFile(g.file("ld"));
    h.scene.SaveDesktopFile(h.file("ld"));
    // Compares the second and third file, not the first. What must hold is that a file written by
    // one start is written again unchanged by the next.
    EXPECT_EQ(ReadTextLines(g.file("ld")), ReadTextLines(h.file("ld")));
}

// ScopedTitleCut sets the flag and length for the time of a scope. The exception leaves that scope
// halfway, so the flag can come back only through the destructor during unwinding.
TEST(DesktopScene, TheCutFlagComesBackWhenATitleFailsHalfway)
{
    TitleStyle style;
    try {
        ScopedTitleCut cut(style, true, 7);
        EXPECT_TRUE(style.cut);
        EXPECT_EQ(style.maxLength, 7);
        throw FileFormatError("failed");
    } catch (const Error&) {
    }
    EXPECT_FALSE(style.cut);
    EXPECT_EQ(style.maxLength, 7); // the length stays, as every rendering sets its own
}

// Projects all eight corners of the panel and its button through the scene's camera and requires
// each inside the view, for two panel heights on every listed screen.
TEST(DesktopScene, TheStartPanelsBothEndsAndFrontFaceStayInViewOnEveryScreenShape)
{
    // Screens of 4:3, 5:4, 16:9, 16:10, 21:9 and wider, less the title strip and the bottom bar.
    const QSize screens[] = { { 1024, 768 }, { 1280, 1024 }, { 1920, 1080 }, { 1920, 1200 },
                              { 1006, 681 }, { 2560, 1080 }, { 3440, 1440 }, { 2560, 1024 } };
    SceneFixture f;
    auto* panel = dynamic_cast<engine::TGLCube*>(f.scene.FindObject("SPanel"));
    auto* button = dynamic_cast<engine::TGLCube*>(f.scene.FindObject("SButton"));
    ASSERT_TRUE(panel && button);
    for (const float height : { 0.1f, 0.8f }) { // lowered and raised
        panel->SetHeight(height);
        // The position is the middle of the cube, so half the height keeps its underside at 0: a
        // height of 0.8 puts the middle at 0.4. Without this the raised panel would also grow
        // downwards.
        panel->SetPosition(panel->Position().x(), height / 2, panel->Position().z());
        button->SetHeight(height);
        for (const QSize screen : screens) {
            // The 40 pixels are what the title strip and bottom bar take together: a screen of
            // 1024x768 leaves a view of 1024x728.
            const QSize view(screen.width(), screen.height() - 40);
            for (engine::TGLCube* cube : { button, panel })
                for (int corner = 0; corner < 8; ++corner) {
                    // The three bits of the corner number choose the side along x, y and z. Corner
                    // 5 is binary 101: right, bottom and the positive z side.
                    const QVector3D local((corner & 1 ? 0.5f : -0.5f) * cube->Width(),
                                          (corner & 2 ? 0.5f : -0.5f) * cube->Height(),
                                          (corner & 4 ? 0.5f : -0.5f) * cube->Depth());
                    // The absolute matrix includes the parents' placement, so the corner is right
                    // even for an object that hangs under another.
                    const QVector3D world = cube->AbsoluteMatrix().map(local);
                    // The result is empty when a point has no place on the screen, so it is
                    // asserted before it is used.
                    const std::optional<QPointF> at = f.scene.ScnCamera->WorldToScreen(view, world);
                    ASSERT_TRUE(at.has_value());
                    EXPECT_GE(at->x(), 0.) << cube->Name().toStdString() << " corner " << corner << " on "
                                           << screen.width() << "x" << screen.height() << " height " << height;
                    // The right and bottom limits are exclusive, as pixels are counted from 0: in
                    // a view 1024 wide the last one is 1023.
                    EXPECT_LT(at->x(), view.width()) << cube->Name().toStdString() << " corner " << corner << " on "
                                                     << screen.width() << "x" << screen.height();
                    // The front face too: on a wide screen it ran off the bottom edge.
                    EXPECT_GE(at->y(), 0.) << cube->Name().toStdString() << " corner " << corner << " on "
                                           << screen.width() << "x" << screen.height();
                    EXPECT_LT(at->y(), view.height()) << cube->Name().toStdString() << " corner " << corner << " on "
                                                      << screen.width() << "x" << screen.height();
                }
        }
    }
}

// The model fits the view again after every change of the floor, so no caller can forget it;
// the floor's width lays the panel out by the rule it was built by.
TEST(DesktopScene, EveryFloorChangeKeepsTheStartPanelInView)
{
    SceneFixture f;
    const QSize view(1024, 728);
    // Answers with a bool because GoogleTest's ASSERT macros return from a void function and can't
    // be used in a lambda that returns a value. A missing cube or a corner without a screen
    // position counts as out of view. QRectF::contains accepts points on the edge.
    const auto inView = [&] {
        for (const char* name : { "SPanel", "SButton" }) {
            const auto* cube = dynamic_cast<const engine::TGLCube*>(f.scene.FindObject(QLatin1String(name)));
            if (!cube)
                return false;
            for (int corner = 0; corner < 8; ++corner) {
                const QVector3D local((corner & 1 ? 0.5f : -0.5f) * cube->Width(),
                                      (corner & 2 ? 0.5f : -0.5f) * cube->Height(),
                                      (corner & 4 ? 0.5f : -0.5f) * cube->Depth());
                const std::optional<QPointF> at = f.scene.ScnCamera->WorldToScreen(view,
                                                                                   cube->AbsoluteMatrix().map(local));
                if (!at || !QRectF(QPointF(0, 0), QSizeF(view)).contains(*at))
                    return false;
            }
        }
        return true;
    };
    const auto* panel = dynamic_cast<const engine::TGLCube*>(f.scene.FindObject("SPanel"));
    const auto* button = dynamic_cast<const engine::TGLCube*>(f.scene.FindObject("SButton"));
    ASSERT_TRUE(panel && button);
    // Remembers the layout before any change. The loop below alters the same two cubes, so reading
    // them later would give the new values.
    const StartPanelLayout built { panel->Position().x(), panel->Width(), button->Position().x(), button->Width() };

    // The last width has to be the one the panel was built on, because the exact comparisons after
    // the loop expect the original layout to be back.
    const float widths[] = { 25.f, 12.f, 7.f };
    for (const float width : widths) {
        SCOPED_TRACE(width);
        // The view is checked straight after each floor call, with no call to fit the camera
        // between, so the fitting has to happen inside SetFloorWidth and SetFloorHeight.
        SetFloorWidth(f.scene, width);
        EXPECT_TRUE(inView());
        SetFloorHeight(f.scene, 12.f);
        EXPECT_TRUE(inView());
        SetFloorHeight(f.scene, 8.8f);
        EXPECT_TRUE(inView());
        EXPECT_FLOAT_EQ(f.scene.PanelWidth, width);
    }
    // Back on the floor it was built on, the panel is laid out as it was built, to the bit.
    EXPECT_EQ(panel->Position().x(), built.panelX);
    EXPECT_EQ(panel->Width(), built.panelWidth);
    EXPECT_EQ(button->Position().x(), built.buttonX);
    EXPECT_EQ(button->Width(), built.buttonWidth);
}

// The desktop file and the title records hold one value per line, so a line break inside a value
// would shift all lines after it. Titles and picture names get a space in its place, while a
// target with a break is refused, as a changed path would name another file.
TEST(DesktopScene, LineBreaksNeverBreakTheDesktopFile)
{
    SceneFixture f;
    // An imported folder: a file whose name holds a line break, a desktop entry whose name does.
    QTemporaryDir desktop;
    for (const char* name : { "new\nline.txt", "plain.txt" }) {
        QFile file(desktop.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The C++ string holds a backslash and an n, which is how a desktop entry escapes a line break
    // in its name. The break appears when the entry is read, not in the file.
    WriteTextLines(desktop.filePath("two.desktop"),
                   { "[Desktop Entry]", "Type=Application", "Name=Two\\nLines", "Exec=true" });
    // Just the file with the break in its own name is refused, since its path would be the target.
    // The desktop entry's path is sound and its break is in the title. The refused path is
    // reported with a space, so the message stays on one line.
    const QStringList refused = ImportDesktopFolder(f.scene, desktop.path(), 0xFFFF00);
    EXPECT_EQ(refused, QStringList({ desktop.path() + "/new line.txt" }));

    // A title typed with a line break, and a picture name with one, stay one line each.
    engine::TGLBaseSceneObject* typed = f.scene.CreateIcon(ShapeCube, "First\r\nSecond", "/tmp/t", {}, 0.4f);
    ASSERT_NE(typed, nullptr);
    // Goes to the records directly, past the scene's own way of setting a picture, so the cleaning
    // must hold at this level too.
    f.scene.Records.SetPicture(typed->Name(), "/tmp/a\nb.bmp");
    EXPECT_EQ(f.scene.CreateIcon(ShapeCube, "x", "/tmp/a\nb", {}, 0.4f), nullptr);

    f.scene.SaveDesktopFile(f.file("ld"));
    f.scene.SaveTitleRecords();
    SceneFixture g;
    g.scene.LoadDesktopFile(f.file("ld"));
    QStringList titles;
    for (const DesktopIconRecord& icon : g.scene.CurrentDesktop().icons)
        titles << icon.title;
    EXPECT_TRUE(titles.contains("Two Lines")) << titles.join('|').toStdString();
    // Carriage return and line feed are replaced one by one, hence two spaces between the words.
    EXPECT_TRUE(titles.contains("First  Second")) << titles.join('|').toStdString();
    EXPECT_TRUE(titles.contains("plain.txt"));
    ObjectRecords records;
    records.LoadFromFile(f.file("stcEng.dll"));
    // Each record has a fixed number of lines. A value that spilled onto a second line would leave
    // a remainder here and make every later record start in the wrong place.
    EXPECT_EQ(records.Lines().size() % TitleRecordLines, 0);
    EXPECT_EQ(records.GetPicture(typed->Name()), "/tmp/a b.bmp");
}

// On Linux a file name is a row of bytes and need not be valid UTF-8. The name has to pass through
// QString, the desktop file, a load and the opening program without a byte being replaced, or the
// file would no longer be found.
TEST(DesktopScene, ATargetAndAPictureThatAreNotUtf8KeepTheirBytesThroughSaveLoadAndOpen)
{
    // Real files whose names are Latin-1 bytes: a document and a title picture.
    QTemporaryDir files;
    // The byte e9 followed by a plain character is not valid UTF-8. A hex escape swallows all hex
    // digits that follow it, so the next character must not be one; the dot here and the s in the
    // name below are fine.
    const QByteArray documentName = QFile::encodeName(files.path()) + "/caf\xe9.txt";
    const QByteArray pictureName = QFile::encodeName(files.path()) + "/r\xe9sum\xe9.png";
    const FileNamedByBytes document(documentName, "the document");
    ASSERT_TRUE(document.written());
    // The unusual size of 24 by 12 serves as a mark: a title rendered at exactly this size shows
    // that the picture was found and read.
    QImage picture(24, 12, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    picture.save(&png, "PNG");
    const FileNamedByBytes pictureFile(pictureName, png.data());
    ASSERT_TRUE(pictureFile.written());

    SceneFixture f;
    engine::TGLBaseSceneObject* icon = f.scene.CreateIcon(ShapeCube, "Caf\u00e9", TextFromBytes(documentName),
                                                          { 0, 0.2f, -4 }, 0.4f);
    ASSERT_NE(icon, nullptr);
    f.scene.ChangeIconPicture(icon, TextFromBytes(pictureName));
    f.scene.SaveDesktopFile(f.file("ld"));
    const QByteArray saved = bytesOf(f.file("ld"));
    // Looks for the bytes between two line ends, so the name must stand alone on its line and not
    // merely occur somewhere.
    EXPECT_TRUE(saved.contains("\r\n" + documentName + "\r\n")) << "the target's bytes are not in the file";
    EXPECT_TRUE(saved.contains("\r\n" + pictureName + "\r\n")) << "the picture's bytes are not in the file";

    SceneFixture g;
    g.scene.LoadDesktopFile(f.file("ld"));
    engine::TGLBaseSceneObject* loaded = nullptr;
    // One icon was made besides This Computer, so the last match is the one sought. It is found by
    // its tag, without relying on the name given on loading.
    for (engine::TGLBaseSceneObject* child : g.scene.SceneRoot()->children())
        if (child->Tag() == TagIcon && child->Name() != "ThisComp")
            loaded = child;
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(FileNameBytes(loaded->Hint()), documentName);
    // Opens the file through the path derived from the loaded target, which proves that the name
    // still leads to the real file on disk.
    EXPECT_EQ(ReadRegularFile(TargetPath(loaded->Hint())), QByteArray("the document"));
    // The picture is found by its name: the title bitmap takes its size.
    EXPECT_EQ(RenderTitleImage("x", g.scene.Titles, g.scene.Records.GetPicture(loaded->Name())).size(), QSize(24, 12));
    g.scene.SaveDesktopFile(g.file("ld"));
    // Byte for byte the same as the first file, so repeated starts do not alter the names little
    // by little.
    EXPECT_EQ(bytesOf(g.file("ld")), saved);

    // Opening it hands the opener the very name (a stand-in opener writes down what it got).
    QTemporaryDir scratch;
    const QString dump = scratch.filePath("arguments");
    const QByteArray oldPath = qgetenv("PATH");
    // The fixture's directory goes in front of the old search path, so its opener is found before
    // any that is installed.
    qputenv("PATH", QFile::encodeName(HV_TEST_FIXTURES "/platform/opener") + ":" + oldPath);
    qputenv("HV_ARGDUMP_FILE", QFile::encodeName(dump));
    const bool started = platform::openWithAssociatedProgram(TargetPath(loaded->Hint()));
    // The old path is put back before the result is asserted, as a failing ASSERT returns at once
    // and would leave the changed path to the tests that follow.
    qputenv("PATH", oldPath);
    ASSERT_TRUE(started);
    // The opener runs as a process of its own, so its file may appear after the call has returned;
    // the wait ends as soon as it does, or after five seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(dump); }, 5000));
    // Comparing the whole content also shows that the opener got one argument: a name split in two
    // or an added option would not match.
    EXPECT_EQ(bytesOf(dump), documentName + "\n");
}

// Forty icons start at one and the same spot, so whatever separates them in the end is the work of
// ArrangeIcons.
TEST(DesktopScene, SortingIconsOfMixedSizesAndShapesNeverOverlapsThem)
{
    SceneFixture f;
    DesktopScene& scene = f.scene;
    // Enough for several rows on the floor, in sizes and shapes that differ from one to the next.
    const struct {
        int shape;
        float size;
    } kinds[] = { { ShapeCube, 0.6f },     { ShapeCube, 0.4f }, { ShapeSphere, 0.4f }, { ShapeCone, 0.5f },
                  { ShapeCylinder, 0.3f }, { ShapeCube, 1.5f }, { ShapeSphere, 0.1f } };
    std::vector<engine::TGLBaseSceneObject*> icons;
    for (int i = 0; i < 40; ++i) {
        // The seven kinds repeat in turn, so the large cube of 1.5 stands next to the small sphere
        // of 0.1 and a spacing fit for equal sizes would let them overlap.
        const auto& kind = kinds[i % std::size(kinds)];
        icons.push_back(
            scene.CreateIcon(kind.shape, QStringLiteral("Icon %1").arg(i), "/tmp", { 0, 0.25f, -4 }, kind.size));
        ASSERT_NE(icons.back(), nullptr);
    }
    scene.ArrangeIcons();
    // The floor's cover of each, from the corners of its drawn box.
    const auto cover = [](const engine::TGLBaseSceneObject* icon) {
        // All eight corners are mapped and boxed again, since a rotated box has its extremes at
        // corners other than its old minimum and maximum. x and z span the floor, so the height is
        // left out.
        const engine::TGLAabb local = icon->LocalExtent();
        engine::TGLAabb box;
        for (int corner = 0; corner < 8; ++corner)
            box.add(icon->LocalMatrix().map(local.corner(corner)));
        return QRectF(QPointF(box.min.x(), box.min.z()), QPointF(box.max.x(), box.max.z()));
    };
    int rows = 0;
    for (size_t i = 0; i < icons.size(); ++i) {
        // Counts the changes of z between icons that follow each other in order of creation, so a
        // count above 1 needs at least two such changes.
        if (i > 0 && icons[i]->Position().z() != icons[i - 1]->Position().z())
            ++rows;
        // Starts behind i, so each pair is compared once: 40 * 39 / 2 = 780 pairs. Rectangles that
        // merely touch do not count as intersecting in Qt.
        for (size_t j = i + 1; j < icons.size(); ++j)
            EXPECT_FALSE(cover(icons[i]).intersects(cover(icons[j])))
                << icons[i]->Name().toStdString() << " and " << icons[j]->Name().toStdString();
    }
    EXPECT_GT(rows, 1);
}

TEST(DesktopScene, AnIconReadWithASizeOutOfBoundsIsBroughtWithinThemAndSaid)
{
    // Sizes no edit could give: a file from an older version, or edited by hand.
    SceneFixture f;
    auto* ball = static_cast<engine::TGLSphere*>(
        f.scene.CreateIcon(ShapeSphere, "Ball", "/tmp/b", { 1, 0.2f, -4 }, 0.4f));
    auto* box = static_cast<engine::TGLCube*>(f.scene.CreateIcon(ShapeCube, "Box", "/tmp/c", { 2, 0.2f, -4 }, 0.4f));
    auto* fine = static_cast<engine::TGLCube*>(f.scene.CreateIcon(ShapeCube, "Fine", "/tmp/d", { 3, 0.2f, -4 }, 0.4f));
    // The setter takes the value as it is and the save writes it, which is how a file with
    // impossible sizes is produced here; the bounds are applied on loading.
    ball->SetRadius(1e30f);
    box->SetWidth(0.f);
    f.scene.SaveDesktopFile(f.file("ld"));

    SceneFixture g;
    QStringList log;
    // Has to be set before the load, as the lines are handed out while the file is read.
    g.scene.OnLogLine = [&](const QString& line) { log << line; };
    g.scene.LoadDesktopFile(f.file("ld"));
    const auto* readBall = dynamic_cast<const engine::TGLSphere*>(g.scene.FindObject(ball->Name()));
    const auto* readBox = dynamic_cast<const engine::TGLCube*>(g.scene.FindObject(box->Name()));
    const auto* readFine = dynamic_cast<const engine::TGLCube*>(g.scene.FindObject(fine->Name()));
    ASSERT_TRUE(readBall && readBox && readFine);
    // The radius is brought down to the upper bound of 20 and the box's width up to the lower
    // bound of 0.05. The box's height was within the bounds and keeps its 0.4.
    EXPECT_FLOAT_EQ(readBall->Radius(), 20.f);
    EXPECT_FLOAT_EQ(readBox->Width(), 0.05f);
    EXPECT_FLOAT_EQ(readBox->Height(), 0.4f);
    EXPECT_FLOAT_EQ(readFine->Width(), 0.4f);
    // One line for each icon that was changed and none for the sound one, in the order the icons
    // have in the file.
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].startsWith(f.file("ld") + ", line ")) << log[0].toStdString();
    const QString said = QStringLiteral(" had a value out of its bounds (a size, a count of slices or an angle); it "
                                        "was brought within them");
    EXPECT_TRUE(log[0].endsWith(": the icon \"Ball\"" + said)) << log[0].toStdString();
    EXPECT_TRUE(log[1].endsWith(": the icon \"Box\"" + said)) << log[1].toStdString();
}

// FindObject keeps what it found; a rename, a new object, a move in the tree and a free must
// still give what a walk of the tree gives: the first object of the name, letter case ignored.
TEST(DesktopScene, FindObjectFindsAsAWalkOfTheTreeDoesAfterEveryChange)
{
    SceneFixture f;
    DesktopScene& scene = f.scene;
    engine::TGLBaseSceneObject* panel = scene.FindObject("SPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(scene.FindObject("SPanel"), panel);
    // Asked before the name exists. If the miss were remembered without being dropped on a rename,
    // the next search for it would wrongly fail too.
    EXPECT_EQ(scene.FindObject("Later"), nullptr);
    engine::TGLBaseSceneObject* later = scene.CreateIcon(ShapeCube, "Doc", "/tmp/d", { 0, 0.2f, -4 }, 0.4f);
    later->SetName("Later");
    EXPECT_EQ(scene.FindObject("Later"), later);
    EXPECT_EQ(scene.FindObject("SPanel"), panel); // kept
    panel->SetName("Renamed");
    // The old name must be forgotten although the object it led to is still alive, so a kept
    // answer has to be checked against the object's present name.
    EXPECT_EQ(scene.FindObject("SPanel"), nullptr);
    EXPECT_EQ(scene.FindObject("renamed"), panel);
    later->SetName("RENAMED"); // after the panel in the tree
    EXPECT_EQ(scene.FindObject("renamed"), panel);
    // An exact match in letter case does not win over an earlier object: the later icon is spelled
    // just like this, yet the panel comes first in the tree.
    EXPECT_EQ(scene.FindObject("RENAMED"), panel);
    later->SetIndex(0);
    // Neither name has changed, just the order, so a kept answer must also give way when an object
    // moves within the tree.
    EXPECT_EQ(scene.FindObject("renamed"), later);
    delete later;
    // The kept answer was the object just deleted. Returning it would hand out a dangling pointer;
    // the search has to fall back to the next object of that name.
    EXPECT_EQ(scene.FindObject("renamed"), panel);
    EXPECT_EQ(scene.FindObject("Later"), nullptr);
}

// Titles made again from unchanged records in an unchanged style come out the same, so a refresh
// right after the load makes none; a new style, a changed record or a new icon makes them all.
TEST(DesktopScene, RefreshingTitlesMakesThemAgainOnlyWhenTheyWouldDiffer)
{
    SceneFixture f;
    f.scene.CreateIcon(ShapeCube, "Documents", "/tmp/a", { 1, 0.2f, -4 }, 0.4f);
    f.scene.CreateIcon(ShapeSphere, "Music", "/tmp/b", { 2, 0.2f, -4 }, 0.4f);
    f.scene.SaveDesktopFile(f.file("ld"));
    SceneFixture g;
    g.scene.LoadDesktopFile(f.file("ld"));
    engine::TGLBaseSceneObject* icon = nullptr;
    for (engine::TGLBaseSceneObject* child : g.scene.SceneRoot()->children())
        if (child->Tag() == TagIcon && g.scene.Records.GetTitle(child->Name()) == "Documents")
            icon = child;
    ASSERT_NE(icon, nullptr);
    // A reference to the icon's own texture, so the revisions and widths read below are the
    // current ones after each refresh.
    const engine::TGLTexture& texture = icon->Material().Texture();
    // Counts the lines of the records, to notice a refresh that adds a record where it should
    // reuse the one there.
    const auto lines = [&] { return g.scene.Records.Lines().size(); };
    const qsizetype loaded = lines();
    const uint64_t made = texture.Revision();
    g.scene.RefreshIconTitles();
    EXPECT_EQ(lines(), loaded);
    // The texture's revision stands in for the work done: had the title been rendered and set
    // again, it would have moved on even with equal pixels.
    EXPECT_EQ(texture.Revision(), made);

    g.scene.Titles.quality = 2; // wider letters
    g.scene.RefreshIconTitles();
    // Four letters at 63 / 2 pixels each: 4 * 63 / 2 = 126.
    EXPECT_EQ(texture.Image().width(), 4 * 63 / 2); // "Documents" cut to 5 - 1 letters
    const uint64_t restyled = texture.Revision();
    EXPECT_GT(restyled, made);
    g.scene.RefreshIconTitles();
    EXPECT_EQ(texture.Revision(), restyled);

    g.scene.Records.SetMaxTitle(icon->Name(), 20);
    g.scene.RefreshIconTitles();
    // With a limit of 20 all nine letters of the title fit. The product is taken first, so integer
    // division gives 567 / 2 = 283.
    EXPECT_EQ(texture.Image().width(), 9 * 63 / 2);

    const uint64_t lengthened = texture.Revision();
    g.scene.CreateIcon(ShapeCube, "Later", "/tmp/c", { 3, 0.2f, -4 }, 0.4f);
    g.scene.RefreshIconTitles();
    // The icon looked at has not changed itself; its texture is made again because another icon
    // joined the desktop.
    EXPECT_GT(texture.Revision(), lengthened);
}

// A desktop of many faulty icons (all made too small by a generator, say) is said in a few lines:
// one line per icon made the log (rewritten whole per line) quadratic, and 100,000 such icons
// kept the shell from starting for minutes.
TEST(DesktopScene, ManyIconsOutOfBoundsAreSaidInAFewLines)
{
    SceneFixture f;
    // Twenty-five faulty icons are five more than are named one by one, so both kinds of log line
    // are produced.
    for (int i = 0; i < 25; ++i)
        static_cast<engine::TGLCube*>(
            f.scene.CreateIcon(ShapeCube, QStringLiteral("Box %1").arg(i), "/tmp/c", { -3 + 0.2f * i, 0.2f, -4 }, 0.4f))
            ->SetWidth(0.01f);
    f.scene.SaveDesktopFile(f.file("ld"));

    SceneFixture g;
    QStringList log;
    g.scene.OnLogLine = [&](const QString& line) { log << line; };
    g.scene.LoadDesktopFile(f.file("ld"));
    // Twenty lines with an icon's name and one that sums up the rest: 25 - 20 = 5. The twentieth,
    // at index 19, is for Box 19, since the titles count from 0.
    ASSERT_EQ(log.size(), 21);
    EXPECT_TRUE(log[19].endsWith("the icon \"Box 19\" had a value out of its bounds (a size, a count of slices or an "
                                 "angle); it was brought within them"))
        << log[19].toStdString();
    EXPECT_EQ(log[20], f.file("ld") + ": 5 more icons had a value out of their bounds; they were brought within them");
    int brought = 0;
    // Limiting the log must not limit the repair, so the cubes are counted in the scene itself.
    // The exact comparison works because a width out of bounds is set to the bound's own value.
    // The tag keeps out cubes that are no icons.
    for (const engine::TGLBaseSceneObject* child : g.scene.SceneRoot()->children())
        if (const auto* cube = dynamic_cast<const engine::TGLCube*>(child); cube && child->Tag() == TagIcon)
            brought += cube->Width() == 0.05f;
    EXPECT_EQ(brought, 25);
}

TEST(DesktopScene, AModelIconWhoseModelIsMissingStaysAsAStandInAndItsModelComesBack)
{
    // A desktop with a model icon, saved while its model was there.
    SceneFixture f;
    // Uses a copy in the temporary directory, as the test deletes the model and puts it back.
    const QString model = f.file("pyramid.obj");
    ASSERT_TRUE(QFile::copy(HV_TEST_FIXTURES "/engine/pyramid.obj", model));
    f.scene.ModelFile = model;
    f.scene.Titles.colour = 0x3366CC;
    ASSERT_NE(f.scene.CreateIcon(ShapeModel, "Chair", "/home/user/chair.txt", { 1, 0.2f, -4 }, 0.6f), nullptr);
    ASSERT_NE(f.scene.CreateIcon(ShapeCube, "Notes", "/home/user/notes.txt", { 2, 0.2f, -4 }, 0.4f), nullptr);
    f.scene.SaveDesktopFile(f.file("ld"));
    const QByteArray saved = bytesOf(f.file("ld"));

    // The model's drive is not there: the icon stays, as a cube that says so, logged once.
    ASSERT_TRUE(QFile::remove(model));
    SceneFixture g;
    QStringList log;
    g.scene.OnLogLine = [&](const QString& line) { log << line; };
    g.scene.LoadDesktopFile(f.file("ld"));
    ASSERT_EQ(g.scene.MissingModels.size(), 1);
    engine::TGLBaseSceneObject* standIn = g.scene.FindObject(g.scene.MissingModels.keys().first());
    ASSERT_NE(standIn, nullptr);
    EXPECT_STREQ(standIn->ClassName(), "TGLCube");
    EXPECT_EQ(standIn->Tag(), TagIcon);
    EXPECT_EQ(standIn->Hint(), "/home/user/chair.txt");
    EXPECT_EQ(g.scene.Records.GetTitle(standIn->Name()), "Chair");
    EXPECT_EQ(g.scene.MissingModelNotice(standIn->Name()), "Chair (model missing: " + model + ")");
    // An object that stands in for nothing gets an empty notice, so the caller can ask for any
    // icon.
    EXPECT_EQ(g.scene.MissingModelNotice("ThisComp"), "");
    // Comparing the whole list also proves that the loss is said once. The line number counts
    // everything written ahead of this record, This Computer's included, so a change of the file's
    // layout changes it.
    EXPECT_EQ(log, QStringList({ f.file("ld") + ", line 26: the model file \"" + model
                                 + "\" of the icon \"Chair\" is missing; a cube stands in for it until the file "
                                   "can be read" }));
    // Its record goes back into the file as it was read.
    g.scene.SaveDesktopFile(g.file("ld"));
    EXPECT_EQ(bytesOf(g.file("ld")), saved);
    // Moved, it is written at its new place.
    standIn->SetPosition(3, 0.2f, -5);
    EXPECT_EQ(g.scene.CurrentDesktop().icons[1].position, QVector3D(3, 0.2f, -5));
    EXPECT_EQ(g.scene.CurrentDesktop().icons[1].className, "TGLFreeForm");

    // With the file back, the next load shows the model again.
    ASSERT_TRUE(QFile::copy(HV_TEST_FIXTURES "/engine/pyramid.obj", model));
    SceneFixture h;
    h.scene.LoadDesktopFile(g.file("ld"));
    EXPECT_TRUE(h.scene.MissingModels.isEmpty());
    int models = 0;
    for (engine::TGLBaseSceneObject* child : h.scene.SceneRoot()->children())
        if (QLatin1String(child->ClassName()) == QLatin1String("TGLFreeForm")) {
            ++models;
            EXPECT_EQ(h.scene.Records.GetModel(child->Name()), model);
        }
    EXPECT_EQ(models, 1);

    // A stand-in that is deleted is forgotten with it.
    g.scene.DeleteAllIcons();
    // An entry left behind would keep a record for an object that no longer exists.
    EXPECT_TRUE(g.scene.MissingModels.isEmpty());
}

// A damaged file is reported with the line at fault and renamed, so the user can still recover it,
// and the records in memory end up empty. A sound file gives an empty message and stays where it
// is.
TEST(DesktopScene, ADamagedTitleRecordsFileIsSaidWithItsLineAndKeptAsideAndASoundOneIsRead)
{
    // A whole record of seven lines, from which the cases build their files. Its fifth line must
    // be a number, the colour, and so must its seventh, the length; the cases below spoil them in
    // turn.
    const QStringList record = { "-objtitle", "Icon1", "Notes", "", "255", "", "-1" };
    struct Case {
        const char* what;
        QStringList lines;
        const char* error; // after "<file>, line "; empty: sound
    } cases[] = {
        { "records and empty lines between them", record + QStringList { "" } + record, "" },
        { "an empty file", {}, "" },
        { "garbage before the records", QStringList { "\x01garbage" } + record,
          "1: '\x01garbage' where a record \"-objtitle\" should begin" },
        { "garbage after a record", record + QStringList { "x" }, "8: 'x' where a record \"-objtitle\" should begin" },
        { "a record cut short", record + record.mid(0, 3), "8: the record is cut short: it has 3 of its 7 lines" },
        { "a colour that is no number", QStringList(record).replaceInStrings("255", "red"),
          "5: 'red' is not a valid integer value" },
        { "a length that is no number", record.mid(0, 6) + QStringList { "nan" },
          "7: 'nan' is not a valid integer value" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneFixture f;
        const QString file = f.file("stcEng.dll");
        WriteTextLines(file, c.lines);
        // Read before the load, as the load may move the file away.
        const QByteArray before = bytesOf(file);
        const QString error = f.scene.LoadTitleRecords();
        if (!*c.error) {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            EXPECT_FALSE(QFileInfo::exists(file + ".damaged"));
            continue;
        }
        EXPECT_EQ(error,
                  file + ", line " + QString::fromUtf8(c.error) + "\nThe file was kept as \"" + file + ".damaged\".");
        // The copy put aside must hold the bytes that were there, not a version written again from
        // what could be understood of it.
        EXPECT_EQ(bytesOf(file + ".damaged"), before);
        EXPECT_FALSE(QFileInfo::exists(file));
        // Nothing of it stays to be written back at the exit.
        EXPECT_TRUE(f.scene.Records.Lines().isEmpty());
        // The file is gone after the first load, and a missing file counts as no records and not
        // as an error, so the next start is quiet.
        EXPECT_TRUE(f.scene.LoadTitleRecords().isEmpty());
    }
}
