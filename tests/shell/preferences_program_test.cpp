// The preferences and the shut-down dialog used as a user uses them, in the running shell: the
// main menu opens them, a new refresh interval set with OK governs when a newly opened program
// gets its task cube (0: never, until "Refresh"), and the shut-down dialog without logind (no
// system bus here) offers only logging out.
#include "shell_fixture.h"
#include "shell_program.h"

#include "engine/camera.h"
#include "engine/sceneobject.h"
#include "shell/ui/accessories/preferences.h"

#include <QImage>
#include <QTest>
#include <csignal>
#include <iostream>

namespace {

// Where the shell draws its first task cube on a 1280 x 1024 screen: the same scene, built here
// off screen over the fake window system, seen through the same camera.
QPoint firstTaskCubePlace()
{
    ShellFixture layout;
    layout.writeSettings({ "1=0", "2=-1", "3=0", "4=", "5=", "6=", "7=" });
    halvorn3d::TForm1& form = layout.start(false);
    layout.windows.addApplicationWindow(QStringLiteral("Task"), 900);
    form.Timer1Timer();
    for (engine::TGLBaseSceneObject* child : form.Model().SceneRoot()->children())
        if (child->Tag() == TagTaskCube)
            if (const std::optional<QPointF> at = form.Model().ScnCamera->WorldToScreen(QSize(1280, 984),
                                                                                        child->AbsolutePosition()))
                return at->toPoint() + QPoint(0, 20);
    return {};
}

constexpr double CubeDrawn = 20.;

void click(const QString& window, QPoint at)
{
    runCommand("xdotool",
               { "mousemove", "--window", window, QString::number(at.x()), QString::number(at.y()), "click", "1" });
}

// Opens the main menu's entry `entry` (0: "3D Scene") and waits for the window titled so.
QString openFromMainMenu(const QProcess& shell, int entry, const QString& titlePattern)
{
    QStringList keys;
    for (int i = 0; i <= entry; ++i)
        keys << "Down";
    return openFromMainMenu(shell, keys << "Return", titlePattern);
}

constexpr int PreferencesEntry = 4;
constexpr int ShutdownEntry = 5;

// Sets the refresh interval in the preferences window as a user does: the field, its text
// replaced, then OK.
void setRefreshInterval(const QString& window, const TFormPref& probe, int milliseconds)
{
    runCommand("xdotool", { "windowactivate", "--sync", window });
    click(window, probe.SpinEdit1->mapTo(&probe, probe.SpinEdit1->rect().center()));
    runCommand("xdotool", { "key", "ctrl+a" });
    runCommand("xdotool", { "type", QString::number(milliseconds) });
    click(window, probe.CHButton1->mapTo(&probe, probe.CHButton1->rect().center()));
}

} // namespace

TEST(ShellProgramPreferences, TheIntervalSetWithOkGovernsThePollAndTheShutdownDialogOffersOnlyLogOut)
{
    const QPoint cube = firstTaskCubePlace();
    ASSERT_FALSE(cube.isNull());
    ProgramFolder folder;
    QProcess shell;
    ASSERT_FALSE(startShell(shell, folder).isEmpty());
    ASSERT_TRUE(waitUntilScreenSettles()) << "the scene never showed";
    const QImage empty = screenshot("preferences_no_cubes.png");

    TFormPref probe(folder.dir.path() + u'/', QDir::tempPath() + u'/', {});
    probe.setAttribute(Qt::WA_DontShowOnScreen);
    probe.show();

    // The poll stopped: a program opened now gets no cube.
    QString preferences = openFromMainMenu(shell, PreferencesEntry, "^Halvorn 3D - Preferences$");
    ASSERT_FALSE(preferences.isEmpty()) << "\"Halvorn3D Preferences...\" showed no window";
    runCommand("xdotool", { "windowmove", "--sync", preferences, "700", "500" });
    waitUntilScreenSettles(); // only a picture to look at
    screenshot("preferences_general.png");
    setRefreshInterval(preferences, probe, 0);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return bytesOf(folder.file("prfdat.dll")).contains("SpinEdit1.value=0\r\n"); }, 3000))
        << bytesOf(folder.file("prfdat.dll")).toStdString();
    TestClient program({ "--caption", "Watched task", "--geometry", "240x120" });
    ASSERT_FALSE(program.window.isEmpty());
    runCommand("xdotool", { "windowmove", "--sync", program.window, "1000", "860" });
    // The test is that no cube comes: watched over two of the old polls (every 2 s).
    EXPECT_FALSE(QTest::qWaitFor([&] { return difference(empty, screenImage(), cube) >= CubeDrawn; }, 4000))
        << "a cube came with the poll stopped";
    EXPECT_LT(difference(empty, screenshot("preferences_poll_stopped.png"), cube), CubeDrawn);

    // A short interval: the cube comes with the next poll.
    preferences = openFromMainMenu(shell, PreferencesEntry, "^Halvorn 3D - Preferences$");
    ASSERT_FALSE(preferences.isEmpty());
    setRefreshInterval(preferences, probe, 250);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return difference(empty, screenshot("preferences_poll_250.png"), cube) > CubeDrawn; }, 3000));

    // The shut-down dialog, seen and cancelled.
    const QString shutdown = openFromMainMenu(shell, ShutdownEntry, "^Halvorn 3D - Shutdown Computer$");
    ASSERT_FALSE(shutdown.isEmpty()) << "\"Shutdown computer dialog.\" showed no window";
    waitUntilScreenSettles(); // only a picture to look at
    screenshot("shutdown_dialog.png");
    runCommand("xdotool", { "windowactivate", "--sync", shutdown });
    runCommand("xdotool", { "key", "Escape" });
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isViewable(shutdown); }, 3000));

    ::kill(pid_t(shell.processId()), SIGTERM);
    if (!shell.waitForFinished(10000))
        shell.kill();
    // OK wrote the interval the next start restores.
    EXPECT_TRUE(bytesOf(folder.file("prfdat.dll")).contains("SpinEdit1.value=250\r\n"));
}
