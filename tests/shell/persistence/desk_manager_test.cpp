// The desktop manager's rules over a recording stand-in for the main window: the name list and
// "deskI.dll", the refused names, and what deleting removes.
#include "shell/message_answers.h"
#include "test_support.h"

#include "common/atomic_file.h"
#include "common/errors.h"
#include "shell/ui/desktops/desk_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The desktops live in the user folder, the help page in the program folder: two folders, so a
// file looked for in the wrong one is missed.
struct ManagerFixture {
    QTemporaryDir dir;        // the user folder
    QTemporaryDir programDir; // the program folder
    QStringList calls;        // "save <file>", "load <file>", "apply"
    QStringList opened;       // documents handed to the opener
    bool failSave = false;
    // Declared last, so it is destroyed first. The manager writes "deskI.dll" when it goes and its
    // commands point back at this fixture, so both the folder and the lists above must still exist
    // then.
    std::unique_ptr<TFormDM> manager;

    // "DFolder" is made at once, so a test can put desktop files there before make().
    ManagerFixture() { QDir().mkpath(folder() + "DFolder"); }
    // Ends with a slash, so file names are appended directly, and cutting folder().size()
    // characters leaves a path relative to the user folder.
    QString folder() const { return dir.path() + u'/'; }
    QString programFolder() const { return programDir.path() + u'/'; }
    // Gives the desktop's own file. Its companion has the same path with "d" added: "Work" goes
    // with "Workd".
    QString desktop(const QString& name) const { return folder() + "DFolder/" + name; }

    // Saving writes the companion first, then the desktop, as the main window does.
    TFormDM& make()
    {
        // The list file is read during make(), so a test that needs a given "deskI.dll" writes it
        // before this call.
        DesktopCommands commands;
        commands.saveDesktop = [this](const QString& file) {
            // Noted before the failure check, so a save that fails still shows up in calls. The
            // folder prefix is cut off: "<user folder>/DFolder/Work" is noted as "save
            // DFolder/Work".
            calls << "save " + file.mid(folder().size());
            if (failSave)
                throw FileCreateError("Cannot create file \"" + file + "\". Disk full");
            WriteTextLines(file + u'd', { "companion" });
            WriteTextLines(file, { "desktop" });
        };
        // Loading reads no file here. It only leaves a note, and the separate "apply" note lets a
        // test check that the settings are applied after the load.
        commands.loadDesktop = [this](const QString& file) { calls << "load " + file.mid(folder().size()); };
        commands.applyLoadedSettings = [this] { calls << "apply"; };
        commands.openDocument = [this](const QString& path) { opened << path; };
        // The program folder comes first, then the user folder. Both are plain strings, so
        // swapping them would still compile; the tests of the list file and the help page would
        // then fail.
        manager = std::make_unique<TFormDM>(programFolder(), folder(), commands);
        manager->FormCreate();
        return *manager;
    }
};

} // namespace

TEST(DeskManager, StartsWithTheDesignedWindowAndAnEmptyListWithoutAListFile)
{
    ManagerFixture f;
    TFormDM& dm = f.make();
    EXPECT_EQ(dm.windowTitle(), "Halvorn 3D: Desktop Manager");
    EXPECT_TRUE(dm.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(dm.size(), QSize(467, 234));
    EXPECT_EQ(dm.Label1->Caption(), "Desktops : ");
    EXPECT_EQ(dm.Label2->Caption(), "Name : ");
    EXPECT_EQ(dm.Edit1->Text(), "My_Desktop");
    EXPECT_EQ(dm.RxSpeedButton3->toolTip(), "Save Current Desktop");
    EXPECT_EQ(dm.RxSpeedButton4->toolTip(), "Load Selected Desktop");
    EXPECT_EQ(dm.RxSpeedButton5->toolTip(), "Delete Selected Desktop");
    EXPECT_EQ(dm.RxSpeedButton1->toolTip(), "Help me");
    EXPECT_EQ(dm.Panel3->width(), 185);
    // A missing list file is no error: the manager starts with no names.
    EXPECT_TRUE(dm.DesktopNames().isEmpty());
}

// Four lines give four entries in file order. The empty line and the second "Work" stay, so an
// entry's index equals its line's index in the file.
TEST(DeskManager, ReadsTheListFileAsItIsEmptyLinesIncluded)
{
    ManagerFixture f;
    WriteTextLines(f.folder() + "deskI.dll", { "Work", "", "Work", "Games" });
    EXPECT_EQ(f.make().DesktopNames(), QStringList({ "Work", "", "Work", "Games" }));
}

TEST(DeskManager, SavingTwiceUnderOneNameListsItTwiceAndWritesTheList)
{
    ManagerFixture f;
    QDir(f.folder() + "DFolder").removeRecursively(); // a removed "DFolder" is made again
    TFormDM& dm = f.make();
    // The name is the one Edit1 starts with, "My_Desktop". Saving adds an entry without looking
    // for an equal one, so two clicks list it twice, while both saves go to the same two files.
    dm.RxSpeedButton3Click();
    dm.RxSpeedButton3Click();
    EXPECT_EQ(f.calls, QStringList({ "save DFolder/My_Desktop", "save DFolder/My_Desktop" }));
    EXPECT_EQ(dm.DesktopNames(), QStringList({ "My_Desktop", "My_Desktop" }));
    // The list is on disk right after the click, with no close needed, unlike after a deletion.
    // Each name ends in CR LF, the last one included.
    EXPECT_EQ(bytesOf(f.folder() + "deskI.dll"), "My_Desktop\r\nMy_Desktop\r\n");
    EXPECT_TRUE(QFileInfo(f.desktop("My_Desktop")).isFile());
    EXPECT_TRUE(QFileInfo(f.desktop("My_Desktopd")).isFile());
}

TEST(DeskManager, AFailedSaveListsNothingAndTheErrorReachesTheCaller)
{
    ManagerFixture f;
    TFormDM& dm = f.make();
    f.failSave = true;
    // Called directly rather than through a mouse click, so no error handler stands between the
    // command and the test, and the exception arrives here.
    EXPECT_THROW(dm.SaveNamedDesktop(), FileCreateError);
    EXPECT_TRUE(dm.DesktopNames().isEmpty());
    // The save command runs before the name is listed, so its failure leaves neither an entry in
    // memory nor a list file on disk.
    EXPECT_FALSE(QFileInfo::exists(f.folder() + "deskI.dll"));
}

// Names that are empty or would lead out of "DFolder" are refused with a message; nothing is
// saved and the list stays as it was.
TEST(DeskManager, RefusesNamesThatAreNoFileNameInsideTheDesktopFolder)
{
    // A null message means that the test checks just the opening sentence with the name in it; the
    // first two cases give the full text. The empty name is answered without the sentence about
    // dots and slashes.
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        { "", "Invalid name. \"\" is not valid name." },
        { "..", "Invalid name. \"..\" is not valid name. A desktop name cannot be \".\" or \"..\" and cannot "
                "contain \"/\" or \"\\\"." },
        { ".", nullptr },
        { "../ld", nullptr },
        { "a/b", nullptr },
        { "sub\\desk", nullptr },
        { "/tmp/x", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each name, so that calls and list entries of one case cannot show up
        // in the next.
        ManagerFixture f;
        TFormDM& dm = f.make();
        dm.Edit1->SetText(QString::fromUtf8(c.name));
        // Must exist before the click: it answers the message box and keeps its text for the
        // checks below.
        MessageAnswers answers;
        dm.RxSpeedButton3Click();
        // ASSERT, since texts[0] is read next and would be out of range if no message had come.
        ASSERT_EQ(answers.texts.size(), 1);
        if (c.message)
            EXPECT_EQ(answers.texts[0], c.message);
        else
            EXPECT_TRUE(answers.texts[0].startsWith(QString("Invalid name. \"%1\" is not valid name.").arg(c.name)));
        // The refusal comes before the save command, so not even an attempt is noted.
        EXPECT_TRUE(f.calls.isEmpty());
        EXPECT_TRUE(dm.DesktopNames().isEmpty());
    }
}

// "a" keeps its companion in "ad", which is the desktop file of "ad": neither may be saved
// beside the other.
TEST(DeskManager, RefusesANameWhoseFilesWouldOverwriteAnotherListedDesktop)
{
    // Traced through: with "a" listed, saving "ad" would write over the companion of "a". With
    // "ad" listed, saving "a" would write its companion over the desktop "ad". The check therefore
    // has to work in both directions.
    const struct {
        const char* listed;
        const char* typed;
    } cases[] = { { "a", "ad" }, { "ad", "a" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ManagerFixture f;
        // The listed name has no files in "DFolder" here, so the refusal rests on the list and not
        // on what is found on disk.
        WriteTextLines(f.folder() + "deskI.dll", { c.listed });
        TFormDM& dm = f.make();
        dm.Edit1->SetText(c.typed);
        MessageAnswers answers;
        dm.SaveNamedDesktop();
        ASSERT_EQ(answers.texts.size(), 1);
        // The typed name fills %1 and the listed one %2, so the message tells the user which
        // desktop stands in the way.
        EXPECT_EQ(answers.texts[0], QString("The desktop \"%1\" cannot be saved: its files would overwrite those of "
                                            "the desktop \"%2\". Please, choose another name.")
                                        .arg(c.typed, c.listed));
        EXPECT_TRUE(f.calls.isEmpty());
        EXPECT_EQ(dm.DesktopNames(), QStringList({ c.listed }));
    }
}

TEST(DeskManager, LoadAndDeleteWithoutASelectionOnlyAskForOne)
{
    ManagerFixture f;
    WriteTextLines(f.folder() + "deskI.dll", { "Work" });
    TFormDM& dm = f.make();
    // No answers are given in advance, as both messages are plain notices and not questions.
    MessageAnswers answers;
    dm.RxSpeedButton4Click();
    dm.RxSpeedButton5Click();
    // Two equal texts, one from the load button and one from the delete button. Delete asks for a
    // selection before it would ask for confirmation.
    EXPECT_EQ(answers.texts, QStringList(2, "Please, select an item from the list of desktops."));
    EXPECT_TRUE(f.calls.isEmpty());
    EXPECT_EQ(dm.DesktopNames(), QStringList({ "Work" }));
}

TEST(DeskManager, LoadsTheSelectedDesktopThenAppliesItsSettings)
{
    ManagerFixture f;
    WriteTextLines(f.folder() + "deskI.dll", { "Work", "Games" });
    TFormDM& dm = f.make();
    // Index 1 is the second line of the list, "Games".
    dm.ListBox1->SetItemIndex(1);
    dm.RxSpeedButton4Click();
    // The order matters: the settings can be applied only once the file has been loaded.
    EXPECT_EQ(f.calls, QStringList({ "load DFolder/Games", "apply" }));
}

// A hand-edited list may name files outside "DFolder", or "DFolder" itself: such entries load
// nothing, and deleting them removes the entry only.
TEST(DeskManager, EntriesThatAreNoFileNameNeitherLoadNorDeleteFiles)
{
    // Put after "DFolder/", "" names the folder itself, "../ld" the file "ld" in the user folder,
    // ".." the user folder, and "sub/x" something in a sub-folder.
    for (const char* name : { "", "../ld", "..", "sub/x" }) {
        SCOPED_TRACE(name);
        ManagerFixture f;
        WriteTextLines(f.folder() + "ld", { "the working desktop" });
        WriteTextLines(f.folder() + "DFolder/d", { "the desktop named d" }); // "" + "d"
        // The bad name comes first and "d" second. Deleting entry 0 must leave "d" listed and its
        // file in place, although "DFolder/" + "" + "d" is the path of that very file.
        WriteTextLines(f.folder() + "deskI.dll", { name, "d" });
        TFormDM& dm = f.make();
        dm.ListBox1->SetItemIndex(0);
        // Answers are used in order: Ok closes the refusal that loading shows, Yes confirms the
        // deletion.
        MessageAnswers answers({ QMessageBox::Ok, QMessageBox::Yes });
        dm.RxSpeedButton4Click();
        // Deletion still asks and still drops the entry, so a user can clear a bad line from the
        // list.
        dm.RxSpeedButton5Click();
        ASSERT_EQ(answers.texts.size(), 2);
        EXPECT_TRUE(answers.texts[0].startsWith(QString("Invalid name. \"%1\" is not valid name.").arg(name)));
        EXPECT_EQ(answers.texts[1], QString("Can I really delete desktop named \"%1\" ?").arg(name));
        EXPECT_TRUE(f.calls.isEmpty());
        EXPECT_EQ(dm.DesktopNames(), QStringList({ "d" }));
        // This is the file "../ld" leads to; it would be gone if the entry's path had been
        // followed.
        EXPECT_TRUE(QFileInfo(f.folder() + "ld").isFile());
        EXPECT_TRUE(QFileInfo(f.folder() + "DFolder/d").isFile());
    }
}

TEST(DeskManager, DeletesOnlyAfterYes)
{
    for (QMessageBox::StandardButton answer : { QMessageBox::No, QMessageBox::Cancel, QMessageBox::Yes }) {
        SCOPED_TRACE(int(answer));
        ManagerFixture f;
        TFormDM& dm = f.make();
        dm.Edit1->SetText("Work");
        dm.SaveNamedDesktop();
        dm.ListBox1->SetItemIndex(0);
        MessageAnswers answers({ answer });
        dm.RxSpeedButton5Click();
        EXPECT_EQ(answers.texts, QStringList({ "Can I really delete desktop named \"Work\" ?" }));
        // Cancel counts like No: entry and both files stay. Yes removes all three.
        const bool deleted = answer == QMessageBox::Yes;
        EXPECT_EQ(dm.DesktopNames().isEmpty(), deleted);
        EXPECT_EQ(QFileInfo::exists(f.desktop("Work")), !deleted);
        EXPECT_EQ(QFileInfo::exists(f.desktop("Workd")), !deleted);
    }
}

// The list file is written when the window closes or, failing that, when it is destroyed.
TEST(DeskManager, ADeletionReachesTheListFileAtCloseOrAtTheEnd)
{
    for (const bool closeFirst : { true, false }) {
        SCOPED_TRACE(closeFirst);
        ManagerFixture f;
        WriteTextLines(f.folder() + "deskI.dll", { "Work", "Games" });
        TFormDM& dm = f.make();
        dm.ListBox1->SetItemIndex(0);
        MessageAnswers answers({ QMessageBox::Yes });
        dm.DeleteNamedDesktop();
        // The deletion has changed just the list in memory so far; the file keeps both names until
        // the window closes or is destroyed.
        EXPECT_EQ(bytesOf(f.folder() + "deskI.dll"), "Work\r\nGames\r\n");
        if (closeFirst) {
            dm.show();
            dm.close();
            // Closing hides the window without destroying the manager, so dm stays valid until the
            // reset below.
            EXPECT_FALSE(dm.isVisible());
            EXPECT_EQ(bytesOf(f.folder() + "deskI.dll"), "Games\r\n");
            // Without emptying the file, the last check would pass on what the close had written
            // and prove nothing about the destroy handler.
            WriteTextLines(f.folder() + "deskI.dll", {}); // the destroy handler writes again
        }
        // Ends the manager while the fixture's folder still exists, so the file can be read
        // afterwards. dm must not be used from here on.
        f.manager.reset();
        EXPECT_EQ(bytesOf(f.folder() + "deskI.dll"), "Games\r\n");
    }
}

// Deleting one of two entries of a name deletes the desktop both name; a listed desktop whose
// file is the deleted one's companion stays whole.
TEST(DeskManager, DeletingRemovesTheNamedFilesOnly)
{
    ManagerFixture f;
    // Three files serve two desktops: "a" with the companion "ad", and "ad" with the companion
    // "add".
    WriteTextLines(f.folder() + "deskI.dll", { "a", "a", "ad" });
    for (const char* file : { "a", "ad", "add" })
        WriteTextLines(f.desktop(file), { file });
    TFormDM& dm = f.make();
    // Index 1 is the second "a"; the first stays listed after the deletion even though its file is
    // gone.
    dm.ListBox1->SetItemIndex(1);
    MessageAnswers answers({ QMessageBox::Yes });
    dm.DeleteNamedDesktop();
    EXPECT_EQ(dm.DesktopNames(), QStringList({ "a", "ad" }));
    EXPECT_FALSE(QFileInfo::exists(f.desktop("a")));
    // Normally the companion goes along with its desktop, but "ad" is itself a listed desktop
    // here, so it must survive the deletion of "a".
    EXPECT_TRUE(QFileInfo::exists(f.desktop("ad")));
    EXPECT_TRUE(QFileInfo::exists(f.desktop("add")));
}

// The user's clicks reach the commands; an error of one goes to the application's error handler.
TEST(DeskManager, TheToolButtonsRunTheirCommandsGuarded)
{
    ManagerFixture f;
    WriteTextLines(f.folder() + "deskI.dll", { "Work" });
    TFormDM& dm = f.make();
    dm.show();
    dm.ListBox1->SetItemIndex(0);
    QStringList errors;
    // The handler holds a reference to the local errors, so it is taken away again below before
    // that list goes out of scope.
    SetApplicationErrorHandler([&](const QString& message) { errors << message; });
    {
        // The single answer is for the delete question, the one message box these clicks bring up.
        // No keeps "Work" in the list.
        MessageAnswers answers({ QMessageBox::No });
        QTest::mouseClick(dm.RxSpeedButton4, Qt::LeftButton);
        QTest::mouseClick(dm.RxSpeedButton3, Qt::LeftButton);
        // The first save has succeeded; from here on the second click on the same button fails
        // inside its command.
        f.failSave = true;
        QTest::mouseClick(dm.RxSpeedButton3, Qt::LeftButton);
        QTest::mouseClick(dm.RxSpeedButton5, Qt::LeftButton);
        QTest::mouseClick(dm.RxSpeedButton1, Qt::LeftButton);
        // The failed save adds no text here: its error went to the handler and not to a message
        // box.
        EXPECT_EQ(answers.texts, QStringList({ "Can I really delete desktop named \"Work\" ?" }));
    }
    SetApplicationErrorHandler({});
    EXPECT_EQ(f.calls,
              QStringList({ "load DFolder/Work", "apply", "save DFolder/My_Desktop", "save DFolder/My_Desktop" }));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("Cannot create file"));
    EXPECT_EQ(dm.DesktopNames(), QStringList({ "Work", "My_Desktop" }));
    // The help page is looked for in the program folder; in the user folder the path would be
    // wrong.
    EXPECT_EQ(f.opened, QStringList({ f.programFolder() + "Help/3ddesktopmanager.htm" }));
    // The button whose command threw must not stay pressed.
    EXPECT_FALSE(dm.RxSpeedButton3->Down());
}
