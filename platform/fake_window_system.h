// An in-memory window system for unit tests of the shell. Windows live in a list, topmost first;
// every action is applied at once (where the real one is asynchronous) and recorded, so a test can
// check both what the shell did and the state it left.
#pragma once

#include "platform/window_system.h"

#include <QHash>
#include <QSet>

namespace platform {

class FakeWindowSystem : public WindowSystem {
public:
    // One recorded call: the action's name ("minimise", "endProgram", "openDocument", ...), the
    // window it named (0 if none) and its other arguments as text.
    struct Action {
        QString name;
        WindowId window = 0;
        QStringList arguments;
        bool operator==(const Action&) const = default;
    };

    FakeWindowSystem();

    // Adds a window on top of the others (or below them with onTop false) and returns its handle;
    // a zero handle in record gets the next free one.
    WindowId addWindow(WindowRecord record, bool onTop = true);
    // A normal application window with a caption, class "FakeApp" and process processId.
    WindowId addApplicationWindow(const QString& caption, qint64 processId = 0);
    // Removes a window, as if its program closed it. Nothing when it is not there.
    void removeWindow(WindowId window);
    // Changes a window's caption. Nothing when it is not there.
    void retitle(WindowId window, const QString& caption);
    // Brings a window to the top of the stacking order.
    void raise(WindowId window);
    // The live record of a window, for tests that shape it further; nullptr when it is not there.
    WindowRecord* find(WindowId window);

    // Processes: a process exists while it is in this set or one of its windows does.
    void addProcess(qint64 pid);
    bool processExists(qint64 pid) const;
    // The program of these processes ignores close requests (endProgram must force it).
    void ignoreCloseRequests(qint64 pid);
    // The shell's own process, which endProgram and terminateProcess refuse.
    void setOwnProcessId(qint64 pid) { m_ownPid = pid; }

    // A dock window at bounds, shown.
    void addPanel(WindowId window, const QRect& bounds);
    // The size screenSize() reports (1280 x 1024 at first).
    void setScreenSize(QSize size) { m_screen = size; }
    // The monitors monitors() reports (none at first), telling the monitors hook at once.
    void setMonitors(const QList<MonitorInfo>& monitors)
    {
        m_monitors = monitors;
        if (m_monitorsChanged)
            m_monitorsChanged();
    }
    // openDocument and startProgram fail from now on (as when no opener is installed).
    void setLaunchesFail(bool fail) { m_launchesFail = fail; }
    // hidePanels raises std::runtime_error from now on (as when the display went away).
    void setPanelsFail(bool fail) { m_panelsFail = fail; }

    // Pictures. A window's picture as the shell takes it (null: none yet). Setting it, and
    // minimising or restoring the window, reports a change while the window is watched, once
    // until the picture is taken, as the X server's damage reports do.
    void setWindowPicture(WindowId window, const QImage& picture);
    // This window refuses to be watched (as one whose pictures another program holds).
    void refusePictures(WindowId window) { m_refusedPictures.insert(window); }
    // No window can be watched (as on a server without Composite); true at first.
    void setPicturesAvailable(bool available) { m_picturesAvailable = available; }
    // The windows watched now, and how many pictures were taken so far.
    QSet<WindowId> watchedPictures() const { return m_watched; }
    int picturesTaken() const { return m_picturesTaken; }
    // A window's icon as windowIcon gives it (null: none), and how many times icons were asked.
    void setWindowIcon(WindowId window, const QImage& icon) { m_icons.insert(window, icon); }
    int iconReads() const { return m_iconReads; }

    // Every action called so far, in order (queries such as listings are not actions), and
    // forgetting them.
    const QList<Action>& actions() const { return m_actions; }
    void clearActions() { m_actions.clear(); }
    // How often hidePointer() was called.
    int pointerHideRequests() const { return m_pointerHides; }
    // The working directory of the last startProgram call.
    const QString& lastWorkingDirectory() const { return m_lastWorkingDirectory; }
    // The window that was activated last (0 before any).
    WindowId activeWindow() const { return m_active; }

    QList<WindowRecord> topLevelWindows() override;
    std::optional<WindowRecord> windowRecord(WindowId window) override;
    void minimise(WindowId window) override;
    void restore(WindowId window) override;
    void maximise(WindowId window) override;
    void showNormal(WindowId window) override;
    void activate(WindowId window) override;
    void close(WindowId window) override;
    void quit(WindowId window) override;
    EndResult endProgram(WindowId window, int timeoutMs) override;
    bool terminateProcess(qint64 pid) override;
    QList<PanelInfo> panels() override;
    void hidePanels() override;
    void showPanels() override;
    void makeDesktopWindow(WindowId window) override;
    void keepOneWorkspace() override;
    void restoreWorkspaces() override;
    QSize screenSize() override { return m_screen; }
    QList<MonitorInfo> monitors() override { return m_monitors; }
    void setMonitorsChanged(std::function<void()> hook) override { m_monitorsChanged = std::move(hook); }
    void hidePointer() override;
    bool keyHeld(int qtKey) override { return m_heldKeys.contains(qtKey); }
    // Presses (held) or releases a key, as in any window of the display.
    void setKeyHeld(int qtKey, bool held) { held ? void(m_heldKeys.insert(qtKey)) : void(m_heldKeys.remove(qtKey)); }
    bool openDocument(const QString& target) override;
    bool startProgram(const QStringList& argv, const QString& workingDirectory = {}) override;
    bool watchWindowPicture(WindowId window) override;
    void unwatchWindowPicture(WindowId window) override;
    QImage takeWindowPicture(WindowId window, QSize maxSize) override;
    void setWindowPictureChanged(std::function<void(WindowId)> hook) override { m_pictureChanged = std::move(hook); }
    QImage windowIcon(WindowId window, int preferredEdge = 64) override;
    // A failing openDocument tells the hook at once, as a missing opener does.
    void setOpenFailed(std::function<void(const QString& target, const QString& reason)> hook) override
    {
        m_openFailed = std::move(hook);
    }

private:
    QSet<int> m_heldKeys;
    void pictureChanged(WindowId window);

    void record(const QString& name, WindowId window, QStringList arguments = {});
    void removeProcess(qint64 pid);

    QList<WindowRecord> m_windows; // topmost first
    QList<PanelInfo> m_panels;
    QSet<qint64> m_processes;
    QSet<qint64> m_closeIgnorers;
    QList<Action> m_actions;
    QString m_lastWorkingDirectory;
    QSize m_screen { 1280, 1024 };
    QList<MonitorInfo> m_monitors;
    std::function<void()> m_monitorsChanged;
    WindowId m_nextHandle = 0x400001;
    WindowId m_active = 0;
    qint64 m_ownPid = -1;
    int m_pointerHides = 0;
    bool m_launchesFail = false;
    std::function<void(const QString& target, const QString& reason)> m_openFailed;
    bool m_panelsFail = false;
    bool m_keepingPanelsHidden = false; // from hidePanels() to showPanels()
    QHash<WindowId, QImage> m_pictures;
    QSet<WindowId> m_watched;
    QSet<WindowId> m_picturesPending; // changed since last taken
    QSet<WindowId> m_refusedPictures;
    bool m_picturesAvailable = true;
    int m_picturesTaken = 0;
    QHash<WindowId, QImage> m_icons;
    int m_iconReads = 0;
    std::function<void(WindowId)> m_pictureChanged;
};

} // namespace platform
