// The shell started as a user starts it: from a copy of its program folder, with a
// "settings.dat" written by the settings program, next to a real dock window.
#include "shell_program.h"

#include <QTest>
#include <gtest/gtest.h>
#include <csignal>

namespace {

// A dock window of our own, as a panel the shell must hide while it runs.
struct Dock : TestClient {
    Dock()
        : TestClient({ "--type", "dock", "--caption", "Test Dock", "--geometry", "1280x30+0+994", "--strut-top", "0" })
    {
    }
};

const QByteArray startupLog = "Enable Scn...\r\nSet Main Form...\r\nCreating Processes Info...\r\nCreating 3D scene...\r\n"
                              "Set Intervals and API variables...\r\nHide Taskbar...\r\n"
                              "--------Initializing of Scene succesful--------\r\n";

} // namespace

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
    QTest::qWait(1500); // the first frames
    runCommand("import", { "-window", "root", QStringLiteral(HV_TEST_OUTPUT "/shell_screenshot.png") });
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
