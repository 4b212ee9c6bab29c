// Undo and redo of icon changes over the model: each change undone gives back the desktop file
// as it was before, byte for byte, and done again the file as it was after.
#include "common/atomic_file.h"
#include "engine/camera.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/model/scene/icon_shapes.h"
#include "shell/model/scene/pointer_input.h"
#include "shell/model/scene/titles.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QSize view(1006, 641);

struct HistoryFixture {
    QTemporaryDir dir;
    DesktopScene scene { dir.path() + u'/' };
    PointerInput pointer { scene, port() };
    engine::TGLBaseSceneObject* a = nullptr;
    engine::TGLBaseSceneObject* b = nullptr;
    engine::TGLBaseSceneObject* c = nullptr;
    engine::TGLBaseSceneObject* d = nullptr;

    static PointerPort port()
    {
        PointerPort p;
        p.viewSize = [] { return view; };
        p.inputButton1 = [] { return false; };
        p.inputButton2 = [] { return false; };
        p.taskCubesRebuilding = [] { return false; };
        return p;
    }

    HistoryFixture()
    {
        scene.BuildCameraAndLight();
        scene.BuildStartPanel();
        scene.BuildFloor();
        scene.BuildThisComputer();
        a = scene.CreateIcon(ShapeCube, "Alpha", "/tmp/alpha.txt", { -1.5f, 0.25f, -4 }, 0.5f);
        b = scene.CreateIcon(ShapeSphere, "Beta", "/tmp/beta.txt", { 0.f, 0.25f, -4 }, 0.4f);
        scene.Titles.colour = TColor(0x00FFFF);
        c = scene.CreateIcon(ShapeCone, "Gamma ray", "/tmp/gamma.txt", { 1.5f, 0.25f, -6 }, 0.6f);
        scene.Titles.colour = clWhite;
        d = scene.CreateIcon(ShapeCylinder, QString(), "/tmp/delta.txt", { 2.5f, 0.25f, -3 }, 0.3f);
        // Not drawn first: the icons sit among other objects of the scene, as task cubes do.
        scene.SceneRoot()->AddNewChild<engine::TGLCube>()->SetName("process1");
        initial = scene.CurrentDesktop();
    }
    DesktopFile initial;

    // The desktop file as the shell saves it, its bytes cut at each CR LF (so a failure shows
    // the lines that differ).
    std::vector<std::string> file()
    {
        const QString name = dir.path() + QLatin1String("/ld");
        scene.SaveDesktopFile(name);
        QFile f(name);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        std::vector<std::string> lines;
        for (const QByteArray& line : f.readAll().split('\n'))
            lines.push_back(line.toStdString());
        return lines;
    }
    // The icon whose title begins so.
    engine::TGLBaseSceneObject* icon(const char* title) const
    {
        for (engine::TGLBaseSceneObject* child : scene.SceneRoot()->children())
            if (child->Tag() == TagIcon && scene.Records.GetTitle(child->Name()).startsWith(QLatin1String(title)))
                return child;
        return nullptr;
    }
    QPoint at(const engine::TGLBaseSceneObject* object) const
    {
        return scene.ScnCamera->WorldToScreen(view, object->AbsolutePosition())->toPoint();
    }
    // A pointer drag of an icon in several moves.
    void drag(engine::TGLBaseSceneObject* object, QPoint by)
    {
        const QPoint from = at(object);
        pointer.MouseMove({ from, Qt::NoButton, Qt::NoButton, {} });
        pointer.MouseDown({ from, Qt::LeftButton, Qt::LeftButton, {} });
        for (int step = 1; step <= 4; ++step)
            pointer.MouseMove({ from + by * step / 4, Qt::NoButton, Qt::LeftButton, {} });
        pointer.MouseUp({ from + by, Qt::LeftButton, Qt::NoButton, {} });
    }
    // Another desktop in a file, as the shipped "default" is.
    QString otherDesktop()
    {
        DesktopFile other = initial;
        other.icons.removeLast();
        other.icons[1].title = "Shipped"; // [0] is This Computer
        other.icons[1].position += QVector3D(0.5f, 0, 0.5f);
        other.cameraPosition += QVector3D(1, 1, 1);
        const QString name = dir.path() + QLatin1String("/default");
        WriteTextLines(name, FormatDesktopFile(other));
        return name;
    }
};

struct Change {
    const char* what;
    std::function<void(HistoryFixture&)> change;
};

// In an order the deep test can run one after the other on one desktop.
const Change changes[] = {
    { "drag an icon",
      [](HistoryFixture& h) {
          h.drag(h.icon("Al"), { 60, -30 });
      } },
    { "drag a selection",
      [](HistoryFixture& h) {
          h.scene.Selection = QStringList { h.icon("Al")->Name(), h.icon("Gam")->Name() };
          h.drag(h.icon("Gam"), { -50, 20 });
      } },
    { "sort", [](HistoryFixture& h) { h.scene.ArrangeIcons(); } },
    { "re-shape", [](HistoryFixture& h) { h.scene.ChangeIconShape(ShapeCylinder, h.icon("Beta")); } },
    { "colour", [](HistoryFixture& h) { h.scene.ChangeIconColour(h.icon("Gam"), TColor(0xFF0000)); } },
    { "This Computer's colour",
      [](HistoryFixture& h) { h.scene.ChangeIconColour(h.scene.FindObject("ThisComp"), TColor(0x008000)); } },
    { "picture", [](HistoryFixture& h) { h.scene.ChangeIconPicture(h.icon("Al"), "/tmp/none.bmp"); } },
    { "title", [](HistoryFixture& h) { h.scene.ChangeIconTitle(h.icon("Beta"), "Beta blocker", 8, false); } },
    { "title, every icon's length", [](HistoryFixture& h) { h.scene.ChangeIconTitle(h.icon("Gam"), "Gam", 3, true); } },
    { "delete an icon", [](HistoryFixture& h) { h.scene.DeleteIcon(h.icon("Beta")); } },
    { "delete the first icon", [](HistoryFixture& h) { h.scene.DeleteIcon(h.icon("Al")); } },
    { "delete all icons", [](HistoryFixture& h) { h.scene.DeleteAllIcons(); } },
    { "reset desktop", [](HistoryFixture& h) { h.scene.LoadDesktopFile(h.otherDesktop(), true); } },
};

} // namespace

TEST(DesktopHistory, EachChangeUndoneGivesTheFileBeforeAndRedoneTheFileAfter)
{
    for (const Change& change : changes) {
        HistoryFixture h;
        const std::vector<std::string> before = h.file();
        change.change(h);
        const std::vector<std::string> after = h.file();
        ASSERT_NE(after, before) << change.what << ": the change changed nothing";
        EXPECT_EQ(h.scene.History.UndoCount(), 1) << change.what;
        ASSERT_TRUE(h.scene.Undo()) << change.what;
        EXPECT_EQ(h.file(), before) << change.what;
        ASSERT_TRUE(h.scene.Redo()) << change.what;
        EXPECT_EQ(h.file(), after) << change.what;
        ASSERT_TRUE(h.scene.Undo()) << change.what;
        EXPECT_EQ(h.file(), before) << change.what;
        EXPECT_FALSE(h.scene.Undo()) << change.what;
    }
}

TEST(DesktopHistory, StepsGoBackAndForthSeveralDeep)
{
    // Every change after the other on one desktop, then all undone and all done again: each
    // step's places must still name the right icons after the steps around it.
    HistoryFixture h;
    std::vector<std::vector<std::string>> files { h.file() };
    for (const Change& change : changes) {
        change.change(h);
        files.push_back(h.file());
        ASSERT_NE(files.back(), files[files.size() - 2]) << change.what;
    }
    for (size_t i = files.size() - 1; i > 0; --i) {
        ASSERT_TRUE(h.scene.Undo()) << i;
        EXPECT_EQ(h.file(), files[i - 1]) << "undo to " << i - 1;
    }
    EXPECT_FALSE(h.scene.Undo());
    for (size_t i = 1; i < files.size(); ++i) {
        ASSERT_TRUE(h.scene.Redo()) << i;
        EXPECT_EQ(h.file(), files[i]) << "redo to " << i;
    }
    EXPECT_FALSE(h.scene.Redo());
}

TEST(DesktopHistory, ANewChangeDropsWhatWasUndoneAndALoadedDesktopStartsAfresh)
{
    HistoryFixture h;
    h.scene.DeleteIcon(h.b);
    h.scene.ArrangeIcons();
    ASSERT_TRUE(h.scene.Undo());
    EXPECT_EQ(h.scene.History.RedoCount(), 1);
    h.scene.ChangeIconColour(h.a, clRed);
    EXPECT_EQ(h.scene.History.RedoCount(), 0);
    EXPECT_EQ(h.scene.History.UndoCount(), 2);

    // A desktop loaded from a file (the start, the desktop manager) is no step, and what came
    // before it cannot be undone into it.
    h.scene.LoadDesktopFile(h.otherDesktop());
    EXPECT_EQ(h.scene.History.UndoCount(), 0);
    EXPECT_FALSE(h.scene.Undo());

    // A press and release that moved nothing is no step; the steps kept stop at the depth.
    h.drag(h.icon("Shipped"), { 0, 0 });
    EXPECT_EQ(h.scene.History.UndoCount(), 0);
    for (int i = 0; i < DesktopHistory::Depth + 5; ++i)
        h.scene.ChangeIconColour(h.icon("Shipped"), i % 2 ? clRed : TColor(0xFF0000));
    EXPECT_EQ(h.scene.History.UndoCount(), DesktopHistory::Depth);
}

TEST(DesktopHistory, AStepKeepsOnlyWhatChanged)
{
    HistoryFixture h;
    for (int i = 0; i < 200; ++i)
        h.scene.CreateIcon(ShapeCube, QString("n%1").arg(i), "/tmp/n", { -3.f + i * 0.01f, 0.25f, -2 }, 0.2f);
    h.scene.DeleteIcon(h.b);
    EXPECT_EQ(h.scene.History.ToUndo()->removed.size(), 1);
    EXPECT_TRUE(h.scene.History.ToUndo()->added.isEmpty());
    h.scene.ChangeIconColour(h.a, TColor(0xFF0000));
    EXPECT_EQ(h.scene.History.ToUndo()->removed.size(), 1);
    EXPECT_EQ(h.scene.History.ToUndo()->added.size(), 1);
    h.drag(h.c, { 40, 0 });
    EXPECT_EQ(h.scene.History.ToUndo()->moved.size(), 1);
    EXPECT_FALSE(h.scene.History.ToUndo()->wholeBefore);
}

TEST(DesktopHistory, AnIconChangedAndUndoneKeepsItsAnimation)
{
    HistoryFixture h;
    h.scene.Animations.AddRotation(*h.icon("Gam"), "turn");
    h.scene.ChangeIconColour(h.icon("Gam"), TColor(0xFF0000));
    ASSERT_TRUE(h.scene.Undo());
    EXPECT_TRUE(h.scene.Animations.FindRotationAnimation(h.icon("Gam")));
    ASSERT_TRUE(h.scene.Redo());
    EXPECT_TRUE(h.scene.Animations.FindRotationAnimation(h.icon("Gam")));
    // A new shape undone is the same icon again, in its old shape.
    h.scene.ChangeIconShape(ShapeCube, h.icon("Gam"));
    ASSERT_TRUE(h.scene.Animations.FindRotationAnimation(h.icon("Gam")));
    ASSERT_TRUE(h.scene.Undo());
    EXPECT_TRUE(h.scene.Animations.FindRotationAnimation(h.icon("Gam")));
}

// A drag is one step with the icons that moved; a press that holds no icon, or a drag during which
// icons were made or freed (their places then name other icons), records none.
TEST(DesktopHistory, ADragIsAStepOnlyWhenItHeldIconsAndTheIconsStayedTheSame)
{
    const struct {
        const char* what;
        std::function<void(HistoryFixture&)> during;
        bool held, step;
    } cases[] = {
        { "moved", [](HistoryFixture& h) { h.b->SetPosition(0.5f, 0.25f, -4); }, true, true },
        { "nothing held", [](HistoryFixture& h) { h.b->SetPosition(0.5f, 0.25f, -4); }, false, false },
        { "an icon made",
          [](HistoryFixture& h) {
              h.b->SetPosition(0.5f, 0.25f, -4);
              h.scene.CreateIcon(ShapeCube, "New", "/tmp/new", { 1, 0.25f, -2 }, 0.3f);
          },
          true, false },
        { "an icon freed",
          [](HistoryFixture& h) {
              h.b->SetPosition(0.5f, 0.25f, -4);
              delete h.d;
          },
          true, false },
    };
    for (const auto& c : cases) {
        HistoryFixture h;
        h.scene.BeginIconMove(c.held ? std::vector<engine::TGLBaseSceneObject*> { h.b, h.c }
                                     : std::vector<engine::TGLBaseSceneObject*> {});
        c.during(h);
        h.scene.EndIconMove();
        ASSERT_EQ(h.scene.History.ToUndo() != nullptr, c.step) << c.what;
        if (c.step) {
            EXPECT_EQ(h.scene.History.ToUndo()->what, "Move") << c.what;
            EXPECT_EQ(h.scene.History.ToUndo()->moved.size(), 1) << c.what; // the one that moved
        }
    }
}
