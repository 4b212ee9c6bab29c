// The shell as the desktop of a session under openbox with its default configuration: the wheel
// belongs to the shell, and "Show Windows TaskBar" fits the window beside every dock at once.
#include "shell_fixture.h"
#include "shell_program.h"

#include "engine/camera.h"
#include "engine/sceneobject.h"
#include "shell/model/tasks/task_cubes.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <memory>

namespace {

// A root window property's first number, from xprop ("-1" when unset).
int rootNumber(const char* property)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("= (\\d+)")).match(runCommand("xprop", { "-root", QLatin1String(property) }));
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
    halvorn3d::TForm1& form = layout.start(false);
    engine::TGLBaseSceneObject* cube = form.Model().FindObject(SceneName::OtherProcesses);
    if (!cube)
        return {};
    const std::optional<QPointF> at = form.Model().ScnCamera->WorldToScreen(QSize(1280, 984), cube->AbsolutePosition());
    return at ? at->toPoint() + QPoint(0, 20) : QPoint();
}

// Whether one of the shell's popup menus is on screen: a menu is a window of its own right below
// the root, where the main window sits inside the window manager's frame.
bool menuShown(const QProcess& shell)
{
    return !runCommand("xdotool", { "search", "--all", "--onlyvisible", "--maxdepth", "1", "--pid",
                                    QString::number(shell.processId()) })
                .isEmpty();
}

// Right-clicks at a point of the screen until the shell's menu shows (a click the shell gets
// before it takes input is tried again); whether it showed.
bool openMenuAt(QPoint at, const QProcess& shell)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        runCommand("xdotool", { "mousemove", QString::number(at.x()), QString::number(at.y()), "click", "3" });
        if (QTest::qWaitFor([&] { return menuShown(shell); }, 2000))
            return true;
    }
    return false;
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
    // At once, as a user who scrolls as soon as the desktop shows: no turn is lost.
    for (int notch = 0; notch < 3; ++notch) {
        runCommand("xdotool", { "mousemove", "640", "400", "click", "5" }); // towards the next workspace
        runCommand("xdotool", { "mousemove", "640", "400", "click", "4" });
        runCommand("xdotool", { "mousemove", "640", "400", "click", "4" }); // one notch out in all
    }

    // The wheel zoomed, one notch out in all: the working desktop saved a moment after the last
    // turn has the camera that much further from its target. By then the window manager has
    // seen every turn too.
    const double startDistance = (QVector3D(-0.1211f, 3.6882f, 3.8533f) - QVector3D(-0.0426f, 0.f, -6.9302f)).length();
    const double expected = startDistance * std::pow(1.1, 3);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return std::abs(cameraDistance(folder.file("ld")) - expected) < expected * 0.01; }, 10000))
        << "turns of the wheel were lost: the camera is " << cameraDistance(folder.file("ld")) << " away, not "
        << expected;
    EXPECT_EQ(rootNumber("_NET_CURRENT_DESKTOP"), 0);
    EXPECT_TRUE(isViewable(editor.window)) << "the user's window went with a workspace switch";
    endShell(shell);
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

    // "Show Windows TaskBar", the first entry of the OtherProcesses cube's menu, once.
    ASSERT_TRUE(openMenuAt(otherProcesses, shell)) << "no menu on the OtherProcesses cube";
    runCommand("xdotool", { "key", "Down", "Return" });
    EXPECT_TRUE(QTest::qWaitFor([&] { return isViewable(bottom.window) && isViewable(top.window); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return windowBounds(main) == QRect(0, 24, 1280, 970); }, 3000))
        << "the window is at " << windowBounds(main).y() << " and " << windowBounds(main).height() << " high";
    // The docks are back where they were, not where the window manager would put new ones.
    EXPECT_EQ(windowBounds(bottom.window), QRect(0, 994, 1280, 30));
    EXPECT_EQ(windowBounds(top.window), QRect(0, 0, 1280, 24));
    endShell(shell);
}

namespace {

// A fresh X session, as at a login: an Xvfb of its own with openbox just started on it. Programs
// run in it through run() and start(); both end with it, by pid.
class FreshSession {
public:
    FreshSession()
    {
        m_server.start(QStringLiteral("Xvfb"), { "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                                                 "-noreset", "+extension", "GLX", "+extension", "RANDR" });
        // Xvfb writes the display's number and a line break once it listens.
        if (!m_server.waitForStarted()
            || !QTest::qWaitFor([&] { return m_server.canReadLine() || m_server.state() == QProcess::NotRunning; },
                                30000)
            || !m_server.canReadLine()) {
            m_problem = QStringLiteral("Xvfb named no display: %1")
                            .arg(QString::fromLocal8Bit(m_server.readAllStandardError()));
            return;
        }
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("DISPLAY"), u':' + QString::fromLatin1(m_server.readLine().trimmed()));
        m_windowManager.setProcessEnvironment(m_environment);
        m_windowManager.setStandardOutputFile(QProcess::nullDevice());
        m_windowManager.start(QStringLiteral("openbox"), {});
        m_ready = QTest::qWaitFor(
            [&] {
                return run("xprop", { "-root", "_NET_SUPPORTING_WM_CHECK" }).contains("window id");
            },
            30000);
        if (!m_ready)
            m_problem = QStringLiteral("openbox did not take display %1 (%2): %3")
                            .arg(m_environment.value(QStringLiteral("DISPLAY")),
                                 m_windowManager.state() == QProcess::Running
                                     ? QStringLiteral("running")
                                     : QStringLiteral("ended, %1 %2")
                                           .arg(int(m_windowManager.exitStatus()))
                                           .arg(m_windowManager.exitCode()),
                                 QString::fromLocal8Bit(m_windowManager.readAllStandardError()));
    }
    ~FreshSession()
    {
        for (QProcess* program : m_programs)
            stop(*program);
        qDeleteAll(m_programs);
        stop(m_windowManager);
        stop(m_server);
    }
    bool ready() const { return m_ready; }
    QString problem() const { return m_problem; }

    // Runs a program in the session to its end; its output.
    QString run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.setProcessEnvironment(m_environment);
        process.start(program, arguments);
        process.waitForFinished(20000);
        return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    }
    // Starts a program in the session, ended with the session; its output is kept for reading
    // only when asked (a full pipe nobody reads must not stop it).
    QProcess& start(const QString& program, const QStringList& arguments, bool keepOutput = false)
    {
        auto* process = new QProcess;
        process->setProcessEnvironment(m_environment);
        if (!keepOutput)
            process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        process->start(program, arguments);
        process->waitForStarted();
        m_programs.append(process);
        return *process;
    }
    bool viewable(const QString& window) { return run("xwininfo", { "-id", window }).contains("IsViewable"); }
    bool listed(const QString& window)
    {
        const QString list = run("xprop", { "-root", "_NET_CLIENT_LIST" });
        return list.contains(window + u',') || list.endsWith(window);
    }

private:
    static void stop(QProcess& process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(process.processId()), SIGTERM);
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished();
        }
    }

    QProcess m_server, m_windowManager;
    QProcessEnvironment m_environment;
    QList<QProcess*> m_programs;
    bool m_ready = false;
    QString m_problem;
};

// How many fresh sessions the dock test starts: a few here, more under load (scripts/stress-test.sh
// sets HV_DOCK_STARTS).
int dockStarts()
{
    const int asked = qEnvironmentVariableIntValue("HV_DOCK_STARTS");
    return asked > 0 ? asked : 4;
}

} // namespace

// The window manager lists a new dock before it maps it; a shell that hid a dock in that moment
// hid a window not yet mapped, and the window manager's map put the panel back over the desktop for
// the whole run. Each start is a fresh session with one or two docks, started at one of the moments
// of the shell's start that matter: listed before the shell starts (a panel of the session), with
// the shell, while the shell sets up its scene (the hide meets a dock on its way to the screen),
// and after the start-up (a panel started while the shell runs, hidden as well). The docks are
// looked at several times over the seconds after the start-up and after the last dock showed up.
TEST(DesktopSession, PanelsHiddenAtStartStayHiddenInEveryStart)
{
    enum class DockStart { BeforeTheShell, WithTheShell, DuringTheSetUp, AfterTheStartUp };
    const DockStart moments[] = { DockStart::BeforeTheShell, DockStart::DuringTheSetUp, DockStart::WithTheShell,
                                  DockStart::AfterTheStartUp };
    const char* const momentNames[] = { "before the shell", "with the shell", "during the set-up",
                                        "after the start-up" };
    const QByteArray startedUp = "--------Initializing of Scene succesful--------";
    const int starts = dockStarts();
    int failures = 0;
    for (int start = 0; start < starts; ++start) {
        const int docks = 1 + start % 2;
        const DockStart moment = moments[start % 4];
        SCOPED_TRACE(QStringLiteral("start %1 of %2, %3 dock(s) %4")
                         .arg(start + 1)
                         .arg(starts)
                         .arg(docks)
                         .arg(QLatin1String(momentNames[int(moment)]))
                         .toStdString());
        // Another display server starting at the same moment can take the number Xvfb named (the
        // window manager then finds one running and leaves): such a session is made anew.
        std::unique_ptr<FreshSession> made;
        for (int attempt = 0; attempt < 3 && !(made && made->ready()); ++attempt)
            made = std::make_unique<FreshSession>();
        FreshSession& session = *made;
        ASSERT_TRUE(session.ready()) << session.problem().toStdString();
        ProgramFolder folder;
        QStringList panels;
        const auto startDocks = [&] {
            for (int dock = 0; dock < docks; ++dock) {
                QProcess& client = session.start(QStringLiteral(HV_TEST_CLIENT),
                                                 { "--type", "dock", "--caption", QStringLiteral("Dock %1").arg(dock),
                                                   "--geometry", dock ? "1280x30+0+994" : "1280x24+0+0" },
                                                 true);
                if (client.waitForReadyRead(10000))
                    panels << QString::fromLatin1(client.readLine()).trimmed();
            }
            return panels.size() == docks;
        };
        const auto logHas = [&](const QByteArray& line) { return bytesOf(folder.file("Log.txt")).contains(line); };

        if (moment == DockStart::BeforeTheShell) {
            ASSERT_TRUE(startDocks());
            // Listed by the window manager, mapped or not yet: as a panel starting with the session.
            ASSERT_TRUE(QTest::qWaitFor([&] { return session.listed(panels.last()); }, 10000));
        }
        QProcess& shell = session.start(folder.shell(), {});
        if (moment == DockStart::WithTheShell)
            ASSERT_TRUE(startDocks());
        if (moment == DockStart::DuringTheSetUp) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return logHas("Creating 3D scene..."); }, 30000));
            ASSERT_TRUE(startDocks());
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return logHas(startedUp); }, 30000))
            << "the shell never finished its start-up";
        if (moment == DockStart::AfterTheStartUp) {
            ASSERT_TRUE(startDocks());
            ASSERT_TRUE(QTest::qWaitFor([&] { return session.listed(panels.last()); }, 10000));
        }
        // Hidden once the shell's event loop has heard of them (a dock started with or after the
        // shell shows a moment first, as it does in any desktop session), then watched over the
        // seconds in which the window manager's late map used to win.
        // On a busy machine the shell's event loop may be slow to hear of them: a dock it never
        // hides is told apart from one shown again after it was hidden.
        QElapsedTimer hiding;
        hiding.start();
        const bool hidden = QTest::qWaitFor(
            [&] {
                return std::none_of(panels.begin(), panels.end(),
                                    [&](const QString& p) { return session.viewable(p); });
            },
            20000);
        EXPECT_TRUE(hidden) << "the panels were still on screen " << hiding.elapsed() << " ms after the start-up";
        QStringList seen;
        QElapsedTimer watch;
        watch.start();
        if (hidden) {
            (void)QTest::qWaitFor(
                [&] {
                    for (const QString& panel : panels)
                        if (session.viewable(panel))
                            seen << QStringLiteral("%1 at %2 ms").arg(panel).arg(watch.elapsed());
                    return !seen.isEmpty(); // the first sight ends the watch
                },
                3000);
        }
        EXPECT_TRUE(seen.isEmpty()) << "panels on screen again after they were hidden (at "
                                    << hiding.elapsed() - watch.elapsed()
                                    << " ms): " << seen.join(QStringLiteral(", ")).toStdString();
        failures += hidden && seen.isEmpty() ? 0 : 1;
        ::kill(pid_t(shell.processId()), SIGTERM);
        shell.waitForFinished(10000);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return std::all_of(panels.begin(), panels.end(), [&](const QString& p) { return session.viewable(p); });
            },
            5000))
            << "the panels did not come back at the end";
    }
    RecordProperty("starts", starts);
    RecordProperty("failures", failures);
}
