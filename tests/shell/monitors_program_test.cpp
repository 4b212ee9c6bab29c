// The running shell on a screen of two monitors, made on the test display with
// `xrandr --setmonitor` while the shell runs: the scene shows on the primary monitor only (never
// stretched across the seam), the window still covers the other, and the view takes the whole
// screen again once the split is removed.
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

// The first connected output of the display, as xrandr names it ("screen" on Xvfb).
QString firstOutput()
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^(\\S+) connected"), QRegularExpression::MultilineOption)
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
        runCommand("xrandr", { "--setmonitor", "HvLeft", QStringLiteral("%1/170x%2/270+0+0").arg(half).arg(size.height()),
                               output });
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

    // Split while the shell runs: the scene draws on the left (primary) monitor alone; the right
    // one shows the window's plain background, not a half of a stretched picture.
    SplitScreen split(screen, output);
    QElapsedTimer clock;
    clock.start();
    const bool fitted = QTest::qWaitFor(
        [&] {
            shown = screenshot("monitors_two.png");
            // Fitted to the left monitor, the Start button comes near its left edge (while the
            // view is being resized it still shows the old picture, cut off).
            return shown.size() == screen && scenePixels(shown, leftEdge) > 100 && scenePixels(shown, right) == 0;
        },
        10000);
    ASSERT_TRUE(fitted) << "with two monitors the right one still shows " << scenePixels(shown, right)
                        << " pixels of the scene";
    std::cout << "re-fitted to two monitors in " << clock.elapsed() << " ms\n";
    // The window still covers the whole root: nothing of the bare root shows on the right.
    EXPECT_EQ(runCommand("xdotool", { "getwindowgeometry", main }).contains(
                  QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height())),
              true);

    // Unplugged again: the view takes the whole screen once more, without a restart.
    split.remove();
    clock.restart();
    const bool back = QTest::qWaitFor(
        [&] {
            shown = screenshot("monitors_one_again.png");
            return scenePixels(shown, left) > 500 && scenePixels(shown, right) > 500;
        },
        10000);
    EXPECT_TRUE(back) << "after the split was removed the right half stayed empty";
    std::cout << "re-fitted to one monitor in " << clock.elapsed() << " ms\n";
    EXPECT_EQ(shell.state(), QProcess::Running);
    shell.terminate();
    shell.waitForFinished(10000);
}
