// The widget pieces: the applications menu popup, "Open With" and the file-properties dialog.
#include "platform/fake_window_system.h"
#include "platform/ui/applications_menu_popup.h"
#include "platform/ui/file_properties_dialog.h"
#include "platform/ui/open_with_menu.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace platform;

namespace {

TEST(ApplicationsMenuPopup, ShowsOneSubmenuPerGroupAndStartsTheChosenProgram)
{
    DesktopEntry editor;
    editor.id = "editor.desktop";
    // A single ampersand in an action's text marks a keyboard mnemonic and would not be shown, so
    // the menu has to double it; the outline below expects "Text && Code".
    editor.name = "Text & Code";
    editor.argv = { "hv-editor", "--new-window" };
    DesktopEntry game;
    game.id = "game.desktop";
    game.name = "Game";
    game.argv = { "hv-game" };
    game.workingDirectory = "/opt/game";
    const QList<ApplicationsGroup> groups = { { "Utility", "Accessories", { editor } }, { "Game", "Games", { game } } };

    FakeWindowSystem system;
    ApplicationsMenuPopup menu(groups, system);
    QStringList outline;
    for (QAction* groupAction : menu.actions()) {
        outline << groupAction->text();
        for (QAction* entryAction : groupAction->menu()->actions())
            outline << "  " + entryAction->text();
    }
    EXPECT_EQ(outline, (QStringList { "Accessories", "  Text && Code", "Games", "  Game" }));

    bool reported = false;
    // Both conditions go into one flag: it stays false if the signal does not come, names another
    // entry or reports a failed start.
    QObject::connect(&menu, &ApplicationsMenuPopup::entryLaunched, [&](const DesktopEntry& entry, bool started) {
        reported = entry.id == "game.desktop" && started;
    });
    // Second group, first entry: the game, which is the one with a working directory to pass on.
    menu.actions().at(1)->menu()->actions().at(0)->trigger();
    EXPECT_TRUE(reported);
    EXPECT_EQ(system.actions().last(), (FakeWindowSystem::Action { "startProgram", 0, { "hv-game" } }));
    EXPECT_EQ(system.lastWorkingDirectory(), "/opt/game");
}

TEST(OpenWithMenu, ListsTheApplicationsOfTheFilesTypeAndStartsTheChosenOneWithTheFile)
{
    QTemporaryDir data, files;
    ASSERT_TRUE(QDir(data.path()).mkpath("applications"));
    QFile viewer(data.filePath("applications/viewer.desktop"));
    ASSERT_TRUE(viewer.open(QIODevice::WriteOnly));
    // The MimeType line ties this program to PNG pictures, and %f marks where the chosen file's
    // path goes in the command.
    viewer.write(
        "[Desktop Entry]\nType=Application\nName=Pictures & More\nExec=hv-view --one %f\nMimeType=image/png;\n");
    viewer.close();
    // No extension: a picture by its content.
    const QString picture = files.filePath("holiday");
    // The format is named because QImage otherwise picks it from the file's extension, and this
    // file has none.
    ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(picture, "PNG"));
    ApplicationsMenuOptions options;
    options.dataDirs = { data.path() };

    FakeWindowSystem system;
    QMenu menu;
    // Filling has to replace what the menu held: the size of 1 checked below fails if this action
    // survives.
    menu.addAction("left from before");
    QString launched;
    fillOpenWithMenu(menu, picture, options, system,
                     [&](const DesktopEntry& entry, bool started) { launched = started ? entry.id : QString(); });
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions()[0]->text(), "Pictures && More");
    menu.actions()[0]->trigger();
    EXPECT_EQ(launched, "viewer.desktop");
    // %f has become the path as one argument of its own, with the program's other arguments kept
    // in order.
    EXPECT_EQ(system.actions().last().arguments, (QStringList { "hv-view", "--one", picture }));

    // A type nothing opens says so, and a named pipe is typed by its name without being read.
    const QString pipe = files.filePath("pipe.xyz-nothing");
    // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
    // here does, so code that looked into its content would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // The same menu is filled again, so the viewer's entry from the first filling must go as well.
    fillOpenWithMenu(menu, pipe, options, system);
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_FALSE(menu.actions()[0]->isEnabled());
    EXPECT_TRUE(menu.actions()[0]->text().startsWith("No application opens"));
}

TEST(FilePropertiesDialog, ShowsTheFactsOfAFile)
{
    QTemporaryDir dir;
    // The name holds markup and an ampersand, so a label that guessed at rich text or a title that
    // altered the text would show up.
    const QString path = dir.filePath("<i>notes & more.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2048, 'x'));
    // Closing writes out the buffered bytes; the dialog has to find the full 2048 on disk.
    file.close();

    FilePropertiesDialog dialog(path);
    // Finds a label by its object name. A label that is not there yields a marker text, so the
    // expectation fails with a readable message instead of a null pointer ending the run.
    auto text = [&](const char* name) {
        QLabel* label = dialog.findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<missing>");
    };
    EXPECT_EQ(dialog.windowTitle(), "<i>notes & more.txt Properties");
    EXPECT_EQ(text("name"), "<i>notes & more.txt");
    // QLabel guesses the format by default and could take the <i> for markup.
    EXPECT_EQ(dialog.findChild<QLabel*>("name")->textFormat(), Qt::PlainText);
    EXPECT_TRUE(text("type").endsWith("(text/plain)")) << text("type").toStdString();
    EXPECT_EQ(text("location"), dir.path());
    EXPECT_EQ(text("size"), "2.00 KiB (2048 bytes)"); // the tests run in the C locale
    EXPECT_FALSE(text("modified").isEmpty());
    // Only the owner's first two bits are checked, since the group's and others' depend on the
    // umask.
    EXPECT_TRUE(text("permissions").startsWith("rw")) << text("permissions").toStdString();

    FilePropertiesDialog missing(dir.filePath("gone"));
    EXPECT_EQ(missing.findChild<QLabel*>("type")->text(), "Not found");
}

} // namespace
