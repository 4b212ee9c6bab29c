// What the shell shows over its 3D view, as a user sees it on the screen: the main-menu square,
// the title strip, the clock, the panels and the questions, after F12 and in full-screen mode.
#include "shell_program.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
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

bool light(QRgb p)
{
    return qRed(p) > 180 && qGreen(p) > 180 && qBlue(p) > 180;
}
bool red(QRgb p)
{
    return qRed(p) > 120 && qGreen(p) < 50 && qBlue(p) < 50;
}

// Waits (up to timeoutMs) until the screen shows at least count pixels inside rect that pass
// the test; the last count seen.
int waitForPixels(QRect rect, const std::function<bool(QRgb)>& test, int count, int timeoutMs = 5000)
{
    int seen = 0;
    (void)QTest::qWaitFor( // the caller compares what was seen
        [&] { return (seen = pixelsWhere(screenImage(), rect, test)) >= count; }, timeoutMs);
    return seen;
}

// The middle of the red pixels on the screen inside area; nothing when fewer than least show.
std::optional<QPoint> redMiddle(QRect area, int least)
{
    const QImage screen = screenImage();
    qint64 sx = 0, sy = 0, n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (red(screen.pixel(x, y))) {
                sx += x;
                sy += y;
                ++n;
            }
    if (n < least)
        return std::nullopt;
    return QPoint(int(sx / n), int(sy / n));
}

// The red things of the scene at the height of the floor's far edge: the This Computer box left
// of the view's middle, the turning other-processes cube right of it.
QRect leftHalf(QRect view)
{
    return QRect(view.left(), view.top() + view.height() / 4, view.width() / 2, view.height() / 2);
}
QRect rightHalf(QRect view)
{
    return leftHalf(view).translated(view.width() / 2, 0);
}
std::optional<QPoint> thisComputerOnScreen(QRect view)
{
    return redMiddle(leftHalf(view), 200);
}
std::optional<QPoint> otherProcessesCubeOnScreen(QRect view)
{
    return redMiddle(rightHalf(view), 50);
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

// The shell's window of the given size on screen (a native child or a window of its own), as
// its id; empty when none shows.
QString shownWindowOfSize(const QProcess& shell, QSize size)
{
    const QString dimensions = QStringLiteral("Width: %1\n  Height: %2\n").arg(size.width()).arg(size.height());
    for (const QString& id :
         runCommand("xdotool", { "search", "--onlyvisible", "--pid", QString::number(shell.processId()) })
             .split(u'\n', Qt::SkipEmptyParts)) {
        const QString info = runCommand("xwininfo", { "-id", id });
        if (info.contains(dimensions) && info.contains("IsViewable"))
            return id;
    }
    return {};
}

// The settings panel (New Icon, the desktop settings) is the shell's only window of its size.
const QSize SettingsPanelSize(417, 361);

// Picks an entry of the desktop menu of the floor at the given point by keys (xdotool's names);
// the settings panel's place on the screen, or an empty rectangle when it never showed.
QRect openSettingsPanel(const QProcess& shell, QPoint floor, const QStringList& keys)
{
    pointTo(floor);
    if (!clickForMenu(shell, "3"))
        return {};
    runCommand("xdotool", QStringList { "key" } + keys);
    QString panel;
    if (!QTest::qWaitFor([&] { return !(panel = shownWindowOfSize(shell, SettingsPanelSize)).isEmpty(); }, 5000))
        return {};
    return windowRect(panel);
}

// Closes the settings panel with the close box in its caption's right end.
void closeSettingsPanel(const QProcess& shell, QRect panel)
{
    pointTo(QPoint(panel.right() - 10, panel.top() + 10));
    runCommand("xdotool", { "click", "1" });
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownWindowOfSize(shell, SettingsPanelSize).isEmpty(); }, 5000))
        << "the panel's close box does not close it";
}

const QStringList NewIconEntry = { "Down", "Return" };         // the first entry
const QStringList DesktopPropertiesEntry = { "Up", "Return" }; // the last one

// Checks, as a user would, every overlay of the view in the main window as it is now. The view
// lies between the title strip and the bottom bar, or covers the whole window (full-screen mode).
void checkOverlays(const QProcess& shell, const char* when, bool viewCoversWindow = false)
{
    SCOPED_TRACE(when);
    const QString main = mainWindowOf(shell);
    ASSERT_FALSE(main.isEmpty()) << "no main window";
    const QRect window = windowRect(main);
    const QRect view = viewCoversWindow ? window : window.adjusted(0, 20, 0, -20);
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

    // The New Icon panel opens over the view: its two white edit fields show (nothing of the
    // scene under it is white).
    const QRect panel = openSettingsPanel(shell, QPoint(view.center().x(), view.top() + view.height() * 62 / 100),
                                          NewIconEntry);
    ASSERT_FALSE(panel.isEmpty()) << "the New Icon panel never showed";
    EXPECT_GE(waitForPixels(panel, light, 3000), 3000) << "the New Icon panel is not on the screen";
    closeSettingsPanel(shell, panel);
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

namespace {

bool dark(QRgb p)
{
    return qRed(p) < 40 && qGreen(p) < 40 && qBlue(p) < 40;
}

// The shell's visible window titled title that is not its main window, as its id; empty when
// none shows.
QString otherWindowTitled(const QProcess& shell, const QString& title)
{
    const QString main = mainWindowOf(shell);
    for (const QString& id : runCommand("xdotool", { "search", "--all", "--onlyvisible", "--pid",
                                                     QString::number(shell.processId()), "--name", title })
                                 .split(u'\n', Qt::SkipEmptyParts))
        if (QStringLiteral("0x%1").arg(id.toULongLong(), 0, 16) != main && managedWindows().contains(id.toULongLong()))
            return id;
    return {};
}

// Moves a window of the test client to a place (the window manager placed it by its own rules):
// its frame's corner when it has one. Its place on the screen afterwards.
QRect moveWindow(const QString& window, QPoint to)
{
    runCommand("timeout",
               { "5", "xdotool", "windowmove", "--sync", window, QString::number(to.x()), QString::number(to.y()) });
    return windowRect(window);
}

// A dock along the bottom edge, white, as a panel the shell hides while it runs.
struct BottomDock : TestClient {
    BottomDock() : TestClient({ "--type", "dock", "--caption", "Test Dock", "--geometry", "1280x30+0+994" }) {}
    static QRect place() { return QRect(0, 994, 1280, 30); }
};

} // namespace

// In full-screen mode the view covers the main window, and what lives in the main window shows
// above it: the error dialog, the main-menu square, the title strip, the clock, the New Icon panel
// and the "Leave Without Saving" question. F10 and "Show Windows TaskBar" give back a dock the
// user sees and reaches. All of them were hidden behind the full-screen view's own window.
TEST(Overlays, InFullScreenModeWhatLivesInTheMainWindowShowsAboveTheView)
{
    ProgramFolder folder;
    // Full-screen mode in the screen's own mode, and a damaged scene file for an error to show.
    {
        QFile settings(folder.file("settings.dat"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("1=-1\r\n2=-1\r\n3=0\r\n4=1280x1024x24\r\n5=\r\n6=\r\n7=\r\n");
        QFile scene(folder.file("scndat.dll"));
        ASSERT_TRUE(scene.open(QIODevice::WriteOnly));
        scene.write("RxSpinEdit4.value=8,8\r\n");
    }
    BottomDock dock;
    ASSERT_FALSE(dock.window.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return isViewable(dock.window); }, 5000));
    ASSERT_EQ(moveWindow(dock.window, BottomDock::place().topLeft()), BottomDock::place());

    QProcess shell;
    ASSERT_FALSE(startShell(shell, folder).isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !isViewable(dock.window); }, 5000)) << "the dock stays on screen";

    // The error of the start-up, shown over the view; its Continue closes it.
    QString dialog;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !(dialog = otherWindowTitled(shell, "^Halvorn 3D - Error Dialog$")).isEmpty(); }, 10000))
        << "no error dialog";
    const QRect dialogPlace = windowRect(dialog);
    const int dialogArea = dialogPlace.width() * dialogPlace.height();
    EXPECT_GE(waitForPixels(dialogPlace, light, dialogArea / 3), dialogArea / 3)
        << "the error dialog is not on the screen";
    pointTo(dialogPlace.topLeft() + QPoint(200, 259));
    runCommand("xdotool", { "click", "1" });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !isViewable(dialog); }, 5000)) << "Continue does not close the dialog";

    const QRect screen(0, 0, 1280, 1024);
    ASSERT_TRUE(waitUntilScreenSettles(screen)) << "the scene never showed";
    ASSERT_EQ(windowRect(mainWindowOf(shell)), screen);
    checkOverlays(shell, "full-screen mode", true);
    const QRect panel = openSettingsPanel(shell, QPoint(640, 660), NewIconEntry);
    screenshot("overlays_full_screen_new_icon.png");
    closeSettingsPanel(shell, panel);

    // F10 brings the dock back over the view.
    runCommand("xdotool", { "key", "F10" });
    ASSERT_TRUE(QTest::qWaitFor([&] { return isViewable(dock.window); }, 5000)) << "F10 does not show the dock";
    const int dockArea = BottomDock::place().width() * BottomDock::place().height();
    EXPECT_GE(waitForPixels(BottomDock::place(), light, dockArea * 9 / 10), dockArea * 9 / 10)
        << "the dock is behind the view";

    // "Show Windows TaskBar" in the other-processes cube's menu: the desktop ends above the dock.
    const std::optional<QPoint> cube = otherProcessesCubeOnScreen(screen);
    ASSERT_TRUE(cube) << "the other-processes cube is not on the screen";
    pointTo(*cube);
    ASSERT_TRUE(clickForMenu(shell, "3")) << "no menu on the other-processes cube";
    runCommand("xdotool", { "key", "Down", "Return" });
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return windowRect(mainWindowOf(shell)).bottom() < BottomDock::place().top(); }, 5000))
        << "the desktop does not end above the dock";
    EXPECT_GE(waitForPixels(BottomDock::place(), light, dockArea * 9 / 10), dockArea * 9 / 10)
        << "the dock is behind the view";

    // A desktop that cannot be saved: leaving asks whether to leave without saving, over the view.
    QFile::remove(folder.file("ld"));
    ASSERT_TRUE(QDir(folder.dir.path()).mkdir("ld"));
    QString question;
    for (int attempt = 0; attempt < 3 && question.isEmpty(); ++attempt) {
        clickTheSky(shell, windowRect(mainWindowOf(shell)), shownWindowsOf(shell));
        runCommand("xdotool", { "key", "Escape" });
        (void)QTest::qWaitFor([&] { return !(question = otherWindowTitled(shell, "^Halvorn 3D$")).isEmpty(); }, 5000);
    }
    ASSERT_FALSE(question.isEmpty()) << "no question when the desktop cannot be saved";
    const QRect questionPlace = windowRect(question);
    const int questionArea = questionPlace.width() * questionPlace.height();
    EXPECT_GE(waitForPixels(questionPlace, light, questionArea / 3), questionArea / 3)
        << "the question is not on the screen";
    screenshot("overlays_full_screen_question.png");
    endShell(shell);
}

// The New Icon and desktop settings panels open above another program's window that covers
// their place, also after that program was brought to the front again.
TEST(Overlays, TheSettingsPanelsOpenAboveOtherProgramsWindows)
{
    ProgramFolder folder;
    QProcess shell;
    ASSERT_FALSE(startShell(shell, folder).isEmpty());
    ASSERT_TRUE(waitUntilScreenSettles()) << "the scene never showed";
    // A white window over the middle of the desktop, where the panel opens.
    TestClient other({ "--caption", "Other Program", "--geometry", "700x500+200+150" });
    ASSERT_FALSE(other.window.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return isViewable(other.window); }, 5000));
    const QRect otherPlace = moveWindow(other.window, QPoint(200, 150)); // over the panel's place: checked below
    const int otherArea = otherPlace.width() * otherPlace.height();
    ASSERT_GE(waitForPixels(otherPlace, light, otherArea * 9 / 10), otherArea * 9 / 10) << "the program is not on top";

    const QPoint floor(1010, 750); // right of the program's window
    for (const auto& [name, keys] :
         { std::pair { "New Icon", NewIconEntry }, std::pair { "desktop settings", DesktopPropertiesEntry } }) {
        SCOPED_TRACE(name);
        const QRect panel = openSettingsPanel(shell, floor, keys);
        ASSERT_FALSE(panel.isEmpty()) << "the panel never showed";
        ASSERT_TRUE(otherPlace.contains(panel)) << "the panel is not where the program's window is";
        // The panel's face is black where the program's window is white.
        const int area = panel.width() * panel.height();
        EXPECT_GE(waitForPixels(panel, dark, area / 2), area / 2) << "the panel opened under the program's window";
        if (std::string(name) == "New Icon")
            screenshot("overlays_panel_above_program.png");
        closeSettingsPanel(shell, panel);
        // The program to the front again, for the next panel.
        pointTo(otherPlace.topLeft() + QPoint(20, otherPlace.height() - 20));
        runCommand("xdotool", { "click", "1" });
        EXPECT_GE(waitForPixels(otherPlace, light, otherArea * 9 / 10), otherArea * 9 / 10);
    }
    endShell(shell);
}
