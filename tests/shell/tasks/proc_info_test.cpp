// The task manager window over the fake window system and a made-up process snapshot: its
// parts, the task list it mirrors, the details text, the process list and its count, and the
// two commands.
#include "platform/fake_window_system.h"
#include "shell/model/tasks/running_programs.h"
#include "shell/ui/tasks/proc_info.h"
#include "toolkit/page_control.h"

#include "test_support.h"
#include <QMenuBar>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <stdexcept>

using platform::FakeWindowSystem;
using platform::ProcessEntry;

namespace {

// Each test starts from a task manager form wired to the fake window system, calls the form's
// click handlers directly and then reads back its widgets or the actions the fake recorded. The
// process snapshot and the confirmation come from hooks that read the fixture's fields, so
// changing processes or answer takes effect the next time the form calls the hook. The form takes
// windows and programs in its constructor, so both have to be declared before it. Window changes
// reach the lists through RefreshTaskLists, which a test calls after adding its windows.
struct TaskManager {
    FakeWindowSystem windows;
    RunningPrograms programs { windows };
    QList<ProcessEntry> processes;
    int snapshots = 0;
    QStringList questions;
    bool answer = true;
    TFormProcInfo form { windows, programs, "/tmp/" };

    TaskManager()
    {
        // Process 1 plays the shell itself. It is also added as a running process, so that the
        // terminate test can prove it survives.
        windows.setOwnProcessId(1);
        windows.addProcess(1);
        // Hands out a copy and counts the call. Editing processes afterwards leaves rows already
        // listed as they are until the form asks again.
        form.ProcessSource = [this] {
            ++snapshots;
            return processes;
        };
        // Answers in place of a dialog, which would wait for a user, and keeps the question so a
        // test can tell "not asked" from "asked and declined".
        form.Confirm = [this](const QString& question) {
            questions << question;
            return answer;
        };
    }

    // Selects items as the user would with Ctrl, the last one current.
    void select(std::initializer_list<int> rows)
    {
        // Start from nothing, because the Select flag below adds to the selection instead of
        // replacing it: { 3, 0, 2 } ends with rows 0, 2 and 3 selected and row 2 current.
        form.ListBox1->clearSelection();
        for (int row : rows) {
            form.ListBox1->setCurrentRow(row, QItemSelectionModel::Select);
        }
    }
};

QStringList rowTexts(const TListView* list, int row)
{
    QStringList texts;
    for (int column = 0; column < list->columnCount(); ++column)
        texts << list->CellText(row, column);
    return texts;
}

} // namespace

TEST(TaskManagerTest, WindowMenuPagesAndColumns)
{
    TaskManager t;
    EXPECT_EQ(t.form.windowTitle(), QStringLiteral("Halvorn 3D - Task Manager"));
    EXPECT_TRUE(t.form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(t.form.size(), QSize(511, 339));

    QStringList menus;
    for (QAction* action : t.form.RxMainMenu1->actions())
        menus << action->text();
    EXPECT_EQ(menus, (QStringList { "Menu", "Task or Process", "Help" }));
    // A separator is written as "-" so that its place in the menu is compared too.
    const auto entries = [](const TPopupMenu* menu) {
        QStringList texts;
        for (QAction* action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    };
    EXPECT_EQ(entries(t.form.Menu1), (QStringList { "Refresh", "-", "Close" }));
    EXPECT_EQ(entries(t.form.TaskorProcess1), (QStringList { "Terminate", "Switch To" }));
    EXPECT_EQ(entries(t.form.Help1), QStringList { "Help on \"Task Manager\"" });
    EXPECT_EQ(t.form.SwitchTo1->shortcut(), QKeySequence(Qt::Key_F9));

    EXPECT_EQ(t.form.PageControl1->tabText(0), QStringLiteral("Tasks"));
    EXPECT_EQ(t.form.PageControl1->tabText(1), QStringLiteral("All Processes"));
    EXPECT_EQ(t.form.PageControl1->ActivePage(), QStringLiteral("TabSheet1"));
    const QStringList columns { "Process", "Process ID", "Usage", "Heap ID", "Threads" };
    const int widths[] = { 120, 100, 70, 80, 90 };
    // Stops the test here if a column is missing, since the loop below dereferences each header
    // item.
    ASSERT_EQ(t.form.ListView2->columnCount(), 5);
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(t.form.ListView2->horizontalHeaderItem(c)->text(), columns[c]);
        EXPECT_EQ(t.form.ListView2->columnWidth(c), widths[c]);
    }
    EXPECT_EQ(t.form.Label2->Caption(), QStringLiteral("Number of processes : "));
    EXPECT_EQ(t.form.Label3->Caption(), QStringLiteral("0"));
    EXPECT_EQ(t.form.ListBox1->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(t.snapshots, 0) << "the process list is filled when first asked for";
}

TEST(TaskManagerTest, ListBoxMirrorsTheTaskListAndShowsDetails)
{
    TaskManager t;
    const platform::WindowId editor = t.windows.addApplicationWindow("Editor", 1234);
    t.windows.addApplicationWindow("Terminal", 0x7fffffff);
    // Refreshing the model is enough to fill the list box; the form itself is not called. The
    // window added last is topmost, so "Terminal" is row 0 and "Editor" row 1.
    t.programs.RefreshTaskLists();
    ASSERT_EQ(t.form.ListBox1->count(), 2);
    EXPECT_EQ(t.form.ListBox1->item(1)->text(), QStringLiteral("Editor"));
    EXPECT_EQ(t.form.ListBox1->item(1)->data(Qt::UserRole).toUInt(), editor);

    // A command that picks a task (a cube's TaskWindowOf) moves the list's focus mark.
    t.programs.Tasks().SetItemIndex(1);
    EXPECT_EQ(t.form.ListBox1->currentRow(), 1);
    EXPECT_EQ(t.form.CurrentTaskWindow(), editor);

    t.form.ListBox1->setCurrentRow(1);
    t.form.ListBox1Click();
    // Numbers are hexadecimal, padded to eight digits: process 1234 is 4d2 and shows as 000004d2.
    EXPECT_EQ(t.form.Label1->Caption(), QStringLiteral("HWND: 00400001\r\nClass: FakeApp\r\n"
                                                       "Process ID: 000004d2\r\nThread ID: 000004d2"));
    t.form.ListBox1->setCurrentRow(0);
    t.form.ListBox1Click();
    const QStringList lines = t.form.Label1->Caption().split("\r\n");
    ASSERT_EQ(lines.size(), 4);
    const QRegularExpression number("^[^:]+: [0-9a-f]{8}$");
    for (int i : { 0, 2, 3 })
        EXPECT_TRUE(number.match(lines[i]).hasMatch()) << lines[i].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("Process ID: 7fffffff"));
    EXPECT_EQ(t.form.CurrentTaskWindow(), t.programs.Tasks().WindowAt(0));

    // A window gone since the listing shows no class and zero numbers.
    t.windows.removeWindow(editor);
    // The task list has not been refreshed, so row 1 still carries the editor's id. The id is
    // shown from the row, while the other details are looked up afresh and find nothing.
    t.form.ListBox1->setCurrentRow(1);
    t.form.ListBox1Click();
    EXPECT_EQ(t.form.Label1->Caption(),
              QStringLiteral("HWND: 00400001\r\nClass: \r\nProcess ID: 00000000\r\nThread ID: 00000000"));
}

TEST(TaskManagerTest, ProcessListRowsAndCountAgreeAlsoWhenTheSnapshotFails)
{
    TaskManager t;
    // In the "Xvfb" entry, 812 is the process ID, 3 the threads and 0x140000 the heap ID, shown as
    // $00140000. The values 1 and 20 appear in no column.
    t.processes = { { "systemd", 1, 0, 1, 20, 0, 0 },
                    { "Xvfb", 812, 1, 3, 20, 0, 0x140000 },
                    { "editor", 2048, 812, 12, 20, 0, 0 } };
    t.form.Refresh1Click();
    ASSERT_EQ(t.form.ListView2->RowCount(), 3);
    EXPECT_EQ(rowTexts(t.form.ListView2, 1), (QStringList { "Xvfb", "812", "0", "$00140000", "3" }));
    EXPECT_EQ(rowTexts(t.form.ListView2, 2), (QStringList { "editor", "2048", "0", "$00000000", "12" }));
    EXPECT_EQ(t.form.Label3->Caption(), QStringLiteral("3"));

    // The exception must not leave the click handler, and the three rows listed before must go, or
    // the count would disagree with the list.
    t.form.ProcessSource = []() -> QList<ProcessEntry> { throw std::runtime_error("no /proc"); };
    t.form.SpeedButton1Click();
    EXPECT_EQ(t.form.ListView2->RowCount(), 0);
    EXPECT_EQ(t.form.Label3->Caption(), QStringLiteral("0"));

    // The system's own snapshot: the count is the number of rows.
    t.form.ProcessSource = [] { return platform::processSnapshot(); };
    // The rows depend on the machine running the test, so the label is compared with the row count
    // and not with a fixed number.
    t.form.Refresh1Click();
    EXPECT_GT(t.form.ListView2->RowCount(), 1);
    EXPECT_EQ(t.form.Label3->Caption(), QString::number(t.form.ListView2->RowCount()));
}

TEST(TaskManagerTest, BringingEitherPageToTheFrontRefreshesTheProcessList)
{
    TaskManager t;
    t.form.PageControl1->setCurrentIndex(1); // as the user's click on the tab
    EXPECT_EQ(t.snapshots, 1);
    t.form.PageControl1->setCurrentIndex(0);
    EXPECT_EQ(t.snapshots, 2);
    t.form.ShowTasks(); // from code: already in front, and no refresh of its own
    EXPECT_EQ(t.snapshots, 2);
    t.form.hide();
}

TEST(TaskManagerTest, TerminateAsksAndEndsOnlyWhatWasPicked)
{
    TaskManager t;
    t.windows.addApplicationWindow("Editor", 100);
    t.windows.addApplicationWindow("Viewer", 200);
    t.windows.addProcess(300);
    t.windows.addProcess(400);
    t.programs.RefreshTaskLists();

    // "Tasks": a window only made current (as the list does when it gets the focus) is not
    // picked: no question, nothing ended.
    t.form.ListBox1->setCurrentRow(1, QItemSelectionModel::NoUpdate);
    // The command goes by the selection, not by the current row.
    t.form.erminateTask1Click();
    EXPECT_TRUE(t.questions.isEmpty());
    EXPECT_TRUE(t.windows.actions().isEmpty());
    // Selected: declined, nothing; confirmed, that task's program at once.
    t.form.ListBox1->setCurrentRow(1); // "Editor"
    t.answer = false;
    t.form.erminateTask1Click();
    EXPECT_EQ(t.questions, QStringList { "Really terminate ? " });
    EXPECT_TRUE(t.windows.actions().isEmpty());
    t.answer = true;
    t.form.erminateTask1Click();
    EXPECT_EQ(t.windows.actions().last().name, QStringLiteral("endProgram"));
    EXPECT_EQ(t.windows.actions().last().arguments, QStringList { "0" });
    // Only the picked program ends; "Viewer" keeps running.
    EXPECT_FALSE(t.windows.processExists(100));
    EXPECT_TRUE(t.windows.processExists(200));

    // "All Processes": the selected row's process, then the list again.
    t.processes = { { "viewer", 200, 1, 1, 20, 0, 0 },
                    { "daemon", 300, 1, 1, 20, 0, 0 },
                    { "shell", 1, 0, 1, 20, 0, 0 } };
    // The page in front decides which list the command acts on.
    t.form.PageControl1->SetActivePage("TabSheet3");
    t.form.RefreshProcessList();
    // Drops the endProgram recorded above, so that the whole action list can be compared below.
    t.windows.clearActions();
    t.form.ListView2->SelectRow(1);
    const int before = t.snapshots;
    t.form.erminateTask1Click();
    EXPECT_EQ(t.windows.actions(), (QList<FakeWindowSystem::Action> { { "terminateProcess", 0, { "300" } } }));
    EXPECT_FALSE(t.windows.processExists(300));
    // Checks only that a new snapshot was taken, leaving open how many the command needs.
    EXPECT_GT(t.snapshots, before);

    // The shell's own process is refused by the platform; a process number now used by another
    // program is not killed; without a selected row nothing is, but the list is refreshed.
    t.form.ListView2->SelectRow(2);
    // Row 2 is process 1, the shell's own; the last line of the test checks that it is still
    // there.
    t.form.erminateTask1Click();
    t.processes = { { "viewer", 200, 1, 1, 20, 0, 0 }, { "daemon", 400, 1, 1, 20, 0, 0 } };
    t.form.RefreshProcessList();
    t.form.ListView2->SelectRow(1);
    // Changed after the refresh: the row still reads "daemon" while the next snapshot calls
    // process 400 "other". The command has to compare the two before it ends anything.
    t.processes[1].exeName = "other";
    t.windows.clearActions();
    t.form.erminateTask1Click();
    EXPECT_TRUE(t.windows.actions().isEmpty());
    EXPECT_TRUE(t.windows.processExists(400));
    t.form.ListView2->SelectRow(-1);
    const int again = t.snapshots;
    t.form.erminateTask1Click();
    EXPECT_TRUE(t.windows.actions().isEmpty());
    EXPECT_GT(t.snapshots, again);
    EXPECT_TRUE(t.windows.processExists(1));
}

TEST(TaskManagerTest, SwitchToRestoresEverySelectedWindowInListOrder)
{
    TaskManager t;
    for (const char* caption : { "D", "C", "B", "A" })
        t.windows.addApplicationWindow(caption, 10);
    t.programs.RefreshTaskLists(); // A, B, C, D
    // Picked out of order on purpose, to show that the order of picking does not matter.
    t.select({ 3, 0, 2 });
    t.windows.clearActions();
    t.form.SwitchTo1Click();

    QList<FakeWindowSystem::Action> expected;
    // Rows in list order, each window getting its three actions before the next one starts, nine
    // in all.
    for (int row : { 0, 2, 3 }) {
        const platform::WindowId w = t.programs.Tasks().WindowAt(row);
        expected << FakeWindowSystem::Action { "minimise", w, {} } << FakeWindowSystem::Action { "restore", w, {} }
                 << FakeWindowSystem::Action { "showNormal", w, {} };
    }
    EXPECT_EQ(t.windows.actions(), expected);
    // The task list's index ends on the last window switched to, row 3, although row 2 was the
    // current one.
    EXPECT_EQ(t.programs.Tasks().ItemIndex(), 3);
    EXPECT_EQ(t.form.ListBox1->selectedItems().size(), 3) << "the user's selection stays";

    // On "All Processes": the first task window of the selected process.
    t.processes = { { "app", 10, 1, 1, 20, 0, 0 } };
    t.form.PageControl1->SetActivePage("TabSheet3");
    t.form.RefreshProcessList();
    t.form.ListView2->SelectRow(0);
    t.windows.clearActions();
    t.form.SwitchTo1Click();
    // All four windows belong to process 10, yet three actions mean that just one was switched to.
    // The check also guards last() below against an empty list.
    ASSERT_EQ(t.windows.actions().size(), 3);
    EXPECT_EQ(t.windows.actions().last().window, t.programs.Tasks().WindowAt(0));
}
