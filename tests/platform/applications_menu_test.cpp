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

// Checks how desktop entries become menus, commands, trusted launchers and open-with lists. Menu
// tests read the fixed tree under kFixtures through fixtureOptions(); launcher and open-with tests
// write their own entries into temporary folders, so each case can set its own keys and execute
// bit. A loaded menu is a list of groups holding entries: outline() flattens it for whole
// comparisons, while findEntry() points into it. Starts mostly go to a FakeWindowSystem that
// records the argument lists; one test starts a real process, which reports its arguments through
// a file.
const QString kFixtures = QStringLiteral(HV_TEST_FIXTURES "/platform");

// Writes a file into folder, made executable when asked; returns its path.
QString writeFileIn(const QTemporaryDir& folder, const QString& name, const QByteArray& text, bool executable)
{
    // Only an EXPECT, because gtest's ASSERT macros return without a value and so cannot be used
    // in a function that returns the path.
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    // The execute bit is added to the permissions already there, so the file stays readable. In
    // the launcher tests this bit alone separates a trusted launcher from one that merely arrived.
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return file.fileName();
}

// By default the locale is empty, which gives the untranslated names, and the desktop is XFCE, so
// the OnlyShowIn and NotShowIn fixtures are judged against XFCE unless a test says otherwise.
ApplicationsMenuOptions fixtureOptions(const QString& locale = {}, QStringList desktops = { "XFCE" })
{
    ApplicationsMenuOptions options;
    // The order is the priority: an id present in both folders is taken from xdg-high, and an
    // entry hidden there also hides its copy in xdg-low.
    options.dataDirs = { kFixtures + "/xdg-high", kFixtures + "/xdg-low" };
    options.locale = locale;
    options.currentDesktops = std::move(desktops);
    return options;
}

// "Title: name, name" per group, for comparing whole menus at a glance.
QStringList outline(const QList<ApplicationsGroup>& groups)
{
    QStringList lines;
    for (const ApplicationsGroup& group : groups) {
        QStringList names;
        for (const DesktopEntry& entry : group.entries)
            names << entry.name;
        // Groups and names keep the order of the menu, so a comparison with an outline checks the
        // sorting as well as the contents.
        lines << group.title + ": " + names.join(", ");
    }
    return lines;
}

// The result points into groups, so the caller must keep the menu in a variable while it uses the
// entry; a temporary menu would leave the pointer dangling. It is null when no group holds the id,
// which is why tests assert it before reading several fields.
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
        "Accessories: Text Editor", "Development: Argument Dump", "Games: quoted game",
        "Multimedia: Player",       "Other: Plain Tool",
    };
    EXPECT_EQ(outline(menu), expected);
    // The fourth group is titled "Multimedia" but its category is still the key "AudioVideo": code
    // that looks for a group should compare the category, not the title.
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
    // With "ubuntu" and "GNOME" together, one matching name is enough: GNOME brings in "Settings
    // Panel" although nothing matches "ubuntu". With no desktop at all, entries limited by
    // OnlyShowIn stay out, while "Not In XFCE" appears because nothing excludes it.
    const Case cases[] = {
        { { "XFCE" }, {} },
        { { "KDE" }, { "KDE Only", "Not In XFCE" } },
        { { "ubuntu", "GNOME" }, { "Not In XFCE", "Settings Panel" } },
        { {}, { "Not In XFCE" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktops.join(':').toStdString());
        QStringList names;
        // The range loop keeps the returned menu alive until it ends, so the references to its
        // groups and entries stay valid here without a named variable.
        for (const ApplicationsGroup& group : loadApplicationsMenu(fixtureOptions({}, c.desktops)))
            if (group.category == "System" || group.category == "Settings")
                for (const DesktopEntry& entry : group.entries)
                    names << entry.name;
        // Names are gathered across two groups, so they are sorted to make the comparison
        // independent of the order of the groups.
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
    // The fallback works for each key separately. "de_CH" has its own name but takes the comment
    // from plain German, and "sr_RS@latin" has a translated name beside the untranslated comment.
    // A language without translations, such as "fr_FR", gets the plain values.
    const Case cases[] = {
        { "", "Text Editor", "Edit text files" },
        { "C.UTF-8", "Text Editor", "Edit text files" },
        { "de_DE.UTF-8", "Texteditor", "Textdateien bearbeiten" },
        { "de_CH.UTF-8", "Texteditor (Schweiz)", "Textdateien bearbeiten" },
        { "de", "Texteditor", "Textdateien bearbeiten" },
        { "sr_RS@latin", "Uređivač teksta", "Edit text files" },
        { "fr_FR", "Text Editor", "Edit text files" },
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
    // An argument with spaces and inner double quotes arrives whole, with the quotes around it
    // gone. Single quotes do not quote in Exec, so 'single' keeps them as ordinary characters.
    const QStringList expected = { "/opt/My Games/run", "--title", "a \"b\" c", "--cost",  "$5", "--path",
                                   "C:\\dir",           "--file=", "100%",      "'single'" };
    EXPECT_EQ(game->argv, expected);
    EXPECT_EQ(game->workingDirectory, "/opt/My Games");
    EXPECT_EQ(findEntry(menu, "editor.desktop")->argv, (QStringList { "hv-editor", "--new-window" }));

    struct Case {
        const char* exec;
        // No value means the quoting is broken; an empty list means the text was valid but held no
        // arguments. The two must stay distinct, as the last two cases show.
        std::optional<QStringList> argv;
    };
    // A bare field code removes its whole argument, so "app %U %i" leaves just "app". Inside
    // quotes the code is removed but the argument stays, so "app \"%f\"" gives "app" and an empty
    // string. An unknown code such as %x is kept as text.
    const Case cases[] = {
        { "app", QStringList { "app" } },
        { "  app   --a\t--b  ", QStringList { "app", "--a", "--b" } },
        { "app %U %i %c %k %d %D %n %N %v %m", QStringList { "app" } },
        { "app \"%f\"", QStringList { "app", "" } },
        { "app \"\"", QStringList { "app", "" } },
        { "app %x", QStringList { "app", "%x" } },
        { "app \"open", std::nullopt },
        { "", QStringList {} },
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
    // The terminal, its "-e" and the program are separate arguments, so nothing has to be quoted
    // again for the terminal.
    EXPECT_EQ(fake.actions().last().arguments, (QStringList { "x-terminal-emulator", "-e", "player" }));

    // A real start: shell characters in Exec stay text, because no shell ever sees them.
    QTemporaryDir scratch;
    const QString dumpFile = scratch.filePath("arguments");
    const QByteArray oldPath = qgetenv("PATH");
    // The fixture programs go in front so that they are found by name first, with the old PATH
    // behind them for whatever else is needed. Both variables must be set before the start because
    // the child inherits the environment of that moment; PATH can therefore be put back straight
    // after it.
    qputenv("PATH", QFile::encodeName(kFixtures + "/bin") + ":" + oldPath);
    qputenv("HV_ARGDUMP_FILE", QFile::encodeName(dumpFile));
    const DesktopEntry* dump = findEntry(menu, "argdump.desktop");
    ASSERT_TRUE(dump);
    EXPECT_TRUE(startDetachedProgram(dump->argv));
    qputenv("PATH", oldPath);

    (void)QTest::qWaitFor([&] { return QFile::exists(dumpFile); }, 5000); // a missing file fails below
    QFile file(dumpFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // One line per argument: "two words" on a single line shows that its space did not split it,
    // and $HOME and the backquotes would have been replaced had a shell read them.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), "two words\n'single'\n$HOME;echo\n`id`\n");
}

TEST(ApplicationsMenu, FieldCodesExpandByTheDesktopEntryRules)
{
    // In order: the files, the icon for %i, the name for %c and the launcher's own path for %k.
    // The first file has a space in its name, to show that expanded values are not split again.
    const ExecFields fields {
        { "/home/u/a b.txt", "/home/u/c.png" }, "xterm-color", "X Term", "/home/u/Desktop/x.desktop"
    };
    const ExecFields noFiles { {}, "", "Viewer", "/x.desktop" };
    struct Case {
        const char* exec;
        // A reference is enough, since both field sets are locals that outlive the table.
        const ExecFields& fields;
        // The outer list has one item per start of the program and the inner one holds that
        // start's arguments; no value means broken quoting.
        std::optional<QList<QStringList>> commands;
    };
    // Two files with %f give two commands, but "%f %F" gives one, in which %f stands for the first
    // file: "/home/u/a b.txt" appears twice, followed by "/home/u/c.png". A quoted "%f" is not
    // expanded and does not multiply the starts, so two files still give one command with an empty
    // argument.
    const Case cases[] = {
        // Lists: every file, each one argument.
        { "view %F", fields, QList<QStringList> { { "view", "/home/u/a b.txt", "/home/u/c.png" } } },
        { "view %U --x", fields, QList<QStringList> { { "view", "/home/u/a b.txt", "/home/u/c.png", "--x" } } },
        // One file a start: several files start the program once each.
        { "view %f", fields, QList<QStringList> { { "view", "/home/u/a b.txt" }, { "view", "/home/u/c.png" } } },
        { "view --file=%u", fields,
          QList<QStringList> { { "view", "--file=/home/u/a b.txt" }, { "view", "--file=/home/u/c.png" } } },
        // A list wins over a single code: one start.
        { "view %f %F", fields,
          QList<QStringList> { { "view", "/home/u/a b.txt", "/home/u/a b.txt", "/home/u/c.png" } } },
        // No files: the codes drop their arguments.
        { "view %f %F %u %U", noFiles, QList<QStringList> { { "view" } } },
        // The icon is two arguments, and nothing without one.
        { "xterm %i -e top", fields, QList<QStringList> { { "xterm", "--icon", "xterm-color", "-e", "top" } } },
        { "xterm %i", noFiles, QList<QStringList> { { "xterm" } } },
        // Name and location, alone (one argument, spaces and all) or inside another.
        { "app %c --from=%k", fields, QList<QStringList> { { "app", "X Term", "--from=/home/u/Desktop/x.desktop" } } },
        // Deprecated codes, a literal percent, a list inside another argument, quotes.
        { "app %d %D %n %N %v %m 100%% --all=%F", noFiles, QList<QStringList> { { "app", "100%", "--all=" } } },
        { "app \"%f\" %x", fields, QList<QStringList> { { "app", "", "%x" } } },
        { "app \"open", fields, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(expandExec(QString::fromUtf8(c.exec), c.fields), c.commands) << c.exec;
}

TEST(Launchers, OnlyTrustedLaunchersRunAndStartAtHomeOrTheirPath)
{
    QTemporaryDir home;
    auto write = [&](const QString& name, const QByteArray& text, bool executable) {
        return writeFileIn(home, name, text, executable);
    };
    // NoDisplay and OnlyShowIn=KDE would both keep this entry out of the XFCE menu that the
    // options describe, so a successful launch shows that those keys do not matter for a trusted
    // launcher.
    const QByteArray xterm = "[Desktop Entry]\nType=Application\nName=XTerm\nName[de]=X-Terminal\nIcon=xterm-color\n"
                             "Exec=xterm %i -T %c\nNoDisplay=true\nOnlyShowIn=KDE;\n";
    const QString trusted = write("xterm.desktop", xterm, true);
    // The text is the same as in the trusted launcher; only the execute bit is missing, so a
    // refusal can come from nothing else.
    const QString arrived = write("arrived.desktop", xterm, false);
    const QString hidden = write("gone.desktop", xterm + "Hidden=true\n", true);
    const QString link = write("link.desktop", "[Desktop Entry]\nType=Link\nName=L\nURL=https://x/\n", true);
    const QString script = write("run.sh", "#!/bin/sh\n", true);
    ApplicationsMenuOptions options = fixtureOptions("de_DE.UTF-8");

    // Marked as trusted: runs whatever its menu keys say, localised, at home.
    const std::optional<DesktopEntry> entry = trustedLauncher(trusted, options);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, "X-Terminal");
    // %i turns into two arguments, and %c takes the name already chosen for the German locale, not
    // the plain "XTerm".
    EXPECT_EQ(entry->argv, (QStringList { "xterm", "--icon", "xterm-color", "-T", "X-Terminal" }));
    FakeWindowSystem fake;
    EXPECT_TRUE(launchEntry(*entry, fake));
    EXPECT_EQ(fake.lastWorkingDirectory(), QDir::homePath());
    // Not trusted, deleted, not an application, not a launcher: documents, run nothing.
    for (const QString& target : { arrived, hidden, link, script, home.filePath("missing.desktop") })
        EXPECT_FALSE(trustedLauncher(target, options)) << target.toStdString();
    // Installed among the applications: trusted as the menu is.
    options.dataDirs.prepend(home.path());
    ASSERT_TRUE(QDir(home.path()).mkdir("applications"));
    // The copy has no execute bit either, so it is trusted purely for lying in the applications
    // folder of a data folder.
    ASSERT_TRUE(QFile::copy(arrived, home.filePath("applications/arrived.desktop")));
    EXPECT_TRUE(trustedLauncher(home.filePath("applications/arrived.desktop"), options));

    // Files given to a one-file launcher start it once each, in its Path.
    DesktopEntry viewer = *entry;
    // Only exec changes; argv still holds the xterm command. The recorded "view" commands show
    // that launchEntry() expands exec afresh with the files it is given.
    viewer.exec = "view %f";
    viewer.workingDirectory = "/srv/pictures";
    // Drops the earlier xterm start, so the count of two below covers only the viewer.
    fake.clearActions();
    EXPECT_TRUE(launchEntry(viewer, fake, { "/a.png", "/b.png" }));
    ASSERT_EQ(fake.actions().size(), 2);
    EXPECT_EQ(fake.actions()[0].arguments, (QStringList { "view", "/a.png" }));
    EXPECT_EQ(fake.actions()[1].arguments, (QStringList { "view", "/b.png" }));
    EXPECT_EQ(fake.lastWorkingDirectory(), "/srv/pictures");
}

TEST(Launchers, WhatStandsInTheWayOfOpeningIsToldBeforeAnyOpenerIsAsked)
{
    QTemporaryDir home;
    auto write = [&](const QString& name, const QByteArray& text, bool executable) {
        return writeFileIn(home, name, text, executable);
    };
    // Every launcher below adds its own keys to this text, so the cases differ only in their
    // commands and the execute bit.
    const QByteArray entry = "[Desktop Entry]\nType=Application\nName=Tool\n";
    const QString document = write("notes.txt", "x", false);
    const QString installed = write("sh.desktop", entry + "Exec=sh -c true\n", true);
    // Exec names a program that exists, so the reason can come only from TryExec.
    const QString noTryExec = write("try.desktop", entry + "TryExec=hv-no-such-tool\nExec=sh\n", true);
    // The path has spaces and is quoted in Exec; the expected message shows it without the quotes
    // and without the field code.
    const QString noExec = write("exec.desktop", entry + "Exec=\"/opt/hv no such/tool\" %f\n", true);
    // Its program is missing too, but without the execute bit it counts as a document, so the
    // missing program must not be reported.
    const QString untrusted = write("arrived.desktop", entry + "Exec=hv-no-such-tool\n", false);
    const QString link = write("link.desktop", "[Desktop Entry]\nType=Link\nName=L\nURL=https://x/\n", true);
    ASSERT_TRUE(QDir(home.path()).mkdir("Folder"));
    const ApplicationsMenuOptions options = fixtureOptions();
    const struct {
        QString target;
        QString reason; // empty: nothing stands in the way
    } cases[] = {
        { document, {} },
        { home.filePath("Folder"), {} },
        { installed, {} },
        { home.filePath("gone.pdf"), "It is not there: it was removed or renamed, or its drive is not mounted." },
        { document + "/inside", "It is not there: it was removed or renamed, or its drive is not mounted." },
        { noTryExec, "The program \"hv-no-such-tool\" of the launcher \"Tool\" is not installed (" + noTryExec + ")." },
        { noExec, "The program \"/opt/hv no such/tool\" of the launcher \"Tool\" is not installed (" + noExec + ")." },
        // Not run by a double-click: a document for the opener, whatever its command names.
        { untrusted, {} },
        { link, {} },
        { "https://example.org/", {} },
        { "", "There is nothing to open." },
    };
    for (const auto& c : cases)
        EXPECT_EQ(whyTargetCannotOpen(c.target, options), c.reason) << c.target.toStdString();
}

TEST(OpenWith, TheDefaultsComeFirstThenTheTypesOwnThenTheInheritedAndRemovedOnesNever)
{
    QTemporaryDir data, config;
    ASSERT_TRUE(QDir(data.path()).mkpath("applications"));
    // The file is closed as the lambda returns, which writes out its buffer before any lookup. The
    // extra text follows MimeType, so NoDisplay and Hidden land in the same group.
    auto entry = [&](const char* id, const char* name, const char* types, const char* more = "") {
        QFile file(data.filePath(QString("applications/") + id));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[Desktop Entry]\nType=Application\nName=") + name + "\nExec=" + name
                   + " %F\nMimeType=" + types + "\n" + more);
    };
    entry("viewer.desktop", "Viewer", "image/png;image/jpeg;");
    entry("paint.desktop", "Paint", "image/png;");
    entry("open-only.desktop", "Quick Look", "image/png;", "NoDisplay=true\n"); // opens files, not in the menu
    entry("unwanted.desktop", "Unwanted", "image/png;");
    entry("editor.desktop", "Editor", "text/plain;");
    entry("cedit.desktop", "C Editor", "text/x-csrc;");
    // Declares no type at all, so it can be offered for C sources only through the added
    // association in mimeapps.list.
    entry("addon.desktop", "Addon", "");
    entry("gone.desktop", "Gone", "image/png;", "Hidden=true\n");
    QFile list(config.filePath("mimeapps.list"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("[Default Applications]\nimage/png=paint.desktop;missing.desktop;\n"
               "[Added Associations]\ntext/x-csrc=addon.desktop;\n"
               "[Removed Associations]\nimage/png=unwanted.desktop;\n");
    // The list stays in scope to the end of the test, so without this close its text could still
    // be in the buffer when the lookup reads the file.
    list.close();
    ApplicationsMenuOptions options;
    options.dataDirs = { data.path() };
    options.configDirs = { config.path() };
    auto names = [&](const char* type) {
        QStringList result;
        for (const DesktopEntry& e : applicationsFor(type, options))
            result << e.name;
        return result;
    };
    // Paint leads as the default although Viewer was written first. The missing default is
    // skipped, "Unwanted" is removed by the list and "Gone" is hidden, while "Quick Look" stays
    // because NoDisplay affects only the menu.
    EXPECT_EQ(names("image/png"), (QStringList { "Paint", "Quick Look", "Viewer" }));
    // The added association comes first, then the editor that names text/x-csrc itself, then the
    // text/plain editor, reached because C source is a kind of plain text.
    EXPECT_EQ(names("text/x-csrc"), (QStringList { "Addon", "C Editor", "Editor" }));
    EXPECT_EQ(names("application/x-nothing-opens-this"), QStringList {});
}

TEST(ApplicationsMenu, MissingFoldersGiveAnEmptyMenu)
{
    ApplicationsMenuOptions options;
    options.dataDirs = { "/nonexistent/hv-data" };
    EXPECT_TRUE(loadApplicationsMenu(options).isEmpty());
}

} // namespace
