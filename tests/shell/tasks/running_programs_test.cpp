// The running-program list over the fake window system: the two window tests, the lists, the
// poll's three outcomes and its error path, and ending a program only when it is the one listed.
#include "platform/fake_window_system.h"
#include "shell/model/tasks/running_programs.h"

#include "test_support.h"

#include <gtest/gtest.h>
#include <stdexcept>

using platform::FakeWindowSystem;
using platform::WindowRecord;

namespace {

WindowRecord window(const QString& caption, bool visible = true, platform::WindowId owner = 0, bool tool = false,
                    bool app = false)
{
    WindowRecord r;
    r.caption = caption;
    r.visible = visible;
    r.owner = owner;
    r.toolWindow = tool;
    r.appWindow = app;
    r.className = QStringLiteral("FakeApp");
    return r;
}

QStringList captions(const TaskEntries& entries)
{
    QStringList result;
    for (const TaskEntry& e : entries)
        result << e.caption;
    return result;
}

// A poll with recording hooks.
struct Poll {
    FakeWindowSystem windows;
    RunningPrograms programs { windows };
    int builds = 0, retitles = 0, forgets = 0;
    QStringList log;
    TaskEntries retitleFresh, retitleKnown;
    bool rebuildingSeen = false;

    Poll()
    {
        programs.OnBuildTaskCubes = [this] {
            ++builds;
            rebuildingSeen = programs.TaskCubesRebuilding();
        };
        programs.OnRetitleTaskCubes = [this](const TaskEntries& fresh, const TaskEntries& known) {
            ++retitles;
            retitleFresh = fresh;
            retitleKnown = known;
            rebuildingSeen = programs.TaskCubesRebuilding();
        };
        programs.OnForgetPointerObjects = [this] { ++forgets; };
        programs.OnWriteLog = [this](const QString& line) { log << line; };
    }
};

// The window id goes to a window of another program (X reuses ids once a client has gone), with
// the same caption; the recorded actions start afresh.
void giveIdToAnotherProgram(FakeWindowSystem& windows, platform::WindowId id, const char* caption, qint64 process)
{
    windows.removeWindow(id);
    WindowRecord impostor = window(caption);
    impostor.handle = id;
    impostor.processId = process;
    windows.addWindow(impostor);
    windows.clearActions();
}

} // namespace

TEST(WindowTests, ApplicationAndTaskListTestsDifferWhereTheyShould)
{
    struct Case {
        const char* what;
        WindowRecord record;
        bool application;
        bool task;
    };
    const Case cases[] = {
        { "plain program window", window("Editor"), true, true },
        { "hidden", window("Editor", false), false, false },
        { "owned dialog", window("Save as", true, 0x400100), false, false },
        { "tool window", window("Palette", true, 0, true), false, false },
        { "tool window claiming to be an application", window("Player", true, 0, true, true), true, false },
        { "empty caption", window(""), false, true },
        { "empty caption, tool window claiming to be an application", window("", true, 0, true, true), false, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsApplicationWindow(c.record), c.application) << c.what;
        EXPECT_EQ(IsTaskListWindow(c.record), c.task) << c.what;
    }
}

TEST(WindowTests, TheListsCompareWindowsByIdAndTheirOwnCaptions)
{
    // Entries as (caption, window id).
    const auto list = [](std::initializer_list<std::pair<const char*, platform::WindowId>> items) {
        TaskEntries entries;
        for (const auto& [caption, id] : items)
            entries.append({ QString::fromLatin1(caption), id });
        return entries;
    };
    struct Case {
        const char* what;
        TaskEntries fresh, known;
        bool sameWindows, unchanged;
    };
    const Case cases[] = {
        { "as they were", list({ { "A", 1 }, { "B", 2 } }), list({ { "A", 1 }, { "B", 2 } }), true, true },
        { "another order", list({ { "B", 2 }, { "A", 1 } }), list({ { "A", 1 }, { "B", 2 } }), true, true },
        { "another letter case", list({ { "a", 1 }, { "B", 2 } }), list({ { "A", 1 }, { "b", 2 } }), true, true },
        { "a window retitled", list({ { "A", 1 }, { "C", 2 } }), list({ { "A", 1 }, { "B", 2 } }), true, false },
        { "two windows swap titles", list({ { "B", 1 }, { "A", 2 } }), list({ { "A", 1 }, { "B", 2 } }), true, false },
        { "one window went, another came with its title", list({ { "A", 1 }, { "B", 3 } }),
          list({ { "A", 1 }, { "B", 2 } }), false, false },
        { "repeated titles, another window", list({ { "A", 1 }, { "A", 3 } }), list({ { "A", 1 }, { "A", 2 } }), false,
          false },
        { "one more", list({ { "A", 1 }, { "B", 2 }, { "C", 3 } }), list({ { "A", 1 }, { "B", 2 } }), false, false },
        { "none", list({}), list({}), true, true },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SameWindows(c.fresh, c.known), c.sameWindows) << c.what;
        EXPECT_EQ(TasksUnchanged(c.fresh, c.known), c.unchanged) << c.what;
    }
    EXPECT_EQ(IndexOfWindow(list({ { "A", 1 }, { "A", 2 } }), 2), 1);
    EXPECT_EQ(IndexOfWindow(list({ { "A", 1 } }), 0), -1);
}

TEST(RunningProgramsTest, RefreshListsBothWaysWithoutTheShellsOwnWindowsAndCutsTaskCaptions)
{
    FakeWindowSystem windows;
    const QString longCaption(200, u'x');
    windows.addApplicationWindow(QStringLiteral("Editor"), 10);
    windows.addApplicationWindow(QStringLiteral("HALVORN3D"), 11);  // a second shell
    windows.addApplicationWindow(QStringLiteral("halvorn3d"), 12);  // a user's window so named
    windows.addApplicationWindow(QStringLiteral("Halvorn 3D"), 99); // the shell's own process
    const platform::WindowId viewer = windows.addApplicationWindow(QStringLiteral("Halvorn 3D"), 0);
    windows.addApplicationWindow(longCaption, 13);
    windows.addWindow(window(""));                            // task only
    windows.addWindow(window("Player", true, 0, true, true)); // application only
    RunningPrograms programs(windows, 99);
    programs.SetOwnWindows({ viewer }); // its process unknown
    programs.RefreshTaskLists();

    // Topmost first: the last added is first; the shell's own windows are left out, whatever
    // the captions of the others.
    EXPECT_EQ(captions(programs.KnownTasks()),
              (QStringList { "Player", longCaption, "halvorn3d", "HALVORN3D", "Editor" }));
    EXPECT_EQ(captions(programs.Tasks().Items()),
              (QStringList { "", longCaption.left(128), "halvorn3d", "HALVORN3D", "Editor" }));
    EXPECT_EQ(programs.Tasks().Items().last().processId, 10);
    EXPECT_EQ(programs.Tasks().ItemIndex(), -1);
}

TEST(RunningProgramsTest, PollRebuildsOnACountChangeAndRetitlesOnANewCaption)
{
    Poll p;
    const platform::WindowId editor = p.windows.addApplicationWindow(QStringLiteral("Editor"), 10);
    p.programs.RefreshTaskLists();

    EXPECT_EQ(p.programs.Poll(), PollResult::Unchanged);
    EXPECT_EQ(p.builds + p.retitles + p.forgets, 0);

    // A program opens: the lists are refreshed before the cubes are rebuilt.
    p.windows.addApplicationWindow(QStringLiteral("Terminal"), 11);
    EXPECT_EQ(p.programs.Poll(), PollResult::Rebuilt);
    EXPECT_EQ(p.builds, 1);
    EXPECT_TRUE(p.rebuildingSeen);
    EXPECT_FALSE(p.programs.TaskCubesRebuilding());
    EXPECT_EQ(p.forgets, 1);
    EXPECT_EQ(p.programs.Tasks().Count(), 2);

    // A caption changes: the cubes are retitled from the lists as they stood, then refreshed.
    p.windows.retitle(editor, QStringLiteral("Editor - notes.txt"));
    EXPECT_EQ(p.programs.Poll(), PollResult::Retitled);
    EXPECT_EQ(p.retitles, 1);
    EXPECT_TRUE(p.rebuildingSeen);
    EXPECT_EQ(captions(p.retitleKnown), (QStringList { "Terminal", "Editor" }));
    EXPECT_EQ(captions(p.retitleFresh), (QStringList { "Terminal", "Editor - notes.txt" }));
    EXPECT_EQ(captions(p.programs.KnownTasks()), (QStringList { "Terminal", "Editor - notes.txt" }));
    EXPECT_EQ(p.forgets, 2);

    // A program closes.
    p.windows.removeWindow(editor);
    EXPECT_EQ(p.programs.Poll(), PollResult::Rebuilt);
    EXPECT_EQ(p.programs.Tasks().Count(), 1);
    EXPECT_TRUE(p.log.isEmpty());
}

TEST(RunningProgramsTest, WindowsThatPassOnlyOneTestChangeOnlyTheirList)
{
    Poll p;
    p.windows.addApplicationWindow(QStringLiteral("Editor"), 10);
    p.programs.RefreshTaskLists();

    // An untitled window is a task but no application window: alone it starts nothing.
    const platform::WindowId untitled = p.windows.addWindow(window(""));
    EXPECT_EQ(p.programs.Poll(), PollResult::Unchanged);
    EXPECT_EQ(p.programs.Tasks().Count(), 1);
    p.windows.removeWindow(untitled);

    // A tool window claiming to be an application starts a rebuild but gets no task.
    p.windows.addWindow(window("Player", true, 0, true, true));
    EXPECT_EQ(p.programs.Poll(), PollResult::Rebuilt);
    EXPECT_EQ(captions(p.programs.Tasks().Items()), QStringList { "Editor" });
    EXPECT_EQ(p.programs.KnownTasks().size(), 2);
}

// Titles name no window: the cubes follow the windows by id. A window that closes while another
// opens with its title between two polls is a new set of windows, and a title that moves from
// one window to another retitles both.
TEST(RunningProgramsTest, ThePollFollowsWindowsNotTitles)
{
    Poll p;
    p.windows.addApplicationWindow(QStringLiteral("A"), 10);
    const platform::WindowId second = p.windows.addApplicationWindow(QStringLiteral("A"), 11);
    const platform::WindowId third = p.windows.addApplicationWindow(QStringLiteral("B"), 12);
    p.programs.RefreshTaskLists();

    p.windows.retitle(second, QStringLiteral("B"));
    p.windows.retitle(third, QStringLiteral("A"));
    EXPECT_EQ(p.programs.Poll(), PollResult::Retitled);
    EXPECT_EQ(p.retitles, 1);

    // Between two polls "B" closes and another "B" opens: as many windows, as many titles.
    p.windows.removeWindow(second);
    const platform::WindowId newcomer = p.windows.addApplicationWindow(QStringLiteral("B"), 13);
    EXPECT_EQ(p.programs.Poll(), PollResult::Rebuilt);
    EXPECT_EQ(p.builds, 1);
    EXPECT_GE(IndexOfWindow(p.programs.Tasks().Items(), newcomer), 0);
    EXPECT_LT(IndexOfWindow(p.programs.Tasks().Items(), second), 0);
    EXPECT_EQ(p.programs.Poll(), PollResult::Unchanged);
}

TEST(RunningProgramsTest, AFailingTickIsLoggedClearsTheBusyFlagAndTheNextStartsOver)
{
    Poll p;
    p.programs.RefreshTaskLists();
    p.windows.addApplicationWindow(QStringLiteral("Editor"), 10);
    bool fail = true;
    p.programs.OnBuildTaskCubes = [&] {
        if (fail)
            throw std::runtime_error("no GL");
        ++p.builds;
    };
    EXPECT_EQ(p.programs.Poll(), PollResult::Failed);
    EXPECT_EQ(p.log, QStringList { "------Error :: SysTimer------" });
    // Left set, the flag would refuse every drag for the rest of the run.
    EXPECT_FALSE(p.programs.TaskCubesRebuilding());
    // The lists were refreshed before the failure, so the next tick sees no change.
    fail = false;
    EXPECT_EQ(p.programs.Poll(), PollResult::Unchanged);

    // A failing retitle leaves the lists as they were: the next tick retitles again.
    p.programs.OnRetitleTaskCubes = [&](const TaskEntries&, const TaskEntries&) {
        if (fail)
            throw std::runtime_error("bad title");
        ++p.retitles;
    };
    p.windows.retitle(p.windows.topLevelWindows().first().handle, QStringLiteral("Editor 2"));
    fail = true;
    EXPECT_EQ(p.programs.Poll(), PollResult::Failed);
    EXPECT_FALSE(p.programs.TaskCubesRebuilding());
    fail = false;
    EXPECT_EQ(p.programs.Poll(), PollResult::Retitled);
    EXPECT_EQ(p.log.size(), 2);
}

TEST(RunningProgramsTest, EndsOnlyTheProgramOfTheWindowAsListed)
{
    FakeWindowSystem windows;
    windows.setOwnProcessId(99);
    const platform::WindowId editor = windows.addApplicationWindow(QStringLiteral("Editor"), 10);
    const platform::WindowId own = windows.addApplicationWindow(QStringLiteral("Task Manager"), 99);
    const platform::WindowId reused = windows.addApplicationWindow(QStringLiteral("Viewer"), 20);
    RunningPrograms programs(windows);
    programs.RefreshTaskLists();
    const TaskEntries tasks = programs.Tasks().Items();

    // The window id of "Viewer" goes to another program before the user's command.
    giveIdToAnotherProgram(windows, reused, "Viewer", 30);

    EXPECT_EQ(programs.EndProgramOf(tasks[0]), platform::EndResult::Error); // the reused id
    EXPECT_TRUE(windows.actions().isEmpty());
    EXPECT_TRUE(windows.processExists(30));

    EXPECT_EQ(programs.EndProgramOf(tasks[1]), platform::EndResult::Error); // the shell itself
    EXPECT_TRUE(windows.processExists(99));
    ASSERT_EQ(programs.EndProgramOf(tasks[2]), platform::EndResult::ForcedEnd);
    EXPECT_EQ(windows.actions().last(), (FakeWindowSystem::Action { "endProgram", editor, { "0" } }));
    EXPECT_FALSE(windows.processExists(10));

    EXPECT_EQ(programs.EndProgramOf(tasks[2]), platform::EndResult::Error); // gone now
    EXPECT_EQ(programs.EndProgramOfTask(7), platform::EndResult::Error);
    Q_UNUSED(own);
}

TEST(RunningProgramsTest, CloseProcessAsksOnlyTheProgramOfTheWindowAsListed)
{
    FakeWindowSystem windows;
    const platform::WindowId reused = windows.addApplicationWindow(QStringLiteral("Viewer"), 20);
    const platform::WindowId editor = windows.addApplicationWindow(QStringLiteral("Editor"), 10);
    RunningPrograms programs(windows);
    programs.RefreshTaskLists(); // Editor, Viewer

    // The id of "Viewer" now belongs to another program: no close request reaches it.
    giveIdToAnotherProgram(windows, reused, "Viewer", 30);
    EXPECT_FALSE(programs.CloseProgramOfTask(1));
    EXPECT_TRUE(windows.actions().isEmpty());
    EXPECT_FALSE(programs.CloseProgramOfTask(5));

    // Only the window is asked to close, as its close box does: a program told to quit as well
    // ended before its window could save what the user had.
    EXPECT_TRUE(programs.CloseProgramOfTask(0));
    const QList<FakeWindowSystem::Action> expected { { "close", editor, {} } };
    EXPECT_EQ(windows.actions(), expected);
}

TEST(WindowCommandsTest, AClickMinimisesRestoresAndShowsNormallyAndKeepsAMaximisedWindowMaximised)
{
    FakeWindowSystem windows;
    const platform::WindowId plain = windows.addApplicationWindow(QStringLiteral("Editor"), 10);
    const platform::WindowId large = windows.addApplicationWindow(QStringLiteral("Browser"), 11);
    windows.find(large)->maximised = true;
    SwitchToWindow(windows, plain);
    SwitchToWindow(windows, 0);
    QList<FakeWindowSystem::Action> expected { { "minimise", plain, {} },
                                               { "restore", plain, {} },
                                               { "showNormal", plain, {} } };
    EXPECT_EQ(windows.actions(), expected);
    EXPECT_EQ(windows.activeWindow(), plain);

    windows.clearActions();
    SwitchToWindow(windows, large);
    expected = { { "minimise", large, {} }, { "activate", large, {} } };
    EXPECT_EQ(windows.actions(), expected);
    EXPECT_TRUE(windows.find(large)->maximised);
    EXPECT_FALSE(windows.find(large)->minimised);
    EXPECT_EQ(windows.activeWindow(), large);
}

TEST(WindowCommandsTest, SwitchToBringsAWindowBackAsItWasMaximisedOrNot)
{
    for (const bool maximised : { false, true }) {
        FakeWindowSystem windows;
        const platform::WindowId w = windows.addApplicationWindow(QStringLiteral("Editor"), 10);
        windows.find(w)->maximised = maximised;
        SwitchToWindowAsItWas(windows, w);
        EXPECT_EQ(windows.find(w)->maximised, maximised);
        EXPECT_FALSE(windows.find(w)->minimised);
        EXPECT_EQ(windows.activeWindow(), w);
        EXPECT_EQ(windows.actions().first().name, "minimise");
    }
}
