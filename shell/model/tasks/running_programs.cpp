/*
 * Turns a listing of top-level windows into two filtered lists, works out what changed since the
 * last refresh, and carries out commands on single windows. A poll tick lists the windows into
 * m_fresh and compares them with m_known, first by window id and then by caption. The result
 * decides whether it does nothing, has the cubes retitled, or refreshes the lists and has the
 * cubes rebuilt. Closing or ending a program starts from a stored TaskEntry, which is checked
 * against the window's present record before anything is sent. The window commands at the end keep
 * no state and read a window's record before they change it.
 */
#include "shell/model/tasks/running_programs.h"

#include "common/number_text.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

bool IsApplicationWindow(const platform::WindowRecord& window)
{
    return window.visible && window.owner == 0 && (!window.toolWindow || window.appWindow) && !window.caption.isEmpty();
}

bool IsTaskListWindow(const platform::WindowRecord& window)
{
    return window.visible && window.owner == 0 && !window.toolWindow;
}

TaskEntries ListApplicationWindows(const QList<platform::WindowRecord>& windows)
{
    TaskEntries entries;
    entries.reserve(windows.size());
    for (const platform::WindowRecord& window : windows)
        if (IsApplicationWindow(window))
            entries.append({ window.caption, window.handle, window.processId, window.className });
    return entries;
}

TaskEntries ListTaskWindows(const QList<platform::WindowRecord>& windows)
{
    TaskEntries entries;
    entries.reserve(windows.size());
    for (const platform::WindowRecord& window : windows)
        if (IsTaskListWindow(window))
            entries.append(
                { window.caption.left(TaskCaptionLimit), window.handle, window.processId, window.className });
    return entries;
}

int IndexOfCaption(const TaskEntries& entries, const QString& caption)
{
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].caption.compare(caption, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int IndexOfWindow(const TaskEntries& entries, platform::WindowId window)
{
    // 0 stands for no window, and WindowOfTaskCube returns it for anything that is not a task
    // cube. The guard keeps such a look-up from matching an entry whose window is 0.
    if (window == 0)
        return -1;
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].window == window)
            return i;
    return -1;
}

void RemoveOwnEntries(TaskEntries& entries, qint64 ownProcess, const QList<platform::WindowId>& ownWindows)
{
    entries.removeIf([&](const TaskEntry& entry) {
        // An ownProcess of 0 switches the process test off. Without that guard it would match the
        // entries whose processId is 0, the field's default.
        return (ownProcess > 0 && entry.processId == ownProcess) || ownWindows.contains(entry.window);
    });
}

bool SameWindows(const TaskEntries& fresh, const TaskEntries& known)
{
    if (fresh.size() != known.size())
        return false;
    // With equal sizes one direction is enough: known {1, 2} against fresh {1, 3} fails at 3. This
    // counts on a window appearing once per list.
    QSet<platform::WindowId> knownWindows;
    knownWindows.reserve(known.size());
    for (const TaskEntry& entry : known)
        knownWindows.insert(entry.window);
    for (const TaskEntry& entry : fresh)
        if (!knownWindows.contains(entry.window))
            return false;
    return true;
}

bool TasksUnchanged(const TaskEntries& fresh, const TaskEntries& known)
{
    if (fresh.size() != known.size())
        return false;
    // One look-up per fresh entry instead of a scan of known.
    QHash<platform::WindowId, QString> captions;
    captions.reserve(known.size());
    for (const TaskEntry& entry : known)
        captions.insert(entry.window, entry.caption);
    for (const TaskEntry& entry : fresh) {
        const auto it = captions.constFind(entry.window);
        // An id missing from known counts as a change, as does a new caption. A change of letter
        // case alone does not: "Notes" turned "NOTES" leaves the lists and cubes as they were.
        if (it == captions.constEnd() || it->compare(entry.caption, Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

// ---- TaskList --------------------------------------------------------------------------------

void TaskList::SetItems(TaskEntries items)
{
    m_items = std::move(items);
    // The old index could name another window in the new list. No currentChanged is emitted for
    // this reset, so listeners learn of it through itemsChanged.
    m_current = -1;
    emit itemsChanged();
}

void TaskList::SetItemIndex(int index)
{
    // Out-of-range values become -1 before the comparison, so index 7 in a list of three emits
    // nothing when no item was current.
    const int current = index >= 0 && index < m_items.size() ? index : -1;
    if (current == m_current)
        return;
    m_current = current;
    emit currentChanged(m_current);
}

platform::WindowId TaskList::WindowAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index].window : 0;
}

// ---- RunningPrograms -------------------------------------------------------------------------

RunningPrograms::RunningPrograms(platform::WindowSystem& windows, qint64 ownProcess)
    : m_windows(windows), m_ownProcess(ownProcess >= 0 ? ownProcess : QCoreApplication::applicationPid())
{}

void RunningPrograms::RefreshTaskLists()
{
    // One listing serves both lists: the two tests read the same records.
    const QList<platform::WindowRecord> windows = m_windows.topLevelWindows();
    TaskEntries known = ListApplicationWindows(windows);
    RemoveOwnEntries(known, m_ownProcess, m_ownWindows);
    TaskEntries tasks = ListTaskWindows(windows);
    RemoveOwnEntries(tasks, m_ownProcess, m_ownWindows);
    // Both lists are complete before either member changes, so an error while listing leaves the
    // old pair in place. SetItems comes last because it emits itemsChanged, and listeners then
    // find m_known already renewed.
    m_known = std::move(known);
    m_tasks.SetItems(std::move(tasks));
}

PollResult RunningPrograms::Poll()
{
    // The flag is cleared however the tick ends: left set by an error, it would refuse every
    // drag for the rest of the run.
    struct Rebuilding {
        bool& flag;
        explicit Rebuilding(bool& f) : flag(f) { flag = true; }
        ~Rebuilding() { flag = false; }
    };
    const auto forgetPointerObjects = [this] {
        // Calling an empty std::function throws, and the catch below would turn the whole tick
        // into Failed. The other handlers are tested for the same reason.
        if (OnForgetPointerObjects)
            OnForgetPointerObjects();
    };

    try {
        m_fresh = ListApplicationWindows(m_windows.topLevelWindows());
        RemoveOwnEntries(m_fresh, m_ownProcess, m_ownWindows);
        // The cubes follow the set of windows: a window that went and another that came at one
        // poll leave the count as it was, and titles repeat (many "xlogo").
        if (SameWindows(m_fresh, m_known)) {
            if (TasksUnchanged())
                return PollResult::Unchanged;
            forgetPointerObjects();
            Rebuilding rebuilding(m_rebuilding);
            // Must run before RefreshTaskLists: the handler tells retitled windows by comparing
            // the new captions with the old ones, and the refresh overwrites m_known.
            if (OnRetitleTaskCubes)
                OnRetitleTaskCubes(m_fresh, m_known);
            RefreshTaskLists();
            return PollResult::Retitled;
        }
        {
            Rebuilding rebuilding(m_rebuilding);
            // Here the refresh comes first, the reverse of the retitling branch, so that the
            // handler finds the new windows in Tasks() when it builds the cubes.
            RefreshTaskLists();
            if (OnBuildTaskCubes)
                OnBuildTaskCubes();
        }
        forgetPointerObjects();
        return PollResult::Rebuilt;
    } catch (...) {
        if (OnWriteLog)
            OnWriteLog(QLatin1String(SysTimerErrorLine));
        return PollResult::Failed;
    }
}

bool RunningPrograms::stillAsListed(const TaskEntry& task) const
{
    if (task.window == 0)
        return false;
    // Window ids are reused once a program has gone; never act on whoever holds the id now.
    const std::optional<platform::WindowRecord> now = m_windows.windowRecord(task.window);
    // A vanished window has no record and fails here. The class is compared as well because one
    // process can own several windows. The caption is left out, since a program may retitle its
    // window at any time.
    return now && now->processId == task.processId && now->className == task.className;
}

bool RunningPrograms::CloseProgramOfTask(int index)
{
    // The bounds are tested first, so Items()[index] is never read out of range. The result true
    // means that the request was sent, not that the window has closed.
    if (index < 0 || index >= m_tasks.Count() || !stillAsListed(m_tasks.Items()[index]))
        return false;
    // Only asked: a program told to quit at once ends before its window's close has run, and
    // what the user had not saved is lost.
    m_windows.close(m_tasks.Items()[index].window);
    return true;
}

platform::EndResult RunningPrograms::EndProgramOf(const TaskEntry& task)
{
    if (!stillAsListed(task))
        return platform::EndResult::Error;
    // The platform refuses the shell's own process itself.
    return m_windows.endProgram(task.window, 0);
}

platform::EndResult RunningPrograms::EndProgramOfTask(int index)
{
    if (index < 0 || index >= m_tasks.Count())
        return platform::EndResult::Error;
    return EndProgramOf(m_tasks.Items()[index]);
}

// ---- Window commands -------------------------------------------------------------------------

namespace {
// These are the values the codeText fields of the command table read as: "0000F020" gives 0xF020,
// which is 61472. A code changed in one place must be changed in the other, or the switch falls
// through to default.
constexpr int32_t ScMinimize = 0xF020;
constexpr int32_t ScMaximize = 0xF030;
constexpr int32_t ScRestore = 0xF120;
} // namespace

void PostWindowCommand(platform::WindowSystem& windows, platform::WindowId window, const WindowCommand& command)
{
    if (window == 0)
        return;
    const int32_t code = HexToInt(QLatin1String(command.codeText));
    HexToInt(QLatin1String(command.parameterText)); // read like the code, so a bad text shows at once
    switch (code) {
    case ScMinimize: windows.minimise(window); break;
    case ScMaximize: windows.maximise(window); break;
    case ScRestore: windows.restore(window); break;
    default: break;
    }
}

void MinimizeWindow(platform::WindowSystem& windows, platform::WindowId window)
{
    PostWindowCommand(windows, window, MinimizeCommand);
}

void MaximizeWindow(platform::WindowSystem& windows, platform::WindowId window)
{
    PostWindowCommand(windows, window, MaximizeCommand);
}

void RestoreWindow(platform::WindowSystem& windows, platform::WindowId window)
{
    PostWindowCommand(windows, window, RestoreCommand);
}

void SwitchToWindowAsItWas(platform::WindowSystem& windows, platform::WindowId window)
{
    if (window == 0)
        return;
    // Read before minimising, because the state the window had until now decides whether it is
    // restored below.
    const std::optional<platform::WindowRecord> before = windows.windowRecord(window);
    MinimizeWindow(windows, window);
    windows.activate(window);
    // A window without a record is treated as not maximised and gets the restore.
    if (!before || !before->maximised)
        RestoreWindow(windows, window);
}

void SwitchToWindow(platform::WindowSystem& windows, platform::WindowId window)
{
    if (window == 0)
        return;
    // As above, the record has to be taken before the minimise changes the window's state.
    const std::optional<platform::WindowRecord> before = windows.windowRecord(window);
    MinimizeWindow(windows, window);
    if (before && before->maximised) {
        // Restoring or showing it normally would give up its maximised size.
        windows.activate(window);
        return;
    }
    RestoreWindow(windows, window);
    windows.showNormal(window);
}
