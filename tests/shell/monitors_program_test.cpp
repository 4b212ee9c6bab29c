// The running shell on a screen of two monitors, made on the test display with
// `xrandr --setmonitor` while the shell runs: the main view fits the primary monitor (never one
// picture stretched across the seam), the other monitor shows the task cubes in a view of its
// own, nothing of either reaches across the seam, the window still covers both, and once the split
// is removed the second view goes and the main view takes the whole screen again.
#include "shell_program.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>
#include <iostream>

namespace {

// Pixels of the scene (the teal floor, the pale Start button) inside rect, every fourth one.
int scenePixels(const QImage& screen, QRect rect)
{
    int count = 0;
    const QRect inside = rect & screen.rect();
    for (int y = inside.top(); y <= inside.bottom(); y += 4)
        for (int x = inside.left(); x <= inside.right(); x += 4) {
            const QRgb p = screen.pixel(x, y);
            if (qGreen(p) > 50 && qBlue(p) > 50)
                ++count;
        }
    return count;
}

// Pixels of a task cube's face (the default task cube colour, yellow) inside rect, every fourth.
int cubePixels(const QImage& screen, QRect rect)
{
    int count = 0;
    const QRect inside = rect & screen.rect();
    for (int y = inside.top(); y <= inside.bottom(); y += 4)
        for (int x = inside.left(); x <= inside.right(); x += 4) {
            const QRgb p = screen.pixel(x, y);
            if (qRed(p) > 150 && qGreen(p) > 150 && qBlue(p) < 80)
                ++count;
        }
    return count;
}

// The middle of a task cube's face inside rect: of the rows where task cube pixels (every fourth
// looked at) span a third of rect or more, so that a yellow icon (the round one) does not count.
// (-1, -1) when there is none.
QPoint cubeCentre(const QImage& screen, QRect rect)
{
    qint64 sx = 0, sy = 0, n = 0;
    const QRect inside = rect & screen.rect();
    for (int y = inside.top(); y <= inside.bottom(); y += 4) {
        qint64 rowX = 0, rowN = 0;
        for (int x = inside.left(); x <= inside.right(); x += 4) {
            const QRgb p = screen.pixel(x, y);
            if (qRed(p) > 150 && qGreen(p) > 150 && qBlue(p) < 80) {
                rowX += x;
                ++rowN;
            }
        }
        if (rowN * 4 * 3 >= inside.width()) {
            sx += rowX;
            sy += qint64(y) * rowN;
            n += rowN;
        }
    }
    return n ? QPoint(int(sx / n), int(sy / n)) : QPoint(-1, -1);
}

// Whether one of the shell's windows (the main window's native children among them) lies
// exactly over rect.
bool windowOver(const QString& mainWindow, QRect rect)
{
    return runCommand("xwininfo", { "-tree", "-id", mainWindow })
        .contains(QStringLiteral("%1x%2+%3+%4 ").arg(rect.width()).arg(rect.height()).arg(rect.left()).arg(rect.top()));
}

// The first connected output of the display, as xrandr names it ("screen" on Xvfb).
QString firstOutput()
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^(\\S+) connected"),
                                                         QRegularExpression::MultilineOption)
                                          .match(runCommand("xrandr", { "--query" }));
    return m.captured(1);
}

// The X server tells no client of a monitor set or deleted by hand; a monitor plugged in or out
// comes with an output change, which this is (the primary output set afresh).
void announceMonitorChange(const QString& output)
{
    runCommand("xrandr", { "--noprimary" });
    runCommand("xrandr", { "--output", output, "--primary" });
}

// Splits the test display into two monitors side by side for its lifetime.
struct SplitScreen {
    QSize size;
    QString output;
    SplitScreen(QSize screen, QString out) : size(screen), output(std::move(out))
    {
        const int half = size.width() / 2;
        runCommand("xrandr", { "--setmonitor", "HvLeft",
                               QStringLiteral("%1/170x%2/270+0+0").arg(half).arg(size.height()), output });
        runCommand("xrandr", { "--setmonitor", "HvRight",
                               QStringLiteral("%1/170x%2/270+%1+0").arg(half).arg(size.height()), "none" });
        announceMonitorChange(output);
    }
    void remove()
    {
        runCommand("xrandr", { "--delmonitor", "HvRight" });
        runCommand("xrandr", { "--delmonitor", "HvLeft" });
        announceMonitorChange(output);
    }
    ~SplitScreen() { remove(); }
};

} // namespace

TEST(ShellProgramMonitors, TheSceneTakesThePrimaryMonitorAndFollowsMonitorsPluggedInAndOut)
{
    const QString output = firstOutput();
    ASSERT_FALSE(output.isEmpty()) << "no connected output on the test display";
    ProgramFolder folder;
    // A program, for a task cube; its window on the left, off the other monitor.
    TestClient program({ "--caption", "Seam Test", "--geometry", "200x100+10+700" });
    ASSERT_FALSE(program.window.isEmpty());
    QProcess shell;
    const QString main = startShell(shell, folder);
    ASSERT_FALSE(main.isEmpty());
    // Screenshots through import: Qt's grab of the test's own screen covers one monitor only.
    QImage shown = screenshot("monitors_one.png");
    const QSize screen = shown.size();
    const QRect left(0, 0, screen.width() / 2, screen.height());
    const QRect leftEdge(0, 0, screen.width() / 8, screen.height());
    const QRect right(screen.width() / 2, 0, screen.width() - screen.width() / 2, screen.height());
    // One monitor: the scene spans the screen, the floor reaching into both halves.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shown = screenshot("monitors_one.png");
            return scenePixels(shown, left) > 500 && scenePixels(shown, right) > 500;
        },
        20000))
        << "the scene never showed across the screen";

    // Split while the shell runs: the main view draws on the left (primary) monitor alone, the
    // right one shows the task cubes through its own camera, and nothing of a cube lies on the
    // seam (neither view reaches across it).
    SplitScreen split(screen, output);
    const QRect seam(screen.width() / 2 - 4, 0, 8, screen.height());
    QElapsedTimer clock;
    clock.start();
    const bool fitted = QTest::qWaitFor(
        [&] {
            shown = screenshot("monitors_two.png");
            // Fitted to the left monitor, the Start button comes near its left edge (while the
            // view is being resized it still shows the old picture, cut off).
            // The cube's face takes at least a hundredth of the other monitor's (sampled) pixels.
            return shown.size() == screen && scenePixels(shown, leftEdge) > 100
                   && cubePixels(shown, right) > right.width() * right.height() / 16 / 100
                   && cubePixels(shown, seam) == 0;
        },
        10000);
    ASSERT_TRUE(fitted) << "with two monitors the right one shows " << cubePixels(shown, right)
                        << " pixels of task cubes, the seam " << cubePixels(shown, seam);
    std::cout << "re-fitted to two monitors in " << clock.elapsed() << " ms\n";
    EXPECT_TRUE(windowOver(main, right)) << "no view of its own over the right monitor";

    // A click on the task cube there brings its program back, as on the main view.
    runCommand("xdotool", { "windowminimize", program.window });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !isViewable(program.window); }, 10000));
    QPoint cube;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            cube = cubeCentre(screenshot("monitors_two_minimised.png"), right);
            return cube.x() >= 0;
        },
        10000));
    runCommand("xdotool", { "mousemove", QString::number(cube.x()), QString::number(cube.y()), "click", "1" });
    EXPECT_TRUE(QTest::qWaitFor([&] { return isViewable(program.window); }, 10000))
        << "a click on the task cube at " << cube.x() << "," << cube.y() << " left its program minimised";
    // The window still covers the whole root: nothing of the bare root shows on the right.
    EXPECT_EQ(runCommand("xdotool", { "getwindowgeometry", main })
                  .contains(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height())),
              true);

    // Unplugged again: the second view goes and the main view takes the whole screen once
    // more, without a restart.
    split.remove();
    clock.restart();
    const bool back = QTest::qWaitFor(
        [&] {
            if (windowOver(main, right))
                return false;
            shown = screenshot("monitors_one_again.png");
            // With the second view gone, the scene on the right is the main view's again, not
            // the last picture of the second view (its wide cube face) before the main view's
            // frame reaches that half.
            return scenePixels(shown, left) > 500 && scenePixels(shown, right) > 500
                   && cubeCentre(shown, right).x() < 0;
        },
        10000);
    EXPECT_TRUE(back) << (windowOver(main, right) ? "the second view stayed" : "the right half stayed empty");
    std::cout << "re-fitted to one monitor in " << clock.elapsed() << " ms\n";
    EXPECT_EQ(shell.state(), QProcess::Running);
    shell.terminate();
    shell.waitForFinished(10000);
}
