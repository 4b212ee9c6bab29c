// The hidden command line and the scene tree, over a desktop model on Qt's offscreen platform.
#include "engine/scene.h"
#include "shell/model/editors/command_line_rules.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/model/scene/icon_shapes.h"
#include "shell/ui/editors/command_line.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Members are built in the order they are declared and destroyed in reverse: the folder must exist
// before the model that takes its path, and the window and panel before the command line laid on
// them. The folder thus also goes last.
struct CommandLineFixture {
    QTemporaryDir dir;
    DesktopScene model { dir.path() + u'/' };
    Form window;
    TPanel* panel = window.add<TPanel>("Panel10", nullptr, { 0, 0, 400, 24 });
    CommandLine commandLine { window, panel, model };
    engine::TGLBaseSceneObject* icon = nullptr;

    CommandLineFixture()
    {
        model.BuildCameraAndLight();
        model.BuildStartPanel();
        model.BuildFloor();
        model.BuildThisComputer();
        // Made after the four Build calls, so the icon is the last of the root's children in the
        // order the tree test expects.
        icon = model.CreateIcon(ShapeCube, "Notes", "/tmp/notes.txt", { 0.f, 0.25f, -4.f }, 0.5f);
        window.show();
    }
    // Types a command and presses Enter, as the user does.
    void enter(const QString& text)
    {
        commandLine.Edit4->SetText(text);
        QTest::keyClick(commandLine.Edit4, Qt::Key_Return);
    }
};

// Searches depth first, a node before its children, and gives the first exact match, or nullptr
// when the subtree has none.
QTreeWidgetItem* findNode(QTreeWidgetItem* node, const QString& text)
{
    if (node->text(0) == text)
        return node;
    for (int i = 0; i < node->childCount(); ++i)
        if (QTreeWidgetItem* found = findNode(node->child(i), text))
            return found;
    return nullptr;
}

} // namespace

TEST(CommandLine, OnlyTheFourExactCommandsActAndTheFieldIsEmptiedAfterEveryEnter)
{
    CommandLineFixture f;
    EXPECT_EQ(f.commandLine.Edit4->Text(), "-p");
    // The fixture made the panel 400 by 24 at the corner; the command line has given it this place
    // and size.
    EXPECT_EQ(f.panel->geometry(), QRect(8, 8, 433, 54));
    // mid(1) skips the panel, which the fixture added itself; the label and the edit field follow
    // in that order.
    EXPECT_EQ(f.window.Components().mid(1), QList<Component*>({ f.commandLine.Label17, f.commandLine.Edit4 }));

    // A command must match to the letter: neither case nor a trailing space is forgiven, and "-p",
    // the text the field starts with, does nothing.
    const struct {
        const char* text;
        CommandLineCommand command;
    } cases[] = {
        { "disable_all_textures", CommandLineCommand::DisableAllTextures },
        { "enable_all_textures", CommandLineCommand::EnableAllTextures },
        { "scene tree", CommandLineCommand::SceneTree },
        { "-cl hide", CommandLineCommand::Hide },
        { "Disable_all_textures", CommandLineCommand::None },
        { "Scene tree", CommandLineCommand::None },
        { "scene tree ", CommandLineCommand::None },
        { "-CL hide", CommandLineCommand::None },
        { "", CommandLineCommand::None },
        { "-p", CommandLineCommand::None },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseCommandLine(c.text), c.command) << c.text;

    // Shown first, so that the mistyped commands can be seen to leave it visible and "-cl hide" to
    // hide it.
    f.panel->SetVisible(true);
    f.enter("Disable_all_textures");
    EXPECT_EQ(f.commandLine.Edit4->Text(), "");
    EXPECT_FALSE(f.model.Titles.noImage);
    f.enter("disable_all_textures");
    EXPECT_TRUE(f.model.Titles.noImage);
    EXPECT_EQ(f.commandLine.Edit4->Text(), "");
    f.enter("enable_all_textures");
    EXPECT_FALSE(f.model.Titles.noImage);
    f.enter("Scene tree");
    EXPECT_EQ(f.commandLine.LastSceneTree(), nullptr);
    EXPECT_TRUE(f.panel->Visible());
    f.enter("-cl hide");
    EXPECT_FALSE(f.panel->Visible());
    EXPECT_EQ(f.commandLine.Edit4->Text(), "");
}

TEST(CommandLine, TitlesRenderedWhileTexturesAreOffCarryNoPicture)
{
    CommandLineFixture f;
    f.enter("disable_all_textures");
    engine::TGLBaseSceneObject* plain = f.model.CreateIcon(ShapeCube, "Plain", "/tmp/p", { 1.f, 0.25f, -4.f }, 0.5f);
    EXPECT_TRUE(plain->Material().Texture().Image().isNull());
    f.enter("enable_all_textures");
    // An icon made while textures were off gets its picture when its title is rendered again with
    // them on, which this call does.
    f.model.RefreshIconTitle(plain);
    EXPECT_FALSE(plain->Material().Texture().Image().isNull());
}

TEST(SceneTree, ListsTheObjectsNestedAsTheSceneHoldsThemAndAClickShowsTheClass)
{
    CommandLineFixture f;
    // Kept as a copy because the icon is freed further down, and its node must still be found by
    // name afterwards.
    const QString iconName = f.icon->Name();
    const SceneTreeNode objects = SceneTreeSnapshot(*f.model.SceneRoot());
    EXPECT_EQ(objects.text, "Objects");
    QStringList top;
    for (const SceneTreeNode& node : objects.children)
        top << node.text;
    EXPECT_EQ(top, QStringList({ "CameraTarget", "ScnLight", "SPanel", "app_floor", "ThisComp", f.icon->Name() }));
    const SceneTreeNode& panel = objects.children[2];
    ASSERT_EQ(panel.children.size(), 1);
    EXPECT_EQ(panel.children[0].text, "SButton");

    f.enter("scene tree");
    SceneTreeWindow* first = f.commandLine.LastSceneTree();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->windowTitle(), "Scene Tree");
    EXPECT_EQ(first->size(), QSize(400, 500));
    EXPECT_EQ(first->Tree()->objectName(), "tree");
    QStringList shown;
    // Takes the place of the message the window would show, so that the test can read it.
    first->ShowMessage = [&](const QString& text) { shown << text; };
    QTreeWidgetItem* root = first->Tree()->topLevelItem(0);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->text(0), "Objects");
    QTreeWidgetItem* button = findNode(root, "SButton");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->parent()->text(0), "SPanel");
    EXPECT_EQ(button->parent()->parent(), root);

    // A click on a node: the class of its object; on "Objects": nothing.
    for (const auto& [node, expected] : { std::pair { findNode(root, f.icon->Name()), QStringList({ "TGLCube" }) },
                                          std::pair { root, QStringList() } }) {
        shown.clear();
        // visualItemRect answers in viewport coordinates, and in a Qt item view the viewport is
        // what receives the mouse, so the click is sent there and not to the tree itself.
        const QRect place = first->Tree()->visualItemRect(node);
        QTest::mouseClick(first->Tree()->viewport(), Qt::LeftButton, {}, place.center());
        EXPECT_EQ(shown, expected) << node->text(0).toStdString();
    }

    // A second window; a click in the first still answers from the first's own tree.
    f.enter("scene tree");
    SceneTreeWindow* second = f.commandLine.LastSceneTree();
    ASSERT_NE(second, first);
    second->Tree()->setCurrentItem(findNode(second->Tree()->topLevelItem(0), "app_floor"));
    first->Tree()->setCurrentItem(findNode(root, "SButton"));
    // Cleared after both selections, so that only the direct call below counts.
    shown.clear();
    first->ShowSelectedClass();
    EXPECT_EQ(shown, QStringList({ "TGLCube" }));

    // A snapshot: an object freed later leaves its node, which then shows nothing.
    second->ShowMessage = [&](const QString& text) { shown << text; };
    shown.clear();
    f.icon->Free();
    second->Tree()->setCurrentItem(findNode(second->Tree()->topLevelItem(0), iconName));
    second->ShowSelectedClass();
    EXPECT_EQ(shown, QStringList());
    second->close();
    // Waits with the event loop running, up to a second, as the window may go only after close()
    // returns. The first window is still open, so LastSceneTree does not fall back to an earlier
    // one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.commandLine.LastSceneTree() == nullptr; }, 1000));
}
