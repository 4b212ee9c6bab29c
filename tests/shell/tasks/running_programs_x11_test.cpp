// The running-program list over the real X11 window system and window manager: client windows
// opening give a rebuild on the next tick, the two window tests read real window properties, and
// ending a task's program ends a client that ignores close requests.
#include "platform/x11_test_support.h"
#include "shell/model/tasks/running_programs.h"
#include "test_support.h"

#include <QThread>
#include <gtest/gtest.h>

using namespace platform;
using namespace platform::testing;

namespace {

QStringList captions(const TaskEntries& entries)
{
    QStringList result;
    for (const TaskEntry& e : entries)
        result << e.caption;
    return result;
}

// Ticks until the poll reports something other than "unchanged" (the window manager lists new
// windows a moment after they are mapped).
PollResult tickUntilChanged(RunningPrograms& programs)
{
    PollResult result = PollResult::Unchanged;
    waitUntil([&] { return (result = programs.Poll()) != PollResult::Unchanged; });
    return result;
}

} // namespace

TEST(RunningProgramsX11Test, OpeningProgramsRebuildsAndTheTwoTestsReadRealWindows)
{
    Clients clients;
    std::unique_ptr<X11WindowSystem> windows = X11WindowSystem::connect();
    ASSERT_TRUE(windows);
    RunningPrograms programs(*windows);
    int builds = 0;
    programs.OnBuildTaskCubes = [&] { ++builds; };
    programs.RefreshTaskLists();
    const int before = programs.Tasks().Count();

    const WindowId first = clients.start({ "--caption", "Task one", "--type", "normal" }).at(0);
    const WindowId second = clients.start({ "--caption", "Task two", "--type", "normal" }).at(0);
    // A main window kept off taskbars: it changes the known list but gets no task.
    const WindowId offBar = clients.start({ "--caption", "Off the bar", "--type", "normal", "--skip-taskbar" }).at(0);
    ASSERT_TRUE(waitForWindow(*windows, first) && waitForWindow(*windows, second) && waitForWindow(*windows, offBar));

    EXPECT_EQ(tickUntilChanged(programs), PollResult::Rebuilt);
    waitUntil([&] {
        programs.Poll();
        return programs.KnownTasks().size() >= before + 3;
    });
    EXPECT_GE(builds, 1);
    const QStringList tasks = captions(programs.Tasks().Items());
    EXPECT_TRUE(tasks.contains("Task one") && tasks.contains("Task two")) << tasks.join(", ").toStdString();
    EXPECT_FALSE(tasks.contains("Off the bar"));
    EXPECT_TRUE(captions(programs.KnownTasks()).contains("Off the bar"));
    EXPECT_EQ(programs.Poll(), PollResult::Unchanged);
}

TEST(RunningProgramsX11Test, EndingATasksProgramEndsAClientThatIgnoresClosing)
{
    Clients clients;
    std::unique_ptr<X11WindowSystem> windows = X11WindowSystem::connect();
    ASSERT_TRUE(windows);
    QProcess* stubborn = nullptr;
    const WindowId window = clients.start({ "--caption", "Stubborn task", "--ignore-close" }, &stubborn).at(0);
    ASSERT_TRUE(waitForWindow(*windows, window));
    RunningPrograms programs(*windows);
    programs.RefreshTaskLists();
    const int index = IndexOfCaption(programs.Tasks().Items(), "Stubborn task");
    ASSERT_GE(index, 0);
    EXPECT_EQ(programs.Tasks().Items()[index].processId, stubborn->processId());

    EXPECT_EQ(programs.EndProgramOfTask(index), EndResult::ForcedEnd);
    EXPECT_TRUE(stubborn->waitForFinished(3000));
    EXPECT_TRUE(waitUntil([&] { return !findRecord(*windows, window); }));
    EXPECT_EQ(tickUntilChanged(programs), PollResult::Rebuilt);
    EXPECT_EQ(IndexOfCaption(programs.Tasks().Items(), "Stubborn task"), -1);
}

TEST(RunningProgramsX11Test, EndingATasksProgramNeverKillsAProcessItsWindowOnlyClaims)
{
    Clients clients;
    std::unique_ptr<X11WindowSystem> windows = X11WindowSystem::connect();
    ASSERT_TRUE(windows);
    QProcess* bystander = clients.startProgram(QStringLiteral("sleep"), { QStringLiteral("60") });
    ASSERT_EQ(bystander->state(), QProcess::Running);
    QProcess* impostor = nullptr;
    const WindowId window = clients
                                .start({ "--caption", "Impostor task", "--ignore-close", "--pid",
                                         QString::number(bystander->processId()) },
                                       &impostor)
                                .at(0);
    ASSERT_TRUE(waitForWindow(*windows, window));
    RunningPrograms programs(*windows);
    programs.RefreshTaskLists();
    const int index = IndexOfCaption(programs.Tasks().Items(), "Impostor task");
    ASSERT_GE(index, 0);

    EXPECT_EQ(programs.EndProgramOfTask(index), EndResult::ForcedEnd);
    EXPECT_TRUE(impostor->waitForFinished(3000)) << "the window's own client was not ended";
    EXPECT_TRUE(waitUntil([&] { return !findRecord(*windows, window); }));
    // Nothing to wait for: the test is that the claimed process is not ended. A signal sent to it
    // would have landed within this moment.
    QThread::msleep(100);
    EXPECT_EQ(bystander->state(), QProcess::Running) << "the claimed process was killed";
}
