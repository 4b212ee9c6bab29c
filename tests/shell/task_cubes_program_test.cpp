// Programs opened beside the running shell, as a user sees and uses them: they get task cubes on
// the next poll, a click on a cube brings its window forward, and "Terminate Process" from the
// cube's menu ends a program that ignores being asked to close.
#include "shell_fixture.h"
#include "shell_program.h"

#include "engine/camera.h"
#include "engine/sceneobject.h"

#include <QElapsedTimer>
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <csignal>
#include <iostream>

namespace {

// The size of a window, from xdotool.
QSize windowSize(const QString& window)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)"))
                                          .match(runCommand("xdotool", { "getwindowgeometry", window }));
    return m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize();
}

// Where the shell draws its first `count` task cubes in a view of `viewport`: the same scene, built
// here off screen over the fake window system, seen through the same camera.
QList<QPoint> taskCubePlaces(int count, QSize viewport)
{
    ShellFixture layout;
    layout.writeSettings({ "1=0", "2=-1", "3=0", "4=", "5=", "6=", "7=" });
    halvorn3d::TForm1& form = layout.start(false);
    for (int k = 0; k < count; ++k)
        layout.windows.addApplicationWindow(QStringLiteral("Task %1").arg(k), 900 + k);
    form.Timer1Timer();
    QList<QPoint> places;
    for (engine::TGLBaseSceneObject* child : form.Model().SceneRoot()->children())
        if (child->Tag() == TagTaskCube)
            if (const std::optional<QPointF> at = form.Model().ScnCamera->WorldToScreen(viewport,
                                                                                        child->AbsolutePosition()))
                places << at->toPoint();
    return places;
}

// A cube drawn where the empty scene showed floor or sky changes the picture there by far more.
constexpr double CubeDrawn = 20.;

quint64 windowNumber(const QString& text)
{
    return text.toULongLong(nullptr, 0);
}

quint64 activeWindow()
{
    return windowNumber(runCommand("xdotool", { "getactivewindow" }));
}

// A shown window titled exactly `title` other than `besides`, or 0.
quint64 otherWindowTitled(const QString& title, const QString& besides)
{
    const QStringList found =
        runCommand("xdotool", { "search", "--onlyvisible", "--name", title }).split(u'\n', Qt::SkipEmptyParts);
    for (const QString& id : found)
        if (windowNumber(id) != windowNumber(besides))
            return windowNumber(id);
    return 0;
}

} // namespace

TEST(ShellProgramTasks, OpenedProgramsGetCubesAClickSwitchesAndTerminateEndsAStubbornOne)
{
    ProgramFolder folder;
    QProcess shell;
    const QString main = startShell(shell, folder);
    ASSERT_FALSE(main.isEmpty());
    // The window shows first and then covers the screen.
    QSize viewport;
    (void)QTest::qWaitFor([&] { return (viewport = windowSize(main)) == QSize(1280, 1024); }, 5000);
    ASSERT_EQ(viewport, QSize(1280, 1024));
    const QList<QPoint> places = taskCubePlaces(2, viewport);
    ASSERT_EQ(places.size(), 2);
    // The first frames, with no program of ours yet.
    ASSERT_TRUE(waitUntilScreenSettles()) << "the scene never showed";
    const QImage empty = screenshot("task_cubes_before.png");

    // Two programs; the second one opened is on top, so its cube is the first (lowest) one.
    TestClient editor({ "--caption", "Task one", "--geometry", "240x120" });
    TestClient stubborn({ "--caption", "Stubborn task", "--ignore-close", "--geometry", "240x120" });
    ASSERT_FALSE(editor.window.isEmpty());
    ASSERT_FALSE(stubborn.window.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return isViewable(editor.window) && isViewable(stubborn.window); }, 5000));
    // The window manager places them where it likes: moved clear of the cubes, as a user would.
    runCommand("xdotool", { "windowmove", "--sync", editor.window, "1000", "860" });
    runCommand("xdotool", { "windowmove", "--sync", stubborn.window, "1000", "680" });

    // Within one poll (every 2 s) and a frame; a screenshot alone can take a second on a loaded
    // machine, hence the room.
    QElapsedTimer sinceOpened;
    sinceOpened.start();
    QImage shown;
    const bool cubesShown = QTest::qWaitFor(
        [&] {
            shown = screenshot("task_cubes_screenshot.png");
            return difference(empty, shown, places[0]) > CubeDrawn && difference(empty, shown, places[1]) > CubeDrawn;
        },
        5000);
    ASSERT_TRUE(cubesShown) << "no task cubes at " << places[0].x() << "," << places[0].y() << " and " << places[1].x()
                            << "," << places[1].y() << " after " << sinceOpened.elapsed() << " ms";
    std::cout << "task cubes seen " << sinceOpened.elapsed() << " ms after the windows showed\n";

    // A click on the first program's cube brings its window forward.
    bool switched = false;
    for (int attempt = 0; attempt < 3 && !switched; ++attempt) {
        runCommand("xdotool", { "windowactivate", "--sync", stubborn.window });
        runCommand("xdotool",
                   { "mousemove", QString::number(places[1].x()), QString::number(places[1].y()), "click", "1" });
        switched = QTest::qWaitFor([&] { return activeWindow() == windowNumber(editor.window); }, 3000);
    }
    EXPECT_TRUE(switched) << "the click on the cube of \"Task one\" left another window active";

    // "Terminate Process" on the stubborn program's cube: the fourth entry of its menu, then Yes.
    bool ended = false;
    for (int attempt = 0; attempt < 3 && !ended; ++attempt) {
        runCommand("xdotool", { "key", "Escape" }); // a menu or question left by a lost key
        runCommand("xdotool", { "mousemove", QString::number(places[0].x()), QString::number(places[0].y()) });
        if (!clickForMenu(shell))
            continue;
        runCommand("xdotool", { "key", "Down", "Down", "Down", "Down", "Return" });
        quint64 question = 0;
        if (!QTest::qWaitFor([&] { return (question = otherWindowTitled("^Halvorn 3D$", main)) != 0; }, 3000))
            continue;
        runCommand("xdotool", { "windowactivate", "--sync", QString::number(question) });
        runCommand("xdotool", { "key", "y" });
        ended = stubborn.process.waitForFinished(5000);
    }
    EXPECT_TRUE(ended) << "\"Terminate Process\" left the stubborn program running";
    EXPECT_EQ(editor.process.state(), QProcess::Running);

    // The next poll takes its cube away: one cube stays, the second place shows the floor again.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QImage now = screenshot("task_cubes_after.png");
            return difference(empty, now, places[1]) < CubeDrawn / 2 && difference(empty, now, places[0]) > CubeDrawn;
        },
        5000));

    // The shell's own task manager, opened from the cube's menu, is no program of its own: the
    // next poll gives it no cube.
    QString manager;
    for (int attempt = 0; attempt < 3 && manager.isEmpty(); ++attempt) {
        runCommand("xdotool", { "key", "Escape" });
        runCommand("xdotool", { "mousemove", QString::number(places[0].x()), QString::number(places[0].y()) });
        if (!clickForMenu(shell))
            continue;
        runCommand("xdotool", { "key", "Down", "Down", "Down", "Down", "Down", "Return" }); // "Task Manager..."
        manager = runCommand("timeout", { "5", "xdotool", "search", "--sync", "--onlyvisible", "--name",
                                          "^Halvorn 3D - Task Manager$" });
    }
    ASSERT_FALSE(manager.isEmpty()) << "\"Task Manager...\" showed no window";
    runCommand("xdotool", { "windowmove", "--sync", manager, "0", "640" });
    // The test is that no cube comes: watched over a poll (every 2 s) and a frame.
    EXPECT_FALSE(QTest::qWaitFor([&] { return difference(empty, screenImage(), places[1]) >= CubeDrawn / 2; }, 3000))
        << "the task manager got a task cube";
    const QImage withManager = screenshot("task_cubes_with_manager.png");
    EXPECT_LT(difference(empty, withManager, places[1]), CubeDrawn / 2) << "the task manager got a task cube";

    ::kill(pid_t(shell.processId()), SIGTERM);
    EXPECT_TRUE(shell.waitForFinished(10000));
}
