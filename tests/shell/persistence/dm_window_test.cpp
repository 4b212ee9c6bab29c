// The desktop manager and the desktop import against the real main window, over the fake
// window system in a fresh program folder.
#include "shell/message_answers.h"
#include "shell_fixture.h"

#include "engine/scene.h"
#include "engine/shapes.h"
#include "shell/model/desktop_folder/desktop_import.h"
#include "shell/ui/desktops/desk_manager.h"

#include <QDir>
#include <QFileInfo>

namespace {

// In "settings.dat" 0 reads as false and -1 as true, so these lines ask for full screen off, face
// culling on and no translucency, with keys 4 to 7 present but empty.
const QStringList defaultSettings = { "1=0", "2=-1", "3=0", "4=", "5=", "6=", "7=" };

// The desktop icons other than This Computer, in drawing order.
QList<engine::TGLBaseSceneObject*> iconsOf(halvorn3d::TForm1& form)
{
    // This Computer carries TagIcon as well, so the tag alone would count it; its hint is what
    // tells it apart, and without that test each size expected below would be one too low.
    QList<engine::TGLBaseSceneObject*> icons;
    for (engine::TGLBaseSceneObject* object : form.Model().SceneRoot()->children())
        if (object->Tag() == TagIcon && object->Hint() != ThisComputerHint)
            icons << object;
    return icons;
}

} // namespace

// Two saves under one name give two list entries but a single pair of files. Deleting the first
// entry removes that pair, so the entry left over names a file that is gone, and loading it must
// only show a message.
TEST(DeskManagerWindow, SaveTwiceDeleteThenTheOtherEntryLoadsWithTheMissingFileMessage)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    halvorn3d::TForm1& form = shell.start();
    form.Model().CreateIcon(0, "Notes", "/home/u/notes.txt", { 1.f, 0.5f, -5.f }, 0.5f);
    TFormDM dm(shell.folder(), shell.folder(), form.DesktopManagerCommands());
    dm.FormCreate();

    dm.RxSpeedButton3Click(); // "My_Desktop", as the window starts
    dm.RxSpeedButton3Click();
    EXPECT_EQ(dm.DesktopNames(), QStringList({ "My_Desktop", "My_Desktop" }));
    const QString desktop = shell.file("DFolder/My_Desktop");
    EXPECT_TRUE(QFileInfo(desktop).isFile());
    EXPECT_TRUE(QFileInfo(desktop + "d").isFile());

    dm.ListBox1->SetItemIndex(0);
    {
        // Lives for just this block: its timer has to be running while the click handler waits in
        // the modal box, and the script's Yes is what confirms the deletion.
        MessageAnswers answers({ QMessageBox::Yes });
        dm.RxSpeedButton5Click();
        EXPECT_EQ(answers.texts, QStringList({ "Can I really delete desktop named \"My_Desktop\" ?" }));
    }
    EXPECT_EQ(dm.DesktopNames(), QStringList({ "My_Desktop" }));
    EXPECT_FALSE(QFileInfo::exists(desktop));
    EXPECT_FALSE(QFileInfo::exists(desktop + "d"));

    dm.ListBox1->SetItemIndex(0);
    {
        // With an empty script the box is answered with OK.
        MessageAnswers answers;
        dm.RxSpeedButton4Click();
        EXPECT_EQ(answers.texts, QStringList({ "\"" + desktop + "\" <- File not exists." }));
    }
    // The refused load must leave the current desktop alone, so the icon made before the saves is
    // still there.
    ASSERT_EQ(iconsOf(form).size(), 1);
    EXPECT_EQ(iconsOf(form)[0]->Hint(), "/home/u/notes.txt");
}

TEST(DeskManagerWindow, ANamedDesktopComesBackInPlaceOfTheCurrentOne)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    halvorn3d::TForm1& form = shell.start();
    form.Model().CreateIcon(1, "Work", "/home/u/work", { -1.f, 0.5f, -6.f }, 0.5f);
    TFormDM dm(shell.folder(), shell.folder(), form.DesktopManagerCommands());
    dm.FormCreate();
    dm.Edit1->SetText("Work");
    dm.SaveNamedDesktop();

    // Made after the save, so it is not in the file: the load has to take it away, not add "Work"
    // beside it.
    form.Model().CreateIcon(3, "Later", "/home/u/later", { 1.f, 0.5f, -6.f }, 0.5f);
    ASSERT_EQ(iconsOf(form).size(), 2);
    dm.ListBox1->SetItemIndex(0);
    dm.LoadNamedDesktop();
    const auto icons = iconsOf(form);
    ASSERT_EQ(icons.size(), 1);
    EXPECT_EQ(icons[0]->Hint(), "/home/u/work");
    EXPECT_EQ(form.Model().Records.GetTitle(icons[0]->Name()), "Work");
}

TEST(DesktopImportWindow, ThreeFilesGiveThreeCubesAndImportingAgainAddsNothing)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    halvorn3d::TForm1& form = shell.start();
    QTemporaryDir desktopDir;
    const QString d = desktopDir.path() + u'/';
    for (const char* name : { "Documents.txt", "b.png", "c.pdf" })
        WriteTextLines(d + name, {});

    ImportDesktopFolder(form.Model(), desktopDir.path(), form.PanelControls().newIconColour->Color());
    const auto icons = iconsOf(form);
    ASSERT_EQ(icons.size(), 3);
    // The import orders names without regard to case: by character code "Documents.txt" would come
    // first, as 'D' (68) is below 'b' (98). Each cube stands 1.5 to the right of the one before:
    // -3.5, -2, -0.5.
    const struct {
        const char* title;
        float x;
    } expected[] = { { "b.png", -3.5f }, { "c.pdf", -2.f }, { "Documents.txt", -0.5f } };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto* cube = dynamic_cast<engine::TGLCube*>(icons[i]);
        ASSERT_TRUE(cube);
        EXPECT_EQ(cube->Hint(), d + expected[i].title);
        // The title is recorded whole, 13 characters for "Documents.txt", although the maximum
        // title checked below is 5.
        EXPECT_EQ(form.Model().Records.GetTitle(cube->Name()), expected[i].title);
        EXPECT_EQ(form.Model().Records.GetColour(cube->Name()), 0xFFFF00); // aqua
        EXPECT_EQ(form.Model().Records.GetMaxTitle(cube->Name()), 5);
        EXPECT_FLOAT_EQ(cube->Position().x(), expected[i].x);
        EXPECT_FLOAT_EQ(cube->Position().y(), 0.2f);
        EXPECT_FLOAT_EQ(cube->Position().z(), -6.7f);
        EXPECT_FLOAT_EQ(cube->Width(), 0.4f);
        EXPECT_FLOAT_EQ(cube->Height(), 0.4f);
        EXPECT_FLOAT_EQ(cube->Depth(), 0.4f);
    }
    EXPECT_FALSE(form.Model().Titles.cut);

    ImportDesktopFolder(form.Model(), desktopDir.path(), form.PanelControls().newIconColour->Color());
    // Compares object pointers, so icons removed and made afresh would fail here even with equal
    // names and places.
    EXPECT_EQ(iconsOf(form), icons);
}
