// The applications menu on fixture desktop entries in two data folders (the first one more
// important), as XDG_DATA_HOME and XDG_DATA_DIRS would give them.
#include "platform/applications_menu.h"
#include "platform/fake_window_system.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// HV_TEST_FIXTURES must be a string literal given by the build, since it is joined to "/platform"
// at compile time.
const QString kFixtures = QStringLiteral(HV_TEST_FIXTURES "/platform");

// The defaults stand for a user without a locale on an XFCE desktop. A test that passes neither
// depends on both: the untranslated names and the entries hidden from XFCE follow from them.
ApplicationsMenuOptions fixtureOptions(const QString& locale = {}, QStringList desktops = {"XFCE"})
{
    ApplicationsMenuOptions options;
    // The order is part of the fixture: both tests that look at the editor's path or text rely on
    // xdg-high coming before xdg-low.
    options.dataDirs = {kFixtures + "/xdg-high", kFixtures + "/xdg-low"};
    options.locale = locale;
    options.currentDesktops = std::move(desktops);
    return options;
}

// "Title: name, name" per group, for comparing whole menus at a glance.
QStringList outline(const QList<ApplicationsGroup>& groups)
{
    // Groups and names keep the order of the menu, so comparing outlines checks the sorting as
    // well as the contents.
    QStringList lines;
    for (const ApplicationsGroup& group : groups) {
        QStringList names;
        for (const DesktopEntry& entry : group.entries)
            names << entry.name;
        lines << group.title + ": " + names.join(", ");
    }
    return lines;
}

// The pointer leads into the caller's list, so the menu must be kept in a variable for as long as
// the entry is used; a menu passed as a temporary would leave it dangling. Null when no group has
// the id.
const DesktopEntry* findEntry(const QList<ApplicationsGroup>& groups, const QString& id)
{
    for (const ApplicationsGroup& group : groups)
        for (const DesktopEntry& entry : group.entries)
            if (entry.id == id)
                return &entry;
    return nullptr;
}

TEST(ApplicationsMenu, GroupsVisibleEntriesByMainCategory)
{
    const QList<ApplicationsGroup> menu = loadApplicationsMenu(fixtureOptions());
    // Not shown: the hidden entry (and its installed copy further down), NoDisplay, KDE only,
    // not in XFCE, GNOME only, a link, a missing TryExec program and broken Exec quoting. The
    // editor comes from the more important folder.
    const QStringList expected = {
        "Accessories: Text Editor",
        "Development: Argument Dump",
        "Games: quoted game",
        "Multimedia: Player",
        "Other: Plain Tool",
    };
    EXPECT_EQ(outline(menu), expected);
    // The title is for show and the category is the key: the group titled "Multimedia" has the
    // category "AudioVideo".
    EXPECT_EQ(menu[3].category, "AudioVideo");
    ASSERT_TRUE(findEntry(menu, "sub-player.desktop")) << "ids of subfolders join with '-'";
    EXPECT_EQ(findEntry(menu, "editor.desktop")->filePath, kFixtures + "/xdg-high/applications/editor.desktop");
}

TEST(ApplicationsMenu, OnlyShowInAndNotShowInFollowTheCurrentDesktop)
{
    struct Case {
        QStringList desktops;
        QStringList systemGroup; // the names in "System" and "Settings"
    };
    // One matching name in the list of desktops is enough, as "GNOME" after "ubuntu" shows. With
    // no desktop at all an entry limited to certain desktops has nothing to match and stays out,
    // while one that only excludes XFCE is shown.
    const Case cases[] = {
        {{"XFCE"}, {}},
        {{"KDE"}, {"KDE Only", "Not In XFCE"}},
        {{"ubuntu", "GNOME"}, {"Not In XFCE", "Settings Panel"}},
        {{}, {"Not In XFCE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktops.join(':').toStdString());
        QStringList names;
        for (const ApplicationsGroup& group : loadApplicationsMenu(fixtureOptions({}, c.desktops)))
            if (group.category == "System" || group.category == "Settings")
                for (const DesktopEntry& entry : group.entries)
                    names << entry.name;
        // Sorted because the names come from two groups; this test is about which entries are
        // visible, not about their order.
        names.sort();
        EXPECT_EQ(names, c.systemGroup);
    }
}

TEST(ApplicationsMenu, NamesFollowTheLocale)
{
    struct Case {
        const char* locale;
        const char* name;
        const char* comment;
    };
    // Name and comment fall back separately: de_CH finds a Swiss name but takes the comment from
    // plain German, and sr_RS@latin finds a name but ends at the untranslated comment. The
    // encoding after the dot plays no part, and a language without any translation, like fr_FR,
    // gets the untranslated texts.
    const Case cases[] = {
        {"", "Text Editor", "Edit text files"},
        {"C.UTF-8", "Text Editor", "Edit text files"},
        {"de_DE.UTF-8", "Texteditor", "Textdateien bearbeiten"},
        {"de_CH.UTF-8", "Texteditor (Schweiz)", "Textdateien bearbeiten"},
        {"de", "Texteditor", "Textdateien bearbeiten"},
        {"sr_RS@latin", "Uređivač teksta", "Edit text files"},
        {"fr_FR", "Text Editor", "Edit text files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        const QList<ApplicationsGroup> menu = loadApplicationsMenu(fixtureOptions(QString::fromUtf8(c.locale)));
        const DesktopEntry* editor = findEntry(menu, "editor.desktop");
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->name, QString::fromUtf8(c.name));
        EXPECT_EQ(editor->comment, QString::fromUtf8(c.comment));
        EXPECT_EQ(editor->icon, "accessories-text-editor");
    }
}

TEST(ApplicationsMenu, ExecIsSplitIntoArgumentsWithoutFieldCodes)
{
    const QList<ApplicationsGroup> menu = loadApplicationsMenu(fixtureOptions());
    const DesktopEntry* game = findEntry(menu, "quoted.desktop");
    ASSERT_TRUE(game);
    // Quoting is already undone here: "a \"b\" c" is one argument with real quotes in it, and
    // "C:\\dir" holds a single backslash. Single quotes do not group anything and stay in the
    // text.
    const QStringList expected = {"/opt/My Games/run", "--title", "a \"b\" c", "--cost", "$5", "--path",
                                  "C:\\dir", "--file=", "100%", "'single'"};
    EXPECT_EQ(game->argv, expected);
    EXPECT_EQ(game->workingDirectory, "/opt/My Games");
    EXPECT_EQ(findEntry(menu, "editor.desktop")->argv, (QStringList{"hv-editor", "--new-window"}));

    struct Case {
        const char* exec;
        // No value means the line cannot be split, as with a quote left open; an empty line is no
        // error and gives a list without arguments.
        std::optional<QStringList> argv;
    };
    // A field code standing alone vanishes together with its argument, so ten of them after "app"
    // leave just "app". Inside quotes the argument itself remains, so "%f" in quotes becomes an
    // empty string. An unknown code such as %x is kept as text, and runs of blanks and tabs count
    // as one separator.
    const Case cases[] = {
        {"app", QStringList{"app"}},
        {"  app   --a\t--b  ", QStringList{"app", "--a", "--b"}},
        {"app %U %i %c %k %d %D %n %N %v %m", QStringList{"app"}},
        {"app \"%f\"", QStringList{"app", ""}},
        {"app \"\"", QStringList{"app", ""}},
        {"app %x", QStringList{"app", "%x"}},
        {"app \"open", std::nullopt},
        {"", QStringList{}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitExec(QString::fromUtf8(c.exec)), c.argv) << c.exec;
}

TEST(ApplicationsMenu, LaunchingPassesTheArgumentsAsTheyAre)
{
    const QList<ApplicationsGroup> menu = loadApplicationsMenu(fixtureOptions());
    const DesktopEntry* player = findEntry(menu, "sub-player.desktop");
    ASSERT_TRUE(player);
    FakeWindowSystem fake;
    EXPECT_TRUE(launchEntry(*player, fake));
    // This entry runs in a terminal, so the terminal program and its -e come in front of the
    // entry's own argument list.
    EXPECT_EQ(fake.actions().last().arguments, (QStringList{"x-terminal-emulator", "-e", "player"}));

    // A real start: shell characters in Exec stay text, because no shell ever sees them.
    QTemporaryDir scratch;
    const QString dumpFile = scratch.filePath("arguments");
    const QByteArray oldPath = qgetenv("PATH");
    // The fixture folder goes in front of the old PATH, so that the entry's program is found there
    // by its bare name. Both variables must be set before the start, because the new process
    // inherits them.
    qputenv("PATH", QFile::encodeName(kFixtures + "/bin") + ":" + oldPath);
    qputenv("HV_ARGDUMP_FILE", QFile::encodeName(dumpFile));
    const DesktopEntry* dump = findEntry(menu, "argdump.desktop");
    ASSERT_TRUE(dump);
    EXPECT_TRUE(startDetachedProgram(dump->argv));
    // Put back at once, since the environment is shared by all tests in this process.
    qputenv("PATH", oldPath);

    (void)QTest::qWaitFor([&] { return QFile::exists(dumpFile); }, 5000); // a missing file fails below
    QFile file(dumpFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // One line per argument: "two words" arrived as one argument, and $HOME, the semicolon and the
    // backquotes arrived unexpanded. A shell would have replaced $HOME and run id.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), "two words\n'single'\n$HOME;echo\n`id`\n");
}

TEST(ApplicationsMenu, MissingFoldersGiveAnEmptyMenu)
{
    ApplicationsMenuOptions options;
    // A data folder that does not exist adds nothing and is not an error.
    options.dataDirs = {"/nonexistent/hv-data"};
    EXPECT_TRUE(loadApplicationsMenu(options).isEmpty());
}

} // namespace
