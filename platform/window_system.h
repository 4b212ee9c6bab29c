// The window system as the shell sees it: other programs' top-level windows, the actions it takes on
// them, the panels it hides while it runs, the screen and the pointer, and the two shell verbs that
// hand a file or a program to the system. X11WindowSystem is the real one, FakeWindowSystem the one
// for unit tests; the shell only ever holds a WindowSystem&.
#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace platform {

// An X window id; 0 is "no window".
using WindowId = quint32;

// One monitor of the screen: its place on the root window in pixels, its name ("DP-1", or the
// name given by `xrandr --setmonitor`), and whether it is the primary one.
struct MonitorInfo {
    QString name;
    QRect bounds;
    bool primary = false;
    bool operator==(const MonitorInfo&) const = default;
};

// The EWMH window type (_NET_WM_WINDOW_TYPE, first type the window names that we know).
// Unknown covers windows that declare no type or only types we do not know.
enum class WindowType { Unknown, Normal, Dialog, Utility, Toolbar, Menu, Splash, Dock, Desktop, Notification };

// One top-level window as the two window tests of the running-programs list read it.
//
// How each field maps onto X11, and why:
// - handle: the client window id (not the window manager's frame), the window EWMH actions address.
// - caption: _NET_WM_NAME (UTF-8), else WM_NAME, whole: the window title the user reads in any
//   taskbar; a window with neither has an empty caption.
// - visible: the window is managed (listed in _NET_CLIENT_LIST_STACKING) and not withdrawn; without
//   a window manager, mapped. A minimised program still runs and still shows in a taskbar, as a
//   minimised window counts as visible where the list comes from.
// - owner: WM_TRANSIENT_FOR, the window a dialog belongs to. A transient for the root window (the
//   ICCCM "group transient") has no owner window, as an owner of "the desktop window" is none.
// - toolWindow: a type that no taskbar shows (utility, toolbar, menu, splash, dock, desktop,
//   notification) or the _NET_WM_STATE_SKIP_TASKBAR state: both keep the window off taskbars.
// - appWindow: the window names _NET_WM_WINDOW_TYPE_NORMAL or _NET_WM_WINDOW_TYPE_DIALOG itself,
//   the explicit claim to be a main window of the program. A window without a type is only
//   presumed normal by the window manager, so it is not flagged.
// - className: the class part of WM_CLASS ("XLogo" of "xlogo", "XLogo"), what names the kind of
//   program; empty when unset.
// - processId: _NET_WM_PID, only when WM_CLIENT_MACHINE names this host (the number means nothing
//   on another machine) and the X server names the same process for the window's connection
//   (X-Resource): any client may claim any process of the user, and "Terminate" kills the number
//   given here. Else 0, and ending the program goes through the X server (xcb_kill_client).
// - threadId: X has no thread of a window; the events of a window are handled by the thread that
//   holds its connection, in practice the program's main thread, whose Linux thread id is the
//   process id. So threadId is processId (0 when the process is not known).
// - type, skipTaskbar, minimised (_NET_WM_STATE_HIDDEN), maximised (both MAXIMIZED states).
struct WindowRecord {
    WindowId handle = 0;
    QString caption;
    bool visible = false;
    WindowId owner = 0;
    bool toolWindow = false;
    bool appWindow = false;
    QString className;
    qint64 processId = 0;
    qint64 threadId = 0;
    WindowType type = WindowType::Unknown;
    bool skipTaskbar = false;
    bool minimised = false;
    bool maximised = false;

    bool operator==(const WindowRecord&) const = default;
};

// How ending the program of a window went.
enum class EndResult {
    Error,     // no such window, no process to end, the shell's own process, or killing failed
    CleanEnd,  // the program ended within the time-out after it was asked to close
    ForcedEnd, // it was killed when the time-out ran out
};

// A panel (dock window: taskbar, bar, tray) and where it stands on the screen.
struct PanelInfo {
    WindowId handle = 0;
    QRect bounds;
    bool hiddenByUs = false; // hidden by hidePanels() and not shown again yet

    bool operator==(const PanelInfo&) const = default;
};

// Readable test failures and log lines.
QString describe(const WindowRecord& record);
QString describe(const PanelInfo& panel);

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // All top-level windows, topmost first. A window that closes while it is read is left out.
    virtual QList<WindowRecord> topLevelWindows() = 0;
    // The record of one top-level window, or nothing when it is gone.
    virtual std::optional<WindowRecord> windowRecord(WindowId window) = 0;

    // Window actions. Each is a request that the window manager carries out a moment later; a window
    // that is gone makes each do nothing.
    // minimise: iconify the window.
    virtual void minimise(WindowId window) = 0;
    // restore: a minimised window comes back as it was; a maximised one returns to its normal size.
    virtual void restore(WindowId window) = 0;
    // maximise: the window takes the whole work area.
    virtual void maximise(WindowId window) = 0;
    // showNormal: neither minimised nor maximised, brought to the front and given the focus.
    virtual void showNormal(WindowId window) = 0;
    // activate: brought to the front and given the focus (un-iconified), size left as it is.
    virtual void activate(WindowId window) = 0;
    // close: asks the window to close, as its close button does; the program may refuse.
    virtual void close(WindowId window) = 0;
    // quit: tells the program of the window to end (SIGTERM to its trusted process), also when it
    // refuses to close windows; nothing when the process is not known.
    virtual void quit(WindowId window) = 0;
    // endProgram: asks every window of the window's program to close, waits up to timeoutMs for the
    // program to end, then kills it. timeoutMs 0 kills at once unless it has already ended.
    virtual EndResult endProgram(WindowId window, int timeoutMs) = 0;
    // terminateProcess: kills process pid at once (SIGKILL). False for pid <= 0, for the shell's own
    // process and when the process is gone or not ours to kill.
    virtual bool terminateProcess(qint64 pid) = 0;

    // Panels: the dock windows on screen, then those hidePanels() hid, with their last bounds.
    virtual QList<PanelInfo> panels() = 0;
    // Hides every dock window, remembering it and its state so that showPanels() brings it back
    // as it was (also done for the shell if it dies from a signal), and keeps them hidden until
    // showPanels(): a hidden panel that is mapped again is unmapped again, and a dock that
    // appears meanwhile is hidden too.
    virtual void hidePanels() = 0;
    // Shows again the panels hidePanels() hid, with their window state intact, and lets docks be.
    virtual void showPanels() = 0;

    // Makes one of the shell's own windows the desktop: kept below every other window and left out
    // of taskbars and of window switching. Call it before the window is first shown.
    virtual void makeDesktopWindow(WindowId window) = 0;

    // Asks the window manager for a single workspace while the shell is the desktop (its wheel
    // bindings over the desktop switch workspaces, and the shell shows every program as a task
    // cube of one desktop), remembering how many there were. Nothing without a window manager.
    virtual void keepOneWorkspace() = 0;
    // Asks for the number of workspaces keepOneWorkspace() found; nothing if it was not called.
    virtual void restoreWorkspaces() = 0;

    // The size of the screen in pixels.
    virtual QSize screenSize() = 0;
    // The monitors showing parts of the screen, in pixels of the root window; empty when the
    // server tells none (one screen, the whole root). This base tells none.
    virtual QList<MonitorInfo> monitors();
    // The hook told, on the user-interface thread, after the monitors or the screen's size
    // changed (a monitor plugged in or out, a mode set). This base tells nothing.
    virtual void setMonitorsChanged(std::function<void()> hook);
    // Hides the pointer over the shell's own windows; nothing in the shell shows it again.
    virtual void hidePointer() = 0;
    // Whether a key (a Qt::Key of a letter, a digit or Space) is held down now, whichever window
    // has the keyboard: the shell's own key events miss a key pressed in another program. This
    // base knows of no key held.
    virtual bool keyHeld(int qtKey);

    // Opens a file, folder or address with the program the desktop associates with it; the target
    // is one argument to the opener, never shell text. A trusted launcher (trustedLauncher) runs
    // its program instead. False when no opener or program could be started. Every failure, then
    // or when the opener ends in failure later, goes to setOpenFailed's hook.
    virtual bool openDocument(const QString& target) = 0;
    // The hook told, on the user-interface thread, that a target could not be opened and why
    // (which opener, what it said). This base tells nothing.
    virtual void setOpenFailed(std::function<void(const QString& target, const QString& reason)> hook);
    // Starts argv[0] with the rest of argv as its arguments, detached, in workingDirectory (the
    // user's home when empty, never the shell's own folder). False when argv is empty or the program could not be started.
    virtual bool startProgram(const QStringList& argv, const QString& workingDirectory = {}) = 0;

    // Live pictures of other programs' windows. This base keeps none: a window system without
    // them watches nothing, and the shell then shows no pictures.
    //
    // Starts keeping a picture of the window and reporting its changes. False when pictures are
    // not offered (no Composite on the server), the window is gone or refuses; watching twice is
    // one watch.
    virtual bool watchWindowPicture(WindowId window);
    // Stops watching the window and frees all that was kept for it; nothing when not watched.
    virtual void unwatchWindowPicture(WindowId window);
    // The window's picture now, scaled down in proportion to fit maxSize (never up); null when
    // there is none (not watched, not on screen, gone). Taking it ends the pending change.
    virtual QImage takeWindowPicture(WindowId window, QSize maxSize);
    // The hook told, on the user-interface thread, that a watched window's picture changed: once
    // per window until its picture is taken again, however often it changes meanwhile.
    virtual void setWindowPictureChanged(std::function<void(WindowId)> hook);

    // The icon the window names for its program (_NET_WM_ICON), the size closest to preferredEdge
    // and at most that large (ParseNetWmIcon); null when it names none, a damaged one, or is gone.
    // One read of the window each call: callers keep what they got. This base knows of none.
    virtual QImage windowIcon(WindowId window, int preferredEdge = 64);
};

// The two shell verbs as the real system carries them out (used by X11WindowSystem).
// openDocument: xdg-open with the target as its single argument, started in the user's home.
// False when it cannot be started; failed hears why, then or (from the event loop) when
// xdg-open ends in failure later.
bool openWithAssociatedProgram(const QString& target, std::function<void(const QString& reason)> failed = {});
// startDetachedProgram: QProcess::startDetached(argv[0], rest), never through a shell; in the
// user's home when workingDirectory is empty.
bool startDetachedProgram(const QStringList& argv, const QString& workingDirectory = {});

} // namespace platform
