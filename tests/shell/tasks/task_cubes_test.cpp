// Task cubes and the OtherProcesses cube in a scene without GL: layout, titles, retitling, the
// look-ups, and the layout that follows the floor's fields.
#include "engine/scene.h"
#include "engine/shapes.h"
#include "platform/fake_window_system.h"
#include "shell/model/tasks/task_cubes.h"

#include "test_support.h"
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Absolute tolerance for compared positions, sizes and angles: the expected values are sums such
// as -4.3 - 4.4 + 0.2, which float arithmetic does not hit exactly.
constexpr float Eps = 1e-5f;
// TColor keeps red in the lowest byte, then green, then blue, so 0x00FFFF is red plus green and
// 0xFF0000 is pure blue. The picture test below reads the latter back as QColor(0, 0, 255).
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;

// Window ids follow position only, counting from 0x400001. Two calls with different names
// therefore describe the same windows under new captions, which the retitling test relies on.
TaskEntries tasks(std::initializer_list<const char*> names)
{
    TaskEntries entries;
    platform::WindowId id = 0x400001;
    for (const char* n : names)
        entries.append({ QString::fromUtf8(n), id++, 10, QStringLiteral("FakeApp") });
    return entries;
}

// The fixed scene as the main window builds it: start panel with its button, floor.
struct Scene {
    QTemporaryDir folder;
    // Members are initialised in declaration order: the scene must come before the root taken from
    // it, and the titles, records and fixed-object list before the cubes object built from them.
    // The tests read those three afterwards to see what a build left in them.
    engine::TGLScene scene;
    engine::TGLBaseSceneObject* root = scene.root();
    TitleStyle titles;
    ObjectRecords records;
    QStringList fixedObjects;
    // Starts equal to the floor's width. The tests pass it to each build, and the width field's
    // handler writes the new width back into it.
    float panelWidth = 7.f;
    TaskCubes cubes { titles, records, fixedObjects };
    engine::TGLCube* panel = nullptr;
    engine::TGLCube* button = nullptr;
    engine::TGLPlane* floor = nullptr;

    // The sizes fit together. The panel is 6 wide around x = 0.5 and spans -2.5 to 3.5; the
    // button, placed relative to the panel, sits at -3 and spans -3.5 to -2.5. Together they cover
    // the floor's 7. In depth the floor reaches 4.4 either side of z = -4.3, from -8.7 at the far
    // edge to 0.1 at the near one.
    Scene()
    {
        panel = root->AddNewChild<engine::TGLCube>();
        panel->SetName("SPanel");
        panel->SetWidth(6.f);
        panel->SetDepth(0.8f);
        panel->SetPosition(0.5f, 0.1f, 0.f);
        button = panel->AddNewChild<engine::TGLCube>();
        button->SetName("SButton");
        button->SetWidth(1.f);
        button->SetPosition(-3.5f, 0.f, 0.f);
        floor = root->AddNewChild<engine::TGLPlane>();
        floor->SetName("app_floor");
        floor->SetWidth(7.f);
        floor->SetHeight(8.8f);
        floor->SetPosition(0.f, 0.f, -4.3f);
        // Tips the plane flat, so that its Height runs along z; the far and near edges the layout
        // works with come from this.
        floor->SetPitchAngle(90.f);
    }

    // Gives the direct children of the root in scene order, which is the order they were built in.
    // The cast relies on the tag being set on cubes only. The list is a snapshot: after a rebuild
    // its pointers may be compared but no longer followed.
    QList<engine::TGLCube*> taskCubes() const
    {
        QList<engine::TGLCube*> result;
        for (engine::TGLBaseSceneObject* child : root->children())
            if (child->Tag() == TagTaskCube)
                result << static_cast<engine::TGLCube*>(child);
        return result;
    }
};

void expectNear(const QVector3D& actual, const QVector3D& expected, const char* what)
{
    EXPECT_NEAR(actual.x(), expected.x(), Eps) << what;
    EXPECT_NEAR(actual.y(), expected.y(), Eps) << what;
    EXPECT_NEAR(actual.z(), expected.z(), Eps) << what;
}

} // namespace

// Heights start at 0.3, half a cube (0.25) plus a gap of 0.05, and rise by 0.55, a cube plus the
// same gap: 0.3, 0.85, 1.4. The depth -8.5 is the floor's far edge at -8.7 plus half the cube's
// 0.4, so the cubes stand just inside the edge.
TEST(TaskCubesTest, ThreeTasksStackUpFromTheFloorAtItsFarEdge)
{
    Scene s;
    s.cubes.BuildTaskCubes(s.root, tasks({ "Editor", "Terminal", "Mail" }), s.panelWidth, clYellow);
    const QList<engine::TGLCube*> cubes = s.taskCubes();
    ASSERT_EQ(cubes.size(), 3);
    const float ys[] = { 0.3f, 0.85f, 1.4f };
    const char* hints[] = { "Editor", "Terminal", "Mail" };
    int previousNumber = 0;
    for (int k = 0; k < 3; ++k) {
        const engine::TGLCube* cube = cubes[k];
        expectNear(cube->Position(), { 0.f, ys[k], -8.5f }, hints[k]);
        EXPECT_FLOAT_EQ(cube->Width(), 7.f);
        EXPECT_FLOAT_EQ(cube->Height(), 0.5f);
        EXPECT_FLOAT_EQ(cube->Depth(), 0.4f);
        EXPECT_EQ(cube->Hint(), QLatin1String(hints[k]));
        ASSERT_TRUE(cube->Name().startsWith("process"));
        // Drops the seven letters of "process". A remainder that is no number converts to 0 and
        // fails the comparison with the previous number, which starts at 0. Only the rise is
        // checked, because the counter goes on across builds and its value here depends on what
        // ran before.
        const int number = cube->Name().mid(7).toInt();
        EXPECT_GT(number, previousNumber) << "names come from the run-wide counter";
        previousNumber = number;
        EXPECT_TRUE(s.fixedObjects.contains(cube->Name()));
        EXPECT_EQ(s.records.GetTitle(cube->Name()), QLatin1String(hints[k]));
        EXPECT_TRUE(cube->Material().Texture().Enabled());
    }
    // The style is put back for the next title, except the colour.
    EXPECT_EQ(s.titles.maxLength, 5);
    EXPECT_FALSE(s.titles.cut);
    EXPECT_FALSE(s.titles.ellipsis);
    EXPECT_EQ(s.titles.colour, clYellow);
}

// However many windows there are, every cube stands within the floor's width and below the
// top of the one stack of TaskCubesPerStack, and no two cubes overlap.
TEST(TaskCubesTest, ManyWindowsStandInStacksSideBySideThatStayInView)
{
    const float top = 0.55f * TaskCubesPerStack; // the top of the twelfth cube of one stack
    struct Case {
        int count;
        int stacks;
    };
    for (const Case c :
         { Case { 1, 1 }, Case { 12, 1 }, Case { 13, 2 }, Case { 26, 3 }, Case { 40, 4 }, Case { 100, 4 } }) {
        SCOPED_TRACE(c.count);
        Scene s;
        TaskEntries many;
        for (int k = 0; k < c.count; ++k)
            many.append({ QStringLiteral("Window %1").arg(k), platform::WindowId(0x500000 + k), 10, "FakeApp" });
        s.cubes.BuildTaskCubes(s.root, many, s.panelWidth, clYellow);
        const QList<engine::TGLCube*> cubes = s.taskCubes();
        ASSERT_EQ(cubes.size(), c.count);
        EXPECT_EQ(TaskCubeSlotOf(0, c.count, s.panelWidth).stacks, c.stacks);
        for (int a = 0; a < cubes.size(); ++a) {
            const engine::TGLCube* cube = cubes[a];
            EXPECT_GE(cube->Position().x() - cube->Width() / 2, -3.5f - Eps) << a;
            EXPECT_LE(cube->Position().x() + cube->Width() / 2, 3.5f + Eps) << a;
            EXPECT_GE(cube->Position().y() - cube->Height() / 2, 0.f) << a;
            EXPECT_LE(cube->Position().y() + cube->Height() / 2, top + Eps) << a;
            EXPECT_NEAR(cube->Position().z(), -8.5f, Eps) << a;
            for (int b = a + 1; b < cubes.size(); ++b) {
                const engine::TGLCube* other = cubes[b];
                const bool apart = std::abs(cube->Position().x() - other->Position().x())
                                       >= (cube->Width() + other->Width()) / 2 - Eps
                                   || std::abs(cube->Position().y() - other->Position().y())
                                          >= (cube->Height() + other->Height()) / 2 - Eps;
                EXPECT_TRUE(apart) << a << " and " << b;
            }
        }
        // Up to one stack, the cubes stand as they always have.
        if (c.stacks == 1)
            EXPECT_NEAR(cubes.last()->Position().y(), 0.55f * c.count - 0.25f, Eps);
        // The floor's width field lays them out again the same way.
        SetFloorWidth(s.root, 10.f, s.panelWidth);
        EXPECT_NEAR(s.taskCubes().last()->Width(), TaskCubeSlotOf(c.count - 1, c.count, 10.f).width, Eps);
    }
}

// Titles that the usual cut makes read alike keep their ends; so do the titles of narrower stacks.
TEST(TaskCubesTest, TitlesThatWouldReadAlikeKeepTheirEnds)
{
    struct Case {
        QStringList captions;
        int stacks;
        QStringList texts;
        bool cutHere;
    };
    const Case cases[] = {
        { { "Editor", "A caption of twenty-six..", "Same", "Same" },
          1,
          { "Editor", "A caption of twenty-six..", "Same", "Same" },
          false },
        { { "Program number 1", "Program number 12" }, 1, { "Program...umber 1", "Program...mber 12" }, true },
        { { "Program number 1", "Mail" }, 2, { "Progra...mber 1", "Mail" }, true },
        { { "user@host: ~/projects/a" }, 4, { "user...ts/a" }, true },
    };
    for (const Case& c : cases) {
        const TaskCubeTitles titles = TaskCubeTitlesOf(c.captions, c.stacks);
        EXPECT_EQ(titles.texts, c.texts) << c.captions.join('|').toStdString();
        EXPECT_EQ(titles.cutHere, c.cutHere) << c.captions.join('|').toStdString();
    }
}

TEST(TaskCubesTest, RebuildFreesTheOldCubesAndKeepsTheFireRingLast)
{
    Scene s;
    s.cubes.BuildTaskCubes(s.root, tasks({ "Editor", "Terminal" }), s.panelWidth, clYellow);
    auto* ring = s.root->AddNewChild<engine::TGLAnnulus>();
    ring->SetTag(TagFirePit);
    QList<engine::TGLBaseSceneObject*> freed;
    QObject::connect(&s.scene, &engine::TGLScene::objectFreed,
                     [&](engine::TGLBaseSceneObject* object) { freed << object; });
    const QList<engine::TGLCube*> old = s.taskCubes();

    s.cubes.BuildTaskCubes(s.root, tasks({ "Editor", "Terminal", "Mail" }), s.panelWidth, clYellow);
    EXPECT_EQ(freed.size(), 2);
    EXPECT_TRUE(freed.contains(old[0]) && freed.contains(old[1]));
    EXPECT_EQ(s.taskCubes().size(), 3);
    EXPECT_EQ(s.root->children().back(), ring);

    s.cubes.ClearTaskCubes(s.root);
    EXPECT_TRUE(s.taskCubes().isEmpty());
    EXPECT_EQ(s.root->Count(), 3); // panel, floor, ring
}

TEST(TaskCubesTest, ABuiltTitleIsCutWithEllipsisARetitledOneLongerWithout)
{
    Scene s; // captions of 25 characters
    s.cubes.BuildTaskCubes(s.root, tasks({ "Editor", "abcdefghijklmnopqrstuvwxy" }), s.panelWidth, clYellow);
    // Bitmap width is 63 / Q (5) per character: 14 characters and "..." on build.
    EXPECT_EQ(s.taskCubes()[1]->Material().Texture().Image().width(), 17 * 63 / 5);

    // Retitled (the transparency the user chose stays): 19 characters, no "...".
    engine::TGLCube* cube = s.taskCubes()[0];
    const QString name = cube->Name();
    // Plays the part of the user's choice. Retitling has to replace the texture without setting up
    // the rest of the material again, or this mode would be lost.
    cube->Material().SetBlendingMode(engine::bmTransparency);
    // The new entries come first, the known ones second. Both lists number their windows alike, so
    // entry 0 is one window whose caption went from "Editor" to the long text.
    s.cubes.RetitleTaskCubes(s.root, tasks({ "zyxwvutsrqponmlkjihgfedcb", "abcdefghijklmnopqrstuvwxy" }),
                             tasks({ "Editor", "abcdefghijklmnopqrstuvwxy" }), s.panelWidth);
    EXPECT_EQ(cube->Name(), name);
    EXPECT_EQ(cube->Hint(), QStringLiteral("zyxwvutsrqponmlkjihgfedcb"));
    // Integer division: 19 * 63 / 5 is 239 pixels, against 17 * 63 / 5 = 214 for the title cut on
    // build.
    EXPECT_EQ(cube->Material().Texture().Image().width(), 19 * 63 / 5);
    EXPECT_EQ(cube->Material().BlendingMode(), engine::bmTransparency);
    EXPECT_EQ(s.titles.maxLength, 5);
    // The style object is shared by later titles, so the settings used for retitling must not stay
    // behind in it.
    EXPECT_FALSE(s.titles.keepMaterial);
}

// Each cube shows its own window's title: two windows of one title and a title that moves from
// one window to another never move a title onto another program's cube.
TEST(TaskCubesTest, RetitleGivesEachCubeItsOwnWindowsCaption)
{
    Scene s;
    const TaskEntries known = tasks({ "A", "B", "Same", "Same" });
    s.cubes.BuildTaskCubes(s.root, known, s.panelWidth, clYellow);
    TaskEntries fresh = known;
    fresh[0].caption = QStringLiteral("a");
    fresh[1].caption = QStringLiteral("Same");
    fresh[3].caption = QStringLiteral("B");
    std::rotate(fresh.begin(), fresh.begin() + 1, fresh.end()); // the listing's order changes too
    s.cubes.RetitleTaskCubes(s.root, fresh, known, s.panelWidth);
    QStringList hints;
    QList<platform::WindowId> windows;
    for (const engine::TGLCube* cube : s.taskCubes()) {
        hints << cube->Hint();
        windows << WindowOfTaskCube(cube);
    }
    EXPECT_EQ(hints, (QStringList { "a", "Same", "Same", "B" }));
    EXPECT_EQ(windows,
              (QList<platform::WindowId> { known[0].window, known[1].window, known[2].window, known[3].window }));
}

TEST(TaskCubesTest, LookUps)
{
    Scene s;
    const TaskEntries built = tasks({ "Editor", "Editor", "Mail" });
    s.cubes.BuildTaskCubes(s.root, built, s.panelWidth, clYellow);
    auto* plain = s.root->AddNewChild<engine::TGLCube>();
    plain->SetHint("Notes");
    const QList<engine::TGLCube*> cubes = s.taskCubes();

    EXPECT_EQ(FindCubeByTarget(s.root, "Editor"), cubes[0]);
    EXPECT_EQ(FindCubeByTarget(s.root, "editor"), nullptr); // letter case counts here
    EXPECT_EQ(FindCubeByTarget(s.root, "Notes"), plain);    // any cube, whatever its tag

    // Each cube reaches its own window, wherever the list has it now; another program that took
    // the same title is never reached through it.
    TaskList list;
    list.SetItems({ built[2], { QStringLiteral("Editor"), 0x500001, 30, QStringLiteral("Impostor") }, built[1] });
    EXPECT_EQ(TaskWindowOf(cubes[1], list), built[1].window);
    EXPECT_EQ(list.ItemIndex(), 2);
    EXPECT_EQ(TaskWindowOf(cubes[2], list), built[2].window);
    EXPECT_EQ(list.ItemIndex(), 0);
    EXPECT_EQ(TaskWindowOf(cubes[0], list), 0u); // its window is no longer listed
    EXPECT_EQ(TaskWindowOf(plain, list), 0u);    // not a task cube
    EXPECT_EQ(TaskWindowOf(nullptr, list), 0u);
    EXPECT_EQ(WindowOfTaskCube(plain), 0u);
}

TEST(TaskCubesTest, TerminateProcessAsksFirstAndEndsOnlyTheListedProgram)
{
    Scene s;
    platform::FakeWindowSystem windows;
    windows.addApplicationWindow("Editor", 10);
    RunningPrograms programs(windows);
    programs.RefreshTaskLists();
    s.cubes.BuildTaskCubes(s.root, programs.Tasks().Items(), s.panelWidth, clYellow);
    engine::TGLCube* cube = s.taskCubes().first();

    QString asked;
    EXPECT_FALSE(TerminateProcessOfCube(cube, programs, [&](const QString& q) {
        asked = q;
        return false;
    }));
    EXPECT_EQ(asked, QStringLiteral("Really terminate \"Editor\" ? "));
    EXPECT_TRUE(windows.actions().isEmpty());
    EXPECT_TRUE(TerminateProcessOfCube(cube, programs, [](const QString&) { return true; }));
    EXPECT_FALSE(windows.processExists(10));
    // A cube whose window is no longer listed sends nothing.
    windows.clearActions();
    programs.RefreshTaskLists();
    EXPECT_FALSE(TerminateProcessOfCube(cube, programs, [](const QString&) { return true; }));
    EXPECT_TRUE(windows.actions().isEmpty());
}

// A program that copies another's title cannot take the user's Terminate: the cube ends the
// program of the window it was made for.
TEST(TaskCubesTest, TerminateOnOneOfTwoWindowsOfOneTitleEndsThatOne)
{
    Scene s;
    platform::FakeWindowSystem windows;
    windows.addApplicationWindow("Same", 10);
    windows.addApplicationWindow("Same", 20); // listed first, topmost
    RunningPrograms programs(windows);
    programs.RefreshTaskLists();
    s.cubes.BuildTaskCubes(s.root, programs.Tasks().Items(), s.panelWidth, clYellow);
    // The window added last is listed first, so the last cube belongs to process 10. A look-up by
    // title would meet process 20 first.
    engine::TGLCube* lower = s.taskCubes().last();
    EXPECT_TRUE(TerminateProcessOfCube(lower, programs, [](const QString&) { return true; }));
    EXPECT_FALSE(windows.processExists(10));
    EXPECT_TRUE(windows.processExists(20)) << "the other program of the same title was ended";
}

TEST(OtherProcessesTest, BuiltBesideTheFloorWithItsCircledPicture)
{
    Scene s;
    s.cubes.BuildOtherProcesses(s.root, clRed, s.panelWidth);
    auto* cube = dynamic_cast<engine::TGLCube*>(s.root->FindChild("OtherProcesses", true));
    ASSERT_TRUE(cube);
    expectNear(cube->Position(), { 4.1f, 0.4f, -8.5f }, "place");
    EXPECT_EQ(cube->Tag(), TagOtherProcesses);
    EXPECT_FLOAT_EQ(cube->Width(), 0.4f);
    EXPECT_FLOAT_EQ(cube->PitchAngle(), 45.f);
    EXPECT_FLOAT_EQ(cube->RollAngle(), 45.f);
    const engine::TGLTexture& texture = cube->Material().Texture();
    EXPECT_TRUE(texture.Enabled());
    EXPECT_EQ(texture.TextureMode(), engine::tmModulate);
    const QImage image = texture.Image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(64, 64));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(32, 32), QColor(255, 0, 0));
    EXPECT_LT(image.pixelColor(9, 32).lightness() + image.pixelColor(10, 32).lightness(), 200) << "circle's left";
    EXPECT_LT(image.pixelColor(32, 54).lightness() + image.pixelColor(32, 53).lightness(), 200) << "circle's bottom";

    // Rebuilt in another colour: one cube, the old one freed.
    engine::TGLBaseSceneObject* forgotten = nullptr;
    QObject::connect(&s.scene, &engine::TGLScene::objectFreed,
                     [&](engine::TGLBaseSceneObject* object) { forgotten = object; });
    s.cubes.BuildOtherProcesses(s.root, clBlue, s.panelWidth);
    EXPECT_EQ(forgotten, cube);
    int count = 0;
    for (engine::TGLBaseSceneObject* child : s.root->children())
        count += child->Tag() == TagOtherProcesses;
    EXPECT_EQ(count, 1);
    EXPECT_EQ(s.cubes.OtherProcessesPicture().pixelColor(32, 32), QColor(0, 0, 255));
}

TEST(OtherProcessesTest, SpinsByTicksAndStartsAgainPast360)
{
    Scene s;
    s.cubes.BuildOtherProcesses(s.root, clRed, s.panelWidth);
    engine::TGLBaseSceneObject* cube = s.root->FindChild("OtherProcesses", true);
    SpinOtherProcesses(s.root);
    SpinOtherProcesses(s.root);
    EXPECT_NEAR(cube->TurnAngle(), 1.8f, Eps);
    // One more step of 0.9 gives 360.4. The angle then starts again at exactly 0 and does not
    // carry over the 0.4.
    cube->SetTurnAngle(359.5f);
    SpinOtherProcesses(s.root);
    EXPECT_FLOAT_EQ(cube->TurnAngle(), 0.f);
    SpinOtherProcesses(nullptr); // no scene, no cube: nothing happens
}

// The spinner holds the cube it was given: a renamed cube still turns (no look-up by name at
// each tick), a freed one is let go of, and a cube built anew is followed.
TEST(OtherProcessesTest, TheSpinnerTurnsTheCubeItHoldsAndLetsGoOfAFreedOne)
{
    Scene s;
    OtherProcessesSpinner spinner(s.scene);
    engine::TGLCube* cube = s.cubes.BuildOtherProcesses(s.root, clRed, s.panelWidth);
    ASSERT_EQ(cube, s.root->FindChild("OtherProcesses", true));
    spinner.Follow(cube);
    // From here a search for "OtherProcesses" would find nothing, so the turn below proves that
    // the spinner uses the pointer it holds.
    cube->SetName("Renamed");
    spinner.Tick(); // the first tick turns 0.9 degrees
    EXPECT_NEAR(cube->TurnAngle(), 0.9f, Eps);
    // The spinner must let go during this call, since the next tick would otherwise touch a freed
    // cube.
    cube->Free();
    EXPECT_EQ(spinner.Cube(), nullptr);
    spinner.Tick(); // nothing held: nothing happens
    engine::TGLCube* again = s.cubes.BuildOtherProcesses(s.root, clRed, s.panelWidth);
    spinner.Follow(again);
    // The spinner ends up holding nothing: it does not find the new cube by itself, so Follow has
    // to be called after each build.
    s.cubes.BuildOtherProcesses(s.root, clRed, s.panelWidth); // frees the followed cube
    EXPECT_EQ(spinner.Cube(), nullptr);
}

// The timer driving the spinner is wanted only while a cube turns: after the start, with a cube,
// and not with reduced motion, where the cube stands at the angle it had.
TEST(OtherProcessesTest, TheSpinnerWantsTicksOnlyWhileTheCubeTurns)
{
    Scene s;
    OtherProcessesSpinner spinner(s.scene);
    std::vector<bool> told;
    spinner.OnRunning = [&](bool running) { told.push_back(running); };
    engine::TGLCube* cube = s.cubes.BuildOtherProcesses(s.root, clRed, s.panelWidth);
    spinner.Follow(cube);
    EXPECT_FALSE(spinner.Running()); // not started yet
    spinner.Start();
    EXPECT_TRUE(spinner.Running());
    spinner.Tick();
    const float angle = cube->TurnAngle();
    spinner.SetStill(true);
    EXPECT_FALSE(spinner.Running());
    spinner.Tick(); // a tick already queued turns nothing
    EXPECT_FLOAT_EQ(cube->TurnAngle(), angle);
    spinner.SetStill(true); // no change: nothing told
    spinner.SetStill(false);
    EXPECT_TRUE(spinner.Running());
    spinner.Tick();
    EXPECT_GT(cube->TurnAngle(), angle);
    cube->Free();
    EXPECT_FALSE(spinner.Running());
    EXPECT_EQ(told, (std::vector<bool> { true, false, true, false }));
    spinner.SetStill(true);
    spinner.Follow(s.cubes.BuildOtherProcesses(s.root, clRed, s.panelWidth));
    EXPECT_FALSE(spinner.Running()); // a cube built anew stands still too
}

TEST(FloorLayoutTest, WidthAndHeightFieldsMoveTheFloorsNeighbours)
{
    Scene s;
    s.cubes.BuildTaskCubes(s.root, tasks({ "Editor", "Mail" }), s.panelWidth, clYellow);
    s.cubes.BuildOtherProcesses(s.root, clRed, s.panelWidth);
    engine::TGLBaseSceneObject* other = s.root->FindChild("OtherProcesses", true);

    SetFloorWidth(s.root, 10.f, s.panelWidth);
    EXPECT_FLOAT_EQ(s.panelWidth, 10.f);
    EXPECT_FLOAT_EQ(s.floor->Width(), 10.f);
    for (const engine::TGLCube* cube : s.taskCubes())
        EXPECT_FLOAT_EQ(cube->Width(), 10.f);
    EXPECT_NEAR(s.panel->Width(), 10.f - 10.f / 7.f, Eps);
    EXPECT_NEAR(s.panel->Position().x(), 10.f / 14.f, Eps);
    EXPECT_NEAR(s.button->Width(), 10.f / 7.f, Eps);
    EXPECT_NEAR(s.button->Position().x(), -5.f, Eps);
    expectNear(other->Position(), { 5.f + 0.f + 0.6f, 0.4f, -8.5f }, "OtherProcesses after width");

    // Height 10: the far edge moves to -4.3 - 5; the near edge to 0.7.
    SetFloorHeight(s.root, 10.f, s.panelWidth);
    EXPECT_FLOAT_EQ(s.floor->Height(), 10.f);
    EXPECT_FLOAT_EQ(s.floor->Position().z(), -4.3f);
    for (const engine::TGLCube* cube : s.taskCubes())
        EXPECT_NEAR(cube->Position().z(), 0.2f - 9.3f, Eps);
    EXPECT_NEAR(s.panel->Position().z(), 5.f - 4.3f - 0.4f, Eps);
    expectNear(other->Position(), { 5.6f, 0.4f, -9.1f }, "OtherProcesses after height");
}

TEST(TaskCubesTest, ThePollRebuildsAndRetitlesTheCubesAsTheMainWindowWiresIt)
{
    Scene s;
    platform::FakeWindowSystem windows;
    RunningPrograms programs(windows);
    programs.OnBuildTaskCubes = [&] {
        s.cubes.BuildTaskCubes(s.root, programs.Tasks().Items(), s.panelWidth, clYellow);
    };
    programs.OnRetitleTaskCubes = [&](const TaskEntries& fresh, const TaskEntries& known) {
        s.cubes.RetitleTaskCubes(s.root, fresh, known, s.panelWidth);
    };
    const platform::WindowId editor = windows.addApplicationWindow("Editor", 10);
    programs.RefreshTaskLists();
    programs.OnBuildTaskCubes();

    windows.addApplicationWindow("Terminal", 11);
    EXPECT_EQ(programs.Poll(), PollResult::Rebuilt);
    ASSERT_EQ(s.taskCubes().size(), 2);
    engine::TGLCube* editorCube = s.taskCubes()[1];
    EXPECT_EQ(editorCube->Hint(), QStringLiteral("Editor"));

    windows.retitle(editor, "Editor - notes.txt");
    EXPECT_EQ(programs.Poll(), PollResult::Retitled);
    ASSERT_EQ(s.taskCubes().size(), 2);
    EXPECT_EQ(s.taskCubes()[1], editorCube) << "retitled in place, not rebuilt";
    EXPECT_EQ(editorCube->Hint(), QStringLiteral("Editor - notes.txt"));
    EXPECT_EQ(TaskWindowOf(editorCube, programs.Tasks()), editor);
}

TEST(TaskCubesTest, ClicksAndListedSwitchesReachTheWindowsInOrder)
{
    Scene s;
    platform::FakeWindowSystem windows;
    // Added in reverse, because the newest window is listed first.
    for (const char* caption : { "C", "halvorn3d", "B", "A" })
        windows.addApplicationWindow(caption, 10);
    RunningPrograms programs(windows);
    programs.RefreshTaskLists(); // A, B, halvorn3d (another program, or a second shell), C
    s.cubes.BuildTaskCubes(s.root, programs.Tasks().Items(), s.panelWidth, clYellow);
    const QList<engine::TGLCube*> cubes = s.taskCubes();
    ASSERT_EQ(cubes.size(), 4);
    // Collects the windows brought back, in order, and empties the action log, so each call
    // reports only what happened since the one before. Checks on other actions have to come before
    // it.
    const auto switched = [&] {
        QList<platform::WindowId> result;
        for (const auto& action : windows.actions())
            if (action.name == QLatin1String("showNormal"))
                result << action.window;
        windows.clearActions();
        return result;
    };

    SwitchToTaskCube(cubes[2], programs.Tasks(), windows); // captioned as the shell, yet another program
    SwitchToTaskCube(cubes[0], programs.Tasks(), windows);
    EXPECT_EQ(switched(), (QList<platform::WindowId> { programs.Tasks().WindowAt(2), programs.Tasks().WindowAt(0) }));

    // The unknown name is skipped without stopping the rest, and a repeated name is served again:
    // the windows come back as c, b, c.
    SwitchToListed(s.root, { cubes[3]->Name(), "process0", cubes[1]->Name(), cubes[3]->Name() }, programs.Tasks(),
                   windows);
    const platform::WindowId c = programs.Tasks().WindowAt(3), b = programs.Tasks().WindowAt(1);
    // The keyboard goes with the last window brought back, which is on top.
    ASSERT_FALSE(windows.actions().isEmpty());
    EXPECT_EQ(windows.actions().last().name, QStringLiteral("activate"));
    EXPECT_EQ(windows.actions().last().window, c);
    EXPECT_EQ(switched(), (QList<platform::WindowId> { c, b, c }));
    // Nothing listed that still has a window: nothing is activated.
    SwitchToListed(s.root, { "process0" }, programs.Tasks(), windows);
    EXPECT_TRUE(windows.actions().isEmpty());
}
