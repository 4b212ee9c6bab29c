// The two widget pieces: the applications menu popup and the file-properties dialog.
#include "platform/fake_window_system.h"
#include "platform/ui/applications_menu_popup.h"
#include "platform/ui/file_properties_dialog.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(ApplicationsMenuPopup, ShowsOneSubmenuPerGroupAndStartsTheChosenProgram)
{
    DesktopEntry editor;
    editor.id = "editor.desktop";
    editor.name = "Text & Code";
    editor.argv = {"hv-editor", "--new-window"};
    DesktopEntry game;
    game.id = "game.desktop";
    game.name = "Game";
    game.argv = {"hv-game"};
    game.workingDirectory = "/opt/game";
    const QList<ApplicationsGroup> groups = {{"Utility", "Accessories", {editor}}, {"Game", "Games", {game}}};

    FakeWindowSystem system;
    ApplicationsMenuPopup menu(groups, system);
    QStringList outline;
    for (QAction* groupAction : menu.actions()) {
        outline << groupAction->text();
        for (QAction* entryAction : groupAction->menu()->actions())
            outline << "  " + entryAction->text();
    }
    // The ampersand comes out doubled because a single one in a QAction's text marks the shortcut
    // letter and would not be shown.
    EXPECT_EQ(outline, (QStringList{"Accessories", "  Text && Code", "Games", "  Game"}));

    bool reported = false;
    QObject::connect(&menu, &ApplicationsMenuPopup::entryLaunched, [&](const DesktopEntry& entry, bool started) {
        reported = entry.id == "game.desktop" && started;
    });
    // Index 1 is the "Games" group and index 0 its only entry. No event loop runs here, so the
    // signal has to arrive before trigger() returns.
    menu.actions().at(1)->menu()->actions().at(0)->trigger();
    EXPECT_TRUE(reported);
    EXPECT_EQ(system.actions().last(), (FakeWindowSystem::Action{"startProgram", 0, {"hv-game"}}));
    EXPECT_EQ(system.lastWorkingDirectory(), "/opt/game");
}

TEST(FilePropertiesDialog, ShowsTheFactsOfAFile)
{
    QTemporaryDir dir;
    // The name holds markup and an ampersand, both legal in a Linux file name, to show that the
    // dialog prints them as they are.
    const QString path = dir.filePath("<i>notes & more.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2048, 'x'));
    file.close();

    FilePropertiesDialog dialog(path);
    // Finds a label by its object name; an absent one yields a marker text, so the check fails
    // with a readable message instead of following a null pointer.
    auto text = [&](const char* name) {
        QLabel* label = dialog.findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<missing>");
    };
    EXPECT_EQ(dialog.windowTitle(), "<i>notes & more.txt Properties");
    EXPECT_EQ(text("name"), "<i>notes & more.txt");
    // text() returns the same string whatever the format, so the format needs its own check:
    // QLabel's default, AutoText, could take the "<i>" for rich text.
    EXPECT_EQ(dialog.findChild<QLabel*>("name")->textFormat(), Qt::PlainText);
    EXPECT_TRUE(text("type").endsWith("(text/plain)")) << text("type").toStdString();
    EXPECT_EQ(text("location"), dir.path());
    EXPECT_EQ(text("size"), "2.00 KiB (2048 bytes)"); // the tests run in the C locale
    EXPECT_FALSE(text("modified").isEmpty());
    // Only the owner's bits are checked, as those for group and others depend on the umask of the
    // test run.
    EXPECT_TRUE(text("permissions").startsWith("rw")) << text("permissions").toStdString();

    FilePropertiesDialog missing(dir.filePath("gone"));
    EXPECT_EQ(missing.findChild<QLabel*>("type")->text(), "Not found");
}

} // namespace
