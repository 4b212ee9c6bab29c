// The shell started as a user starts it: from a copy of its program folder, with a
// "settings.dat" written by the settings program, next to a real dock window.
#include "shell_program.h"

#include "platform/processes.h"

#include <QTest>
#include <QVector3D>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>

namespace {

// A dock window of our own, as a panel the shell must hide while it runs.
struct Dock : TestClient {
    Dock()
        : TestClient({ "--type", "dock", "--caption", "Test Dock", "--geometry", "1280x30+0+994", "--strut-top", "0" })
    {}
};

const QByteArray startupLog =
    "Enable Scn...\r\nSet Main Form...\r\nCreating Processes Info...\r\nCreating 3D scene...\r\n"
    "Set Intervals and API variables...\r\nHide Taskbar...\r\n"
    "--------Initializing of Scene succesful--------\r\n";

// The restore guardians started from this program folder that still run.
int guardiansRunning(const ProgramFolder& folder)
{
    const QString guard = QFileInfo(folder.file("hv3dguard")).canonicalFilePath();
    int count = 0;
    for (const platform::ProcessEntry& process : platform::processSnapshot())
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(process.processId)).symLinkTarget() == guard
            && platform::processRunning(process.processId))
            ++count;
    return count;
}

// How the shell is ended: a termination request ends it the normal way (the working desktop
// saved), any other signal kills it with nothing of it running.
struct Ending {
    const char* name;
    int signal;
    bool request;
};

void PrintTo(const Ending& ending, std::ostream* out)
{
    *out << ending.name;
}

// Each ending is tried this often in a row: a signal that lands while the shell holds a lock
// hangs it only now and then.
constexpr int RunsPerEnding = 20;

class ShellProgramEnding : public ::testing::TestWithParam<Ending> {
protected:
    // One program folder for all endings: made with the settings program, it takes a while.
    static void SetUpTestSuite() { s_folder = std::make_unique<ProgramFolder>(); }
    static void TearDownTestSuite() { s_folder.reset(); }
    static std::unique_ptr<ProgramFolder> s_folder;
};

std::unique_ptr<ProgramFolder> ShellProgramEnding::s_folder;

} // namespace

// Ended by any signal, SIGKILL included, the shell ends within seconds and the dock it hid is
// back on screen; its restore guardian runs while it does and ends with it. After a termination
// request (a log-out sends SIGTERM) the working desktop keeps a change made just before.
TEST_P(ShellProgramEnding, EndsAndGivesTheDockBack)
{
    const Ending ending = GetParam();
    const ProgramFolder& folder = *s_folder;
    // The shipped desktop as the working one, so there are icons to keep.
    QFile::remove(folder.file("ld"));
    ASSERT_TRUE(QFile::copy(folder.file("default"), folder.file("ld")));
    Dock dock;
    ASSERT_FALSE(dock.window.isEmpty());

    for (int run = 1; run <= RunsPerEnding; ++run) {
        SCOPED_TRACE(QStringLiteral("run %1").arg(run).toStdString());
        ASSERT_TRUE(QTest::qWaitFor([&] { return isViewable(dock.window); }, 5000)) << "the dock is not on screen";
        const double distanceBefore = cameraDistance(folder.file("ld"));

        QProcess shell;
        // As a session starts it: default signal handling whatever this test runs under, and no
        // core files of the crashes.
        shell.setChildProcessModifier([] {
            for (int signal : { SIGTERM, SIGINT, SIGHUP })
                std::signal(signal, SIG_DFL);
            const rlimit noCore = { 0, 0 };
            setrlimit(RLIMIT_CORE, &noCore);
        });
        const QString window = startShell(shell, folder);
        ASSERT_FALSE(window.isEmpty());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !isViewable(dock.window); }, 5000)) << "the dock stays on screen";
        EXPECT_TRUE(QTest::qWaitFor([&] { return guardiansRunning(folder) == 1; }, 5000))
            << "no restore guardian beside the shell";

        if (ending.request) {
            // The wheel is for the shell once it covers the screen and its view shows the scene:
            // wheel turns in the first moments, while the view's own window is being set up, can
            // be lost.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return runCommand("xwininfo", { "-id", window }).contains("Width: 1280");
                },
                5000));
            ASSERT_TRUE(waitUntilScreenSettles()) << "the scene never showed";
            // A change of the arrangement: two notches of the wheel move the camera in (odd runs)
            // or out. The popup menu of a right click afterwards shows that the shell has taken
            // the wheel; the signal then comes while the menu is open.
            const QString wheel = run % 2 ? QStringLiteral("5") : QStringLiteral("4");
            // The pointer comes in from elsewhere: the shell picks what is under it as it moves.
            runCommand("xdotool", { "mousemove", "600", "700" });
            runCommand("xdotool", { "mousemove", "640", "900", "click", "--repeat", "2", "--delay", "50", wheel });
            ASSERT_TRUE(clickForMenu(shell)) << "no popup menu";
        }

        const QString pid = QString::number(shell.processId());
        ::kill(pid_t(shell.processId()), ending.signal);
        ASSERT_TRUE(shell.waitForFinished(5000)) << "the shell " << pid.toStdString() << " hangs";
        EXPECT_EQ(shell.exitStatus(), ending.request ? QProcess::NormalExit : QProcess::CrashExit);
        EXPECT_TRUE(QTest::qWaitFor([&] { return isViewable(dock.window); }, 5000)) << "the dock did not come back";
        EXPECT_TRUE(QTest::qWaitFor([&] { return guardiansRunning(folder) == 0; }, 3000))
            << "the restore guardian outlives the shell";

        if (ending.request) {
            const double expected = distanceBefore * (run % 2 ? 1. / 1.21 : 1.21);
            EXPECT_NEAR(cameraDistance(folder.file("ld")), expected, expected * 0.01)
                << "the working desktop does not keep the change";
        }
        if (::testing::Test::HasFailure())
            break; // one failed run tells all; the next ones would only repeat it
    }
}

// Requests and crashes apart: CTest runs them as two entries (tests/shell/CMakeLists.txt).
INSTANTIATE_TEST_SUITE_P(Requests, ShellProgramEnding,
                         ::testing::Values(Ending { "SIGTERM", SIGTERM, true }, Ending { "SIGINT", SIGINT, true },
                                           Ending { "SIGHUP", SIGHUP, true }),
                         [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Crashes, ShellProgramEnding,
                         ::testing::Values(Ending { "SIGSEGV", SIGSEGV, false }, Ending { "SIGABRT", SIGABRT, false },
                                           Ending { "SIGKILL", SIGKILL, false }),
                         [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

TEST(ShellProgram, RunsBesideADockAndEndsOnEscAfterAClick)
{
    ProgramFolder folder;
    ASSERT_EQ(bytesOf(folder.file("settings.dat")), "1=0\r\n2=-1\r\n3=0\r\n4=\r\n5=\r\n6=\r\n7=\r\n");
    Dock dock;
    ASSERT_FALSE(dock.window.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return isViewable(dock.window); }, 5000));

    QProcess shell;
    const QString window = startShell(shell, folder);
    ASSERT_FALSE(window.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isViewable(dock.window); }, 5000)) << "the dock stays on screen";
    EXPECT_TRUE(waitUntilScreenSettles()) << "the scene never showed";
    screenshot("shell_screenshot.png");
    EXPECT_EQ(bytesOf(folder.file("Log.txt")), startupLog);

    // A click on the view, then Esc; sent again if a busy window manager lost them.
    bool ended = false;
    for (int attempt = 0; attempt < 5 && !ended; ++attempt) {
        runCommand("xdotool", { "mousemove", "640", "300", "click", "1" });
        runCommand("xdotool", { "key", "Escape" });
        ended = shell.waitForFinished(2000);
    }
    ASSERT_TRUE(ended) << "Esc did not end the shell";
    EXPECT_EQ(shell.exitStatus(), QProcess::NormalExit);
    for (const char* name : { "ld", "ldd", "scndat.dll", "stcEng.dll" })
        EXPECT_TRUE(QFile::exists(folder.file(name))) << name;
    EXPECT_TRUE(QTest::qWaitFor([&] { return isViewable(dock.window); }, 5000)) << "the dock did not come back";

    // A second start replaces the log; this time the shell is ended by a signal, and the dock
    // comes back all the same.
    QProcess again;
    ASSERT_FALSE(startShell(again, folder).isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isViewable(dock.window); }, 5000));
    EXPECT_EQ(bytesOf(folder.file("Log.txt")), startupLog);
    ::kill(pid_t(again.processId()), SIGTERM);
    ASSERT_TRUE(again.waitForFinished(10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return isViewable(dock.window); }, 5000)) << "SIGTERM left the dock hidden";
}
