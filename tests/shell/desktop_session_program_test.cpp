// The shell as the desktop of a session under openbox with its default configuration: the wheel
// belongs to the shell, and "Show Windows TaskBar" fits the window beside every dock at once.
#include "shell_fixture.h"
#include "shell_program.h"

#include "engine/camera.h"
#include "engine/sceneobject.h"
#include "shell/tasks/task_cubes.h"

#include <QRegularExpression>
#include <QTest>
#include <csignal>

namespace {

// A root window property's first number, from xprop ("-1" when unset).
int rootNumber(const char* property)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("= (\\d+)"))
                                          .match(runCommand("xprop", { "-root", QLatin1String(property) }));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Position and size of a window's client area on the screen, from xwininfo.
QRect windowBounds(const QString& window)
{
    const QString info = runCommand("xwininfo", { "-id", window });
    const auto number = [&](const char* label) {
        const QRegularExpressionMatch m =
            QRegularExpression(QLatin1String(label) + QStringLiteral(":\\s+(-?\\d+)")).match(info);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    return QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height"));
}

// Where the shell shows the OtherProcesses cube on a 1280 x 1024 screen: the view lies between
// the title strip and the bottom bar, 20 pixels each.
QPoint otherProcessesPlace()
{
    ShellFixture layout;
    layout.writeSettings({ "1=0", "2=-1", "3=0", "4=", "5=", "6=", "7=" });
    TForm1& form = layout.start(false);
    engine::TGLBaseSceneObject* cube = form.Model().FindObject(QLatin1String(OtherProcessesName));
    if (!cube)
        return {};
    const std::optional<QPointF> at = form.Model().ScnCamera->WorldToScreen(QSize(1280, 984), cube->AbsolutePosition());
    return at ? at->toPoint() + QPoint(0, 20) : QPoint();
}

void endShell(QProcess& shell)
{
    ::kill(pid_t(shell.processId()), SIGTERM);
    if (!shell.waitForFinished(10000))
        shell.kill();
}

} // namespace

TEST(DesktopSession, TheWheelOverTheShellZoomsAndNeverSwitchesTheWorkspace)
{
    ProgramFolder folder;
    const int workspaces = rootNumber("_NET_NUMBER_OF_DESKTOPS");
    ASSERT_GT(workspaces, 1) << "openbox's default configuration has several workspaces";
    TestClient editor({ "--caption", "Editor", "--geometry", "240x120+900+700" });
    ASSERT_TRUE(QTest::qWaitFor([&] { return isViewable(editor.window); }, 5000));

    QProcess shell;
    ASSERT_FALSE(startShell(shell, folder).isEmpty());
    QTest::qWait(1500); // the first frames
    for (int notch = 0; notch < 3; ++notch) {
        runCommand("xdotool", { "mousemove", "640", "400", "click", "5" }); // towards the next workspace
        runCommand("xdotool", { "mousemove", "640", "400", "click", "4" });
        runCommand("xdotool", { "mousemove", "640", "400", "click", "4" }); // one notch out in all
    }
    QTest::qWait(300);
    EXPECT_EQ(rootNumber("_NET_CURRENT_DESKTOP"), 0);
    EXPECT_TRUE(isViewable(editor.window)) << "the user's window went with a workspace switch";

    // The wheel zoomed: the camera saved at exit is further from its target than at the start.
    endShell(shell);
    const float startDistance = (QVector3D(-0.1211f, 3.6882f, 3.8533f) - QVector3D(-0.0426f, 0.f, -6.9302f)).length();
    EXPECT_GT(cameraDistance(folder.file("ld")), startDistance * 1.05);
    // The user's workspaces come back when the shell ends.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rootNumber("_NET_NUMBER_OF_DESKTOPS") == workspaces; }, 3000));
}

TEST(DesktopSession, ShowWindowsTaskBarFitsTheWindowBesideEveryDockTheFirstTime)
{
    ProgramFolder folder;
    const QPoint otherProcesses = otherProcessesPlace();
    ASSERT_FALSE(otherProcesses.isNull());
    TestClient bottom({ "--type", "dock", "--caption", "Bottom Dock", "--geometry", "1280x30+0+994" });
    TestClient top({ "--type", "dock", "--caption", "Top Dock", "--geometry", "1280x24+0+0" });
    ASSERT_TRUE(QTest::qWaitFor([&] { return isViewable(bottom.window) && isViewable(top.window); }, 5000));
    // The window manager places new windows by its own rules: put the docks on their edges.
    runCommand("xdotool", { "windowmove", "--sync", bottom.window, "0", "994" });
    runCommand("xdotool", { "windowmove", "--sync", top.window, "0", "0" });
    ASSERT_EQ(windowBounds(bottom.window), QRect(0, 994, 1280, 30));
    ASSERT_EQ(windowBounds(top.window), QRect(0, 0, 1280, 24));

    QProcess shell;
    const QString main = startShell(shell, folder);
    ASSERT_FALSE(main.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !isViewable(bottom.window) && !isViewable(top.window); }, 5000));
    QTest::qWait(1500);

    // "Show Windows TaskBar", the first entry of the OtherProcesses cube's menu, once.
    runCommand("xdotool", { "mousemove", QString::number(otherProcesses.x()), QString::number(otherProcesses.y()) });
    QTest::qWait(300);
    runCommand("xdotool", { "click", "3" });
    QTest::qWait(700);
    runCommand("xdotool", { "key", "Down", "Return" });
    EXPECT_TRUE(QTest::qWaitFor([&] { return isViewable(bottom.window) && isViewable(top.window); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return windowBounds(main) == QRect(0, 24, 1280, 970); }, 3000))
        << "the window is at " << windowBounds(main).y() << " and " << windowBounds(main).height() << " high";
    // The docks are back where they were, not where the window manager would put new ones.
    EXPECT_EQ(windowBounds(bottom.window), QRect(0, 994, 1280, 30));
    EXPECT_EQ(windowBounds(top.window), QRect(0, 0, 1280, 24));
    endShell(shell);
}
