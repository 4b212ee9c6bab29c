#pragma once
// The running programs as the shell sees them: the application windows it watches for changes
// (KnownTasks, FreshTasks), the task list the task cubes and the task manager are built from, the
// poll that notices programs opening, closing and retitling, and the window commands.
//
// Two window tests are kept apart on purpose. The application-window test decides whether the
// set of programs changed; the task-list test decides what gets a task cube. They differ in two
// places: a window with an empty caption is a task but never an application window (so it alone
// never starts a rebuild), and a tool window that claims to be an application window (a normal
// window with skip-taskbar on X11) counts as a change but gets no task cube.
#include "platform/window_system.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

// The task list keeps at most this many characters of a caption; KnownTasks keeps them whole.
inline constexpr int TaskCaptionLimit = 128;
// The one line the poll logs when a tick fails.
inline constexpr const char* SysTimerErrorLine = "------Error :: SysTimer------";

// One window of a list: its caption and handle, plus what identified it when it was listed, so
// an action much later can tell the same window from a new one that got the same id.
struct TaskEntry {
    QString caption;
    platform::WindowId window = 0;
    qint64 processId = 0;
    QString className;

    bool operator==(const TaskEntry&) const = default;
};
using TaskEntries = QList<TaskEntry>;

// The application-window test: visible, no owner, not a tool window unless it claims to be an
// application window, and a caption that is not empty.
bool IsApplicationWindow(const platform::WindowRecord& window);
// The task-list test: visible, no owner, not a tool window. The caption does not matter.
bool IsTaskListWindow(const platform::WindowRecord& window);

// The application windows among the listing (topmost first), captions whole.
TaskEntries ListApplicationWindows(const QList<platform::WindowRecord>& windows);
// The task-list windows among the listing (topmost first), captions cut to TaskCaptionLimit.
TaskEntries ListTaskWindows(const QList<platform::WindowRecord>& windows);
// Removes the shell's own windows: those of its own process (when the window system knows the
// process) and those listed in ownWindows. Captions do not matter: a user's window may be
// captioned like the shell.
void RemoveOwnEntries(TaskEntries& entries, qint64 ownProcess, const QList<platform::WindowId>& ownWindows);
// Index of the first entry with this caption (any letter case), or -1.
int IndexOfCaption(const TaskEntries& entries, const QString& caption);
// Index of the entry of this window, or -1 (also for window 0).
int IndexOfWindow(const TaskEntries& entries, platform::WindowId window);

// True when both lists hold the same windows (by id, in any order). Captions do not matter: two
// programs may show one title, and a title names no window.
bool SameWindows(const TaskEntries& fresh, const TaskEntries& known);
// True when both lists hold the same windows, each with the caption it had (any letter case).
bool TasksUnchanged(const TaskEntries& fresh, const TaskEntries& known);

// The task list: the windows that get task cubes, in listing order, and its current item (the
// one a command last used or the user last clicked). The task manager shows it in ListBox1; the
// task cubes find their windows in it by caption.
class TaskList : public QObject {
    Q_OBJECT
public:
    // The items in listing order (topmost window first).
    const TaskEntries& Items() const { return m_items; }
    int Count() const { return int(m_items.size()); }
    // Replaces every item; the current item is reset to none.
    void SetItems(TaskEntries items);
    // The current item's index, or -1.
    int ItemIndex() const { return m_current; }
    // Makes an item current (-1 or out of range: none).
    void SetItemIndex(int index);
    // The window of item index, or 0 when there is no such item.
    platform::WindowId WindowAt(int index) const;
    // The current item's window, or 0 when there is no current item.
    platform::WindowId CurrentWindow() const { return WindowAt(m_current); }

signals:
    void itemsChanged();
    void currentChanged(int index);

private:
    TaskEntries m_items;
    int m_current = -1;
};

// What a tick of the poll did.
enum class PollResult { Unchanged, Retitled, Rebuilt, Failed };

// The running-program list over the window system. The main window owns one, calls Poll
// from its Timer1 and hooks the task cubes and the pointer state in through the handlers below.
class RunningPrograms {
public:
    // Lists nothing yet: the lists stay empty until the first RefreshTaskLists. The windows of
    // ownProcess (this process by default) are never listed.
    explicit RunningPrograms(platform::WindowSystem& windows, qint64 ownProcess = -1);

    // The shell's own windows, left out of both lists whatever process the system names for them.
    void SetOwnWindows(QList<platform::WindowId> windows) { m_ownWindows = std::move(windows); }

    // Called during a tick whose windows are the same but some retitled, before the lists are
    // refreshed: each task cube takes the caption its own window has now (fresh, known).
    std::function<void(const TaskEntries& fresh, const TaskEntries& known)> OnRetitleTaskCubes;
    // Called during a tick whose set of windows changed (by id, whatever the count), after the
    // lists were refreshed.
    std::function<void()> OnBuildTaskCubes;
    // Called when cubes are retitled or rebuilt: HoverObject and MenuObject must become none.
    std::function<void()> OnForgetPointerObjects;
    // Where the poll's error line goes (the run log).
    std::function<void(const QString&)> OnWriteLog;

    // The application windows at the last refresh, and at the last tick (captions whole).
    const TaskEntries& KnownTasks() const { return m_known; }
    const TaskEntries& FreshTasks() const { return m_fresh; }
    // The task list, refreshed with KnownTasks.
    TaskList& Tasks() { return m_tasks; }
    const TaskList& Tasks() const { return m_tasks; }
    // True while a tick retitles or rebuilds the task cubes; dragging is refused meanwhile.
    bool TaskCubesRebuilding() const { return m_rebuilding; }

    // Lists the windows anew into KnownTasks and the task list. Errors go to the caller.
    void RefreshTaskLists();
    // FreshTasks against KnownTasks, as the free function.
    bool TasksUnchanged() const { return ::TasksUnchanged(m_fresh, m_known); }
    // One poll: lists FreshTasks; with the same windows (by id) and changed captions retitles
    // the cubes and refreshes; with another set of windows refreshes and rebuilds. Any error is
    // caught, logged as SysTimerErrorLine, and the next tick starts over.
    PollResult Poll();

    // Ends the program of a task's window at once (time-out 0), when the window is still the one
    // listed: same process and class. A window that is gone or now belongs to another program,
    // and the shell's own process, are refused (Error), and nothing is ended.
    platform::EndResult EndProgramOf(const TaskEntry& task);
    // The same for the task list's item index (Error when there is no such item).
    platform::EndResult EndProgramOfTask(int index);
    // "Close Process": asks the window of the task list's item index to close, as its close box
    // does (the program may save, ask or refuse), when the window is still the one listed (same
    // process and class); false, with nothing sent, otherwise. Ending a program that does not
    // listen is "Terminate Process".
    bool CloseProgramOfTask(int index);

private:
    // The window of the task still belongs to the process and class it had when listed.
    bool stillAsListed(const TaskEntry& task) const;

    platform::WindowSystem& m_windows;
    qint64 m_ownProcess;
    QList<platform::WindowId> m_ownWindows;
    TaskEntries m_known;
    TaskEntries m_fresh;
    TaskList m_tasks;
    bool m_rebuilding = false;
};

// Window commands. Their system-command codes are kept as eight-digit hexadecimal text and read
// with HexToInt at each use; each code maps to the window system's nearest action. The second
// parameter texts have no counterpart on X11 and are kept for the record only.
struct WindowCommand {
    const char* codeText;
    const char* parameterText;
};
inline constexpr WindowCommand MinimizeCommand { "0000F020", "00500473" };
inline constexpr WindowCommand MaximizeCommand { "0000F030", "007A0406" };
inline constexpr WindowCommand RestoreCommand { "0000F120", "03B602E7" };

// Carries out a window command on a window; window 0 and unknown codes do nothing.
void PostWindowCommand(platform::WindowSystem& windows, platform::WindowId window, const WindowCommand& command);
// The three commands of the table above.
void MinimizeWindow(platform::WindowSystem& windows, platform::WindowId window);
void MaximizeWindow(platform::WindowSystem& windows, platform::WindowId window);
void RestoreWindow(platform::WindowSystem& windows, platform::WindowId window);
// Minimise, restore, show normally: how a click brings a window to the front. A maximised
// window comes back maximised, as with "Switch To".
void SwitchToWindow(platform::WindowSystem& windows, platform::WindowId window);
// "Switch To": minimise, activate, restore. A maximised window comes back maximised: the
// activation already brings it back as it was, so it is not restored (that would un-maximise it).
void SwitchToWindowAsItWas(platform::WindowSystem& windows, platform::WindowId window);
