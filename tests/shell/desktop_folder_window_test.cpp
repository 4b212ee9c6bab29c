// The user's desktop folder on the main window's desk: the first start shows it, and a watched
// folder's changes reach the icons through the file system's notices (inotify), waited for.
#include "shell_fixture.h"

#include "common/atomic_file.h"
#include "engine/scene.h"
#include "shell/model/scene/titles.h"
#include "shell/ui/accessories/preferences.h"
#include "toolkit/components.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QStringList defaultSettings = { "1=0", "2=-1", "3=0", "4=", "5=", "6=", "7=" };

// HOME and XDG_DESKTOP_DIR set for one test and put back after it.
class DesktopEnvironment {
public:
    DesktopEnvironment(const QString& home, const QString& desktop)
        : m_home(qgetenv("HOME")), m_desktop(qgetenv("XDG_DESKTOP_DIR")), m_config(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", QFile::encodeName(home));
        qunsetenv("XDG_CONFIG_HOME");
        if (desktop.isEmpty())
            qunsetenv("XDG_DESKTOP_DIR");
        else
            qputenv("XDG_DESKTOP_DIR", QFile::encodeName(desktop));
    }
    ~DesktopEnvironment()
    {
        restore("HOME", m_home);
        restore("XDG_DESKTOP_DIR", m_desktop);
        restore("XDG_CONFIG_HOME", m_config);
    }

private:
    static void restore(const char* name, const QByteArray& value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    QByteArray m_home, m_desktop, m_config;
};

engine::TGLBaseSceneObject* iconFor(halvorn3d::TForm1& form, const QString& target)
{
    for (engine::TGLBaseSceneObject* object : form.Model().SceneRoot()->children())
        if (object->Tag() == TagIcon && object->Hint() == target)
            return object;
    return nullptr;
}

int iconCount(halvorn3d::TForm1& form)
{
    int count = 0;
    for (const engine::TGLBaseSceneObject* object : form.Model().SceneRoot()->children())
        count += object->Tag() == TagIcon;
    return count;
}

} // namespace

TEST(DesktopFolderOnTheDesk, TheFirstStartShowsTheShippedDesktopWithTheFolderAndAHint)
{
    QTemporaryDir home;
    const QString desk = home.path() + "/Desktop";
    QDir().mkpath(desk + "/Projects");
    WriteTextLines(desk + "/notes.txt", { "x" });
    WriteTextLines(desk + "/xterm.desktop", { "[Desktop Entry]", "Type=Application", "Name=XTerm", "Exec=xterm" });
    const DesktopEnvironment environment(home.path(), QString()); // found as ~/Desktop

    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    ASSERT_TRUE(QFile::copy(QStringLiteral(HV_PROGRAM_FOLDER "/default"), shell.file("default")));
    halvorn3d::TForm1& form = shell.start();
    // The shipped desktop's "Home" icon, and one icon for each item, titled as the import titles.
    bool shippedHome = false;
    for (const engine::TGLBaseSceneObject* object : form.Model().SceneRoot()->children())
        shippedHome |= object->Tag() == TagIcon && object->Hint() == "~";
    EXPECT_TRUE(shippedHome);
    for (const char* item : { "/Projects", "/notes.txt", "/xterm.desktop" })
        EXPECT_TRUE(iconFor(form, desk + item)) << item;
    const engine::TGLBaseSceneObject* launcher = iconFor(form, desk + "/xterm.desktop");
    ASSERT_TRUE(launcher);
    EXPECT_EQ(form.Model().Records.GetTitle(launcher->Name()), "XTerm");
    EXPECT_EQ(form.titleStrip->text(), QString::fromUtf8(FirstStartHint));
    EXPECT_FALSE(form.titleStrip->isHidden());
    EXPECT_FALSE(shell.errorDialog->isVisible());
    const int firstStartIcons = iconCount(form);

    // Saved and started again: the working desktop is the user's now; no second import, no hint.
    form.ExitHalvorn3D1Click();
    shell.destroy();
    ASSERT_TRUE(QFileInfo(shell.file("ld")).isFile());
    WriteTextLines(desk + "/later.txt", { "y" });
    halvorn3d::TForm1& again = shell.start();
    EXPECT_EQ(iconCount(again), firstStartIcons);
    EXPECT_FALSE(iconFor(again, desk + "/later.txt"));
    EXPECT_NE(again.titleStrip->text(), QString::fromUtf8(FirstStartHint));
}

TEST(DesktopFolderOnTheDesk, AFirstStartWithNoDesktopFolderIsNoError)
{
    QTemporaryDir home; // no Desktop, no user-dirs.dirs
    const DesktopEnvironment environment(home.path(), QString());
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    halvorn3d::TForm1& form = shell.start();
    EXPECT_EQ(iconCount(form), 1); // This Computer
    EXPECT_EQ(form.titleStrip->text(), QString::fromUtf8(FirstStartHint));
    EXPECT_FALSE(shell.errorDialog->isVisible());
}

TEST(DesktopFolderOnTheDesk, AWatchedFolderGivesNewItemsIconsAndMarksGoneOnes)
{
    QTemporaryDir home, desk;
    WriteTextLines(desk.filePath("kept.txt"), { "x" });
    const DesktopEnvironment environment(home.path(), desk.path());
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    halvorn3d::TForm1& form = shell.start();
    ASSERT_TRUE(iconFor(form, desk.filePath("kept.txt"))); // the first start's import
    const PreferencesPort preferences = form.PreferencesCommands();
    preferences.setDesktopFolderWatched(true);

    // Created, saved the way editors save (written aside, renamed into place), moved in.
    QTemporaryDir elsewhere;
    WriteTextLines(desk.filePath("new.txt"), { "a" });
    WriteTextLines(desk.filePath(".saved.txt.tmp"), { "b" });
    ASSERT_TRUE(QFile::rename(desk.filePath(".saved.txt.tmp"), desk.filePath("saved.txt")));
    WriteTextLines(elsewhere.filePath("moved.txt"), { "c" });
    ASSERT_TRUE(QFile::rename(elsewhere.filePath("moved.txt"), desk.filePath("moved.txt")));
    for (const char* name : { "new.txt", "saved.txt", "moved.txt" })
        EXPECT_TRUE(QTest::qWaitFor([&] { return iconFor(form, desk.filePath(name)); }, 10000)) << name;
    EXPECT_FALSE(iconFor(form, desk.filePath(".saved.txt.tmp")));
    // Each at a place of its own.
    QList<QVector3D> places;
    for (const char* name : { "kept.txt", "new.txt", "saved.txt", "moved.txt" }) {
        const QVector3D at = iconFor(form, desk.filePath(name))->Position();
        for (const QVector3D& other : places)
            EXPECT_FALSE(std::abs(at.x() - other.x()) < 0.75f && std::abs(at.z() - other.z()) < 0.5f) << name;
        places << at;
    }

    // Removed and renamed: the icons stay, marked; the renamed item's new name gets an icon.
    const int icons = iconCount(form);
    ASSERT_TRUE(QFile::remove(desk.filePath("kept.txt")));
    ASSERT_TRUE(QFile::rename(desk.filePath("new.txt"), desk.filePath("renamed.txt")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return iconFor(form, desk.filePath("renamed.txt")); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.Model().MissingTargets.size() == 2; }, 10000));
    EXPECT_EQ(form.Model().MissingTargets, QSet<QString>({ desk.filePath("kept.txt"), desk.filePath("new.txt") }));
    EXPECT_EQ(iconCount(form), icons + 1);
    EXPECT_TRUE(form.Model().MissingTargetNotice(iconFor(form, desk.filePath("kept.txt"))).contains("missing"));

    // Back again: unmarked, and no second icon.
    WriteTextLines(desk.filePath("kept.txt"), { "x" });
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !form.Model().MissingTargets.contains(desk.filePath("kept.txt")); }, 10000));
    EXPECT_EQ(iconCount(form), icons + 1);

    // A burst: every file gets an icon, none on another.
    for (int i = 0; i < 300; ++i)
        WriteTextLines(desk.filePath(QStringLiteral("burst%1.txt").arg(i)), {});
    EXPECT_TRUE(QTest::qWaitFor([&] { return iconCount(form) == icons + 301; }, 30000)) << iconCount(form);
    QSet<QPair<int, int>> cells;
    for (const QVector3D& at : form.Model().IconPositions())
        cells.insert({ qRound(at.x() * 10), qRound(at.z() * 10) });
    EXPECT_EQ(cells.size(), iconCount(form)) << "icons sharing a place";

    // Off, then on again: what arrived meanwhile counts as there before; what arrives after, not.
    preferences.setDesktopFolderWatched(false);
    WriteTextLines(desk.filePath("meanwhile.txt"), {});
    preferences.setDesktopFolderWatched(true);
    WriteTextLines(desk.filePath("after.txt"), {});
    EXPECT_TRUE(QTest::qWaitFor([&] { return iconFor(form, desk.filePath("after.txt")); }, 10000));
    EXPECT_FALSE(iconFor(form, desk.filePath("meanwhile.txt")));
}
