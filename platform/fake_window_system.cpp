/*
 * Plays a window system in memory, with m_windows ordered from the topmost window down. Requests
 * such as minimise or close are logged through record() before the window is looked up, so those
 * for unknown handles appear in the log too, and then take effect at once. Ending a process
 * removes its windows through removeWindow, which also drops their picture state. Pictures follow
 * a cycle: watchWindowPicture, one notice from pictureChanged, then takeWindowPicture, which
 * allows the next notice.
 */
#include "platform/fake_window_system.h"

#include <stdexcept>

#include <algorithm>
#include <utility>

namespace platform {

FakeWindowSystem::FakeWindowSystem() = default;

WindowId FakeWindowSystem::addWindow(WindowRecord record, bool onTop)
{
    // Handle 0 asks for a fresh one. A given handle pushes the counter past itself, so later fresh
    // handles cannot repeat it: with the counter at 10, a given 50 moves it to 51, while a given 5
    // leaves it at 10.
    if (record.handle == 0)
        record.handle = m_nextHandle++;
    else
        m_nextHandle = std::max(m_nextHandle, record.handle + 1);
    if (onTop)
        m_windows.prepend(record);
    else
        m_windows.append(record);
    return record.handle;
}

WindowId FakeWindowSystem::addApplicationWindow(const QString& caption, qint64 processId)
{
    WindowRecord record;
    record.caption = caption;
    record.visible = true;
    record.appWindow = true;
    record.type = WindowType::Normal;
    record.className = QStringLiteral("FakeApp");
    record.processId = processId;
    record.threadId = processId;
    return addWindow(record);
}

// The pointer leads into m_windows, so it must not be used after a window is added, removed or
// moved; null for an unknown handle.
WindowRecord* FakeWindowSystem::find(WindowId window)
{
    for (WindowRecord& record : m_windows)
        if (record.handle == window)
            return &record;
    return nullptr;
}

void FakeWindowSystem::removeWindow(WindowId window)
{
    m_windows.removeIf([window](const WindowRecord& r) { return r.handle == window; });
    m_pictures.remove(window);
    m_watched.remove(window);
    m_picturesPending.remove(window);
    // No other window becomes active in its place; 0 stands for none.
    if (m_active == window)
        m_active = 0;
}

void FakeWindowSystem::retitle(WindowId window, const QString& caption)
{
    if (WindowRecord* record = find(window))
        record->caption = caption;
}

void FakeWindowSystem::raise(WindowId window)
{
    for (qsizetype i = 0; i < m_windows.size(); ++i) {
        if (m_windows[i].handle == window) {
            m_windows.move(i, 0);
            return;
        }
    }
}

void FakeWindowSystem::addProcess(qint64 pid)
{
    m_processes.insert(pid);
}

bool FakeWindowSystem::processExists(qint64 pid) const
{
    if (pid <= 0)
        return false;
    // A process exists when it was added by itself or when a window carries its id, so a process
    // with windows needs no addProcess call.
    return m_processes.contains(pid) || std::any_of(m_windows.begin(), m_windows.end(), [pid](const WindowRecord& r) {
               return r.processId == pid;
           });
}

void FakeWindowSystem::ignoreCloseRequests(qint64 pid)
{
    // Affects close() and the result of endProgram(); quit() and terminateProcess() end the
    // process regardless.
    m_closeIgnorers.insert(pid);
}

void FakeWindowSystem::removeProcess(qint64 pid)
{
    m_processes.remove(pid);
    // The loop walks a copy because removeWindow erases from m_windows, which would invalidate the
    // iteration.
    const QList<WindowRecord> windows = m_windows;
    for (const WindowRecord& r : windows)
        if (r.processId == pid)
            removeWindow(r.handle);
}

void FakeWindowSystem::addPanel(WindowId window, const QRect& bounds)
{
    // A dock that appears while the panels are kept hidden is hidden too, as on X11.
    m_panels.append({ window, bounds, m_keepingPanelsHidden });
}

void FakeWindowSystem::record(const QString& name, WindowId window, QStringList arguments)
{
    m_actions.append({ name, window, std::move(arguments) });
}

QList<WindowRecord> FakeWindowSystem::topLevelWindows()
{
    return m_windows;
}

std::optional<WindowRecord> FakeWindowSystem::windowRecord(WindowId window)
{
    if (WindowRecord* r = find(window))
        return *r;
    return std::nullopt;
}

void FakeWindowSystem::minimise(WindowId window)
{
    record(QStringLiteral("minimise"), window);
    // Only the step into the minimised state counts as a picture change; minimising again is just
    // logged.
    if (WindowRecord* r = find(window); r && !r->minimised) {
        r->minimised = true;
        pictureChanged(window);
    }
}

void FakeWindowSystem::restore(WindowId window)
{
    record(QStringLiteral("restore"), window);
    if (WindowRecord* r = find(window)) {
        // Undoes one state per call: a window maximised and then minimised comes back maximised
        // first, and only a second restore gives it its normal size.
        if (r->minimised) {
            r->minimised = false;
            pictureChanged(window);
        } else {
            r->maximised = false;
        }
    }
}

void FakeWindowSystem::maximise(WindowId window)
{
    record(QStringLiteral("maximise"), window);
    if (WindowRecord* r = find(window))
        r->maximised = true;
}

void FakeWindowSystem::showNormal(WindowId window)
{
    record(QStringLiteral("showNormal"), window);
    if (WindowRecord* r = find(window)) {
        // exchange returns the old state, so the picture change is reported only when the window
        // really was minimised.
        if (std::exchange(r->minimised, false))
            pictureChanged(window);
        r->maximised = false;
        m_active = window;
        raise(window);
    }
}

void FakeWindowSystem::activate(WindowId window)
{
    record(QStringLiteral("activate"), window);
    // Unlike showNormal, this leaves a maximised window maximised.
    if (WindowRecord* r = find(window)) {
        if (std::exchange(r->minimised, false))
            pictureChanged(window);
        m_active = window;
        raise(window);
    }
}

void FakeWindowSystem::close(WindowId window)
{
    record(QStringLiteral("close"), window);
    WindowRecord* r = find(window);
    // Takes away this one window; other windows of the same process stay, whereas quit() removes
    // them together.
    if (r && !m_closeIgnorers.contains(r->processId))
        removeWindow(window);
}

void FakeWindowSystem::quit(WindowId window)
{
    record(QStringLiteral("quit"), window);
    WindowRecord* r = find(window);
    if (r && r->processId > 0 && r->processId != m_ownPid)
        removeProcess(r->processId);
}

EndResult FakeWindowSystem::endProgram(WindowId window, int timeoutMs)
{
    record(QStringLiteral("endProgram"), window, { QString::number(timeoutMs) });
    WindowRecord* r = find(window);
    if (!r || r->processId <= 0 || r->processId == m_ownPid)
        return EndResult::Error;
    const qint64 pid = r->processId;
    // A program that honours close requests ends as soon as it is asked, which is "within the
    // time-out" only when there is one; with 0 ms the shell does not wait and kills it.
    const bool clean = timeoutMs > 0 && !m_closeIgnorers.contains(pid);
    // The process goes in either case; only the result differs. With 5000 ms a program that
    // honours close requests gives CleanEnd, one that ignores them ForcedEnd.
    removeProcess(pid);
    return clean ? EndResult::CleanEnd : EndResult::ForcedEnd;
}

bool FakeWindowSystem::terminateProcess(qint64 pid)
{
    record(QStringLiteral("terminateProcess"), 0, { QString::number(pid) });
    if (pid == m_ownPid || !processExists(pid))
        return false;
    removeProcess(pid);
    return true;
}

QList<PanelInfo> FakeWindowSystem::panels()
{
    return m_panels;
}

void FakeWindowSystem::hidePanels()
{
    record(QStringLiteral("hidePanels"), 0);
    // Thrown after logging but before any state changes, so the attempt shows in the log and the
    // panels stay as they were.
    if (m_panelsFail)
        throw std::runtime_error("the panels cannot be hidden");
    // Stays set until showPanels, so that addPanel hides panels that arrive in between.
    m_keepingPanelsHidden = true;
    for (PanelInfo& panel : m_panels)
        panel.hiddenByUs = true;
}

void FakeWindowSystem::showPanels()
{
    record(QStringLiteral("showPanels"), 0);
    m_keepingPanelsHidden = false;
    for (PanelInfo& panel : m_panels)
        panel.hiddenByUs = false;
}

void FakeWindowSystem::keepOneWorkspace()
{
    record(QStringLiteral("keepOneWorkspace"), 0);
}

void FakeWindowSystem::restoreWorkspaces()
{
    record(QStringLiteral("restoreWorkspaces"), 0);
}

void FakeWindowSystem::makeDesktopWindow(WindowId window)
{
    record(QStringLiteral("makeDesktopWindow"), window);
    if (WindowRecord* r = find(window)) {
        r->type = WindowType::Desktop;
        r->toolWindow = true;
        r->appWindow = false;
    }
}

void FakeWindowSystem::hidePointer()
{
    record(QStringLiteral("hidePointer"), 0);
    ++m_pointerHides;
}

bool FakeWindowSystem::openDocument(const QString& target)
{
    record(QStringLiteral("openDocument"), 0, { target });
    // A failure is told twice: through the callback, when one is set, and by the false result.
    if (m_launchesFail && m_openFailed)
        m_openFailed(target, QStringLiteral("No opener is installed."));
    return !m_launchesFail;
}

bool FakeWindowSystem::startProgram(const QStringList& argv, const QString& workingDirectory)
{
    record(QStringLiteral("startProgram"), 0, argv);
    // Remembered even when the start then fails, which an empty argv always does.
    m_lastWorkingDirectory = workingDirectory;
    return !m_launchesFail && !argv.isEmpty();
}

void FakeWindowSystem::setWindowPicture(WindowId window, const QImage& picture)
{
    if (!find(window))
        return;
    m_pictures.insert(window, picture);
    pictureChanged(window);
}

void FakeWindowSystem::pictureChanged(WindowId window)
{
    // One notice stands until the picture is taken: three changes in a row call back once.
    if (!m_watched.contains(window) || m_picturesPending.contains(window))
        return;
    // Marked before the callback, which may take the picture at once and so clear the mark;
    // marking afterwards would silence later changes.
    m_picturesPending.insert(window);
    if (m_pictureChanged)
        m_pictureChanged(window);
}

bool FakeWindowSystem::watchWindowPicture(WindowId window)
{
    if (!m_picturesAvailable || !find(window) || m_refusedPictures.contains(window))
        return false;
    m_watched.insert(window);
    return true;
}

void FakeWindowSystem::unwatchWindowPicture(WindowId window)
{
    m_watched.remove(window);
    // Drops an untaken notice, so a later watch is told of its first change.
    m_picturesPending.remove(window);
}

QImage FakeWindowSystem::takeWindowPicture(WindowId window, QSize maxSize)
{
    if (!m_watched.contains(window))
        return {};
    // Cleared even when no picture can be given, otherwise the next change would go unannounced.
    m_picturesPending.remove(window);
    const QImage picture = m_pictures.value(window);
    const WindowRecord* r = find(window);
    if (picture.isNull() || !r || r->minimised) // a minimised window is not on screen to copy
        return {};
    ++m_picturesTaken;
    // Pictures are only shrunk, keeping their proportions: 400x300 within 200x200 gives 200x150.
    if (picture.width() <= maxSize.width() && picture.height() <= maxSize.height())
        return picture;
    return picture.scaled(maxSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage FakeWindowSystem::windowIcon(WindowId window, int preferredEdge)
{
    // Counts each request, also for an unknown window or one without an icon.
    ++m_iconReads;
    const QImage icon = find(window) ? m_icons.value(window) : QImage();
    // A 16x16 icon asked for at 32 is returned as it is; a 64x64 one is scaled to 32x32.
    if (icon.isNull() || (icon.width() <= preferredEdge && icon.height() <= preferredEdge))
        return icon;
    return icon.scaled(preferredEdge, preferredEdge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace platform
