// What the shell shows over its 3D view, as a user sees it on the screen: the main-menu square,
// the title strip, the clock, the panels and the questions, after F12 and in full-screen mode.
#include "shell_program.h"

#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>
#include <csignal>
#include <functional>
#include <optional>

namespace {

// A window's place on the screen (its inside, without a frame), from xwininfo.
QRect windowRect(const QString& window)
{
    const QString info = runCommand("xwininfo", { "-id", window });
    const auto field = [&](const char* name) {
        const QRegularExpression pattern(QLatin1String(name) + QLatin1String(":\\s*(-?\\d+)"));
        return pattern.match(info).captured(1).toInt();
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
}

// The child window of parent (at any depth) of the given size, as its id; empty when none.
QString childOfSize(const QString& parent, QSize size)
{
    const QString pattern = QStringLiteral("(0x[0-9a-f]+) .* %1x%2\\+").arg(size.width()).arg(size.height());
    const QRegularExpressionMatch match =
        QRegularExpression(pattern).match(runCommand("xwininfo", { "-tree", "-id", parent }));
    return match.captured(1);
}

// The shell's main window now: the managed window of its process with the shell's title.
QString mainWindowOf(const QProcess& shell)
{
    const QList<quint64> managed = managedWindows();
    for (const QString& id : runCommand("xdotool", { "search", "--all", "--onlyvisible", "--pid",
                                                     QString::number(shell.processId()), "--name", "^Halvorn 3D$" })
                                 .split(u'\n', Qt::SkipEmptyParts))
        if (managed.contains(id.toULongLong()))
            return QStringLiteral("0x%1").arg(id.toULongLong(), 0, 16);
    return {};
}

// How many pixels inside rect of the screen pass the test.
int pixelsWhere(const QImage& screen, QRect rect, const std::function<bool(QRgb)>& test)
{
    int count = 0;
    const QRect inside = rect & screen.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += test(screen.pixel(x, y));
    return count;
}

bool light(QRgb p) { return qRed(p) > 180 && qGreen(p) > 180 && qBlue(p) > 180; }
bool red(QRgb p) { return qRed(p) > 120 && qGreen(p) < 50 && qBlue(p) < 50; }

// Waits (up to timeoutMs) until the screen shows at least count pixels inside rect that pass
// the test; the last count seen.
int waitForPixels(QRect rect, const std::function<bool(QRgb)>& test, int count, int timeoutMs = 5000)
{
    int seen = 0;
    (void)QTest::qWaitFor( // the caller compares what was seen
        [&] { return (seen = pixelsWhere(screenImage(), rect, test)) >= count; }, timeoutMs);
    return seen;
}

// The middle of the red This Computer box: red pixels in the left half of the view (the other
// red thing of the scene, the turning other-processes cube, stands right of the middle).
std::optional<QPoint> thisComputerOnScreen(QRect view)
{
    const QImage screen = screenImage();
    qint64 sx = 0, sy = 0, n = 0;
    const QRect left(view.left(), view.top() + view.height() / 4, view.width() / 2, view.height() / 2);
    for (int y = left.top(); y <= left.bottom(); ++y)
        for (int x = left.left(); x <= left.right(); ++x)
            if (red(screen.pixel(x, y))) {
                sx += x;
                sy += y;
                ++n;
            }
    if (n < 200)
        return std::nullopt;
    return QPoint(int(sx / n), int(sy / n));
}

// The pointer moved onto a point, from a little beside it: the shell picks what is under the
// pointer as it moves.
void pointTo(QPoint at)
{
    runCommand("xdotool", { "mousemove", QString::number(at.x() - 6), QString::number(at.y() - 6) });
    runCommand("xdotool", { "mousemove", QString::number(at.x()), QString::number(at.y()) });
}

// Clicks where nothing of the scene is (the sky) and waits until the shell shows no more windows
// than expected: a menu left open closes.
void clickTheSky(const QProcess& shell, QRect view, int windows)
{
    pointTo(QPoint(view.left() + view.width() * 3 / 4, view.top() + 60));
    runCommand("xdotool", { "click", "1" });
    (void)QTest::qWaitFor([&] { return shownWindowsOf(shell) <= windows; }, 5000); // checked by the caller's next step
}

// Opens the New Icon panel from the desktop menu of the floor; the panel's place on the screen,
// or an empty rectangle when it never showed. The panel is the shell's only window of its size.
QRect openNewIconPanel(const QProcess& shell, const QString& mainWindow, QRect view)
{
    pointTo(QPoint(view.center().x(), view.top() + view.height() * 62 / 100));
    if (!clickForMenu(shell, "3"))
        return {};
    runCommand("xdotool", { "key", "Down", "Return" });
    QString panel;
    if (!QTest::qWaitFor(
            [&] {
                panel = childOfSize(mainWindow, QSize(417, 361));
                return !panel.isEmpty() && isViewable(panel);
            },
            5000))
        return {};
    return windowRect(panel);
}

// The panel's two edit fields (icon title, file) are white; nothing of the scene under it is.
constexpr int PanelFieldPixels = 3000;

// Checks, as a user would, every overlay of the view in the main window as it is now.
void checkOverlays(const QProcess& shell, const char* when)
{
    SCOPED_TRACE(when);
    const QString main = mainWindowOf(shell);
    ASSERT_FALSE(main.isEmpty()) << "no main window";
    const QRect window = windowRect(main);
    const QRect view = window.adjusted(0, 20, 0, -20);
    const int windowsBefore = shownWindowsOf(shell);

    // The main-menu square in the view's corner opens the main menu.
    clickTheSky(shell, view, windowsBefore);
    pointTo(view.topLeft() + QPoint(35, 35));
    EXPECT_TRUE(clickForMenu(shell, "1")) << "the main-menu square opens no menu";
    clickTheSky(shell, view, windowsBefore);
    EXPECT_EQ(shownWindowsOf(shell), windowsBefore) << "the main menu stays open";

    // The title strip names what is under the pointer.
    const QRect strip(window.topLeft(), QSize(window.width(), 20));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pixelsWhere(screenImage(), strip, light) == 0; }, 5000))
        << "the title strip keeps a name with nothing under the pointer";
    const std::optional<QPoint> computer = thisComputerOnScreen(view);
    ASSERT_TRUE(computer) << "This Computer is not on the screen";
    pointTo(*computer);
    EXPECT_GT(waitForPixels(strip, light, 30), 30) << "the title strip names nothing over This Computer";

    // The clock goes on.
    const QRect clock(window.right() - 61, window.bottom() - 19, 62, 20);
    const QImage first = screenImage().copy(clock);
    EXPECT_TRUE(QTest::qWaitFor([&] { return screenImage().copy(clock) != first; }, 4000)) << "the clock stands still";

    // A panel of the main window opens over the view.
    const QRect panel = openNewIconPanel(shell, main, view);
    ASSERT_FALSE(panel.isEmpty()) << "the New Icon panel never showed";
    EXPECT_GE(waitForPixels(panel, light, PanelFieldPixels), PanelFieldPixels) << "the New Icon panel is not on the screen";
    // Its close box, in the caption's right end.
    pointTo(QPoint(panel.right() - 10, panel.top() + 10));
    runCommand("xdotool", { "click", "1" });
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isViewable(childOfSize(main, QSize(417, 361))); }, 5000));
}

void endShell(QProcess& shell)
{
    ::kill(pid_t(shell.processId()), SIGTERM);
    if (!shell.waitForFinished(10000)) {
        shell.kill();
        shell.waitForFinished();
    }
}

} // namespace

// F12 gives the main window a frame; every overlay of the view works before, after it and after
// a second F12 (which changes nothing): the main-menu square, the title strip, the clock and the
// panels. They were lost with the window's first frame, for the rest of the run.
TEST(Overlays, EveryOverlayWorksAfterF12AndAfterF12Again)
{
    ProgramFolder folder;
    QProcess shell;
    const QString first = startShell(shell, folder);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_TRUE(waitUntilScreenSettles()) << "the scene never showed";
    checkOverlays(shell, "before F12");

    runCommand("xdotool", { "key", "F12" });
    // The window gets a frame: its inside moves down by the title bar.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QString main = mainWindowOf(shell);
            return !main.isEmpty() && windowRect(main).top() > 0;
        },
        5000))
        << "F12 gave no frame";
    ASSERT_TRUE(waitUntilScreenSettles(windowRect(mainWindowOf(shell)).adjusted(0, 20, 0, -20)));
    checkOverlays(shell, "after F12");
    screenshot("overlays_after_f12.png");

    runCommand("xdotool", { "key", "F12" });
    checkOverlays(shell, "after F12 again");
    endShell(shell);
}
