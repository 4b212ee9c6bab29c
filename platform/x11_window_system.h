// The window system on X11: EWMH and ICCCM through libxcb, on the connection Qt already holds or
// on a connection of its own (tests, benchmarks). The mapping of window records to X11 properties
// is in window_system.h; docs/platform.md has the rest of the design.
#pragma once

#include "platform/window_system.h"

#include <QByteArray>

#include <memory>

struct xcb_connection_t;

namespace platform {

class X11WindowSystem : public WindowSystem {
public:
    // The window system on the running QGuiApplication's X connection. Throws std::runtime_error
    // when the application does not run on X11 ("X11WindowSystem::fromApplication(): ...").
    static std::unique_ptr<X11WindowSystem> fromApplication();
    // The window system on a connection of its own to display (empty: $DISPLAY), closed with it.
    // Throws std::runtime_error when the display cannot be reached.
    static std::unique_ptr<X11WindowSystem> connect(const QByteArray& display = {});

    ~X11WindowSystem() override;
    X11WindowSystem(const X11WindowSystem&) = delete;
    X11WindowSystem& operator=(const X11WindowSystem&) = delete;

    // The X connection this window system talks on (Qt's, or its own).
    xcb_connection_t* connection() const;
    // Whether an EWMH window manager runs: _NET_SUPPORTING_WM_CHECK names a window that names
    // itself (a killed window manager leaves a stale property behind).
    bool hasWindowManager();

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
    QSize screenSize() override;
    // The RandR 1.5 monitors (xcb: RRGetMonitors), watched on a connection of their own
    // (x11_monitors.h) from the first call of either.
    QList<MonitorInfo> monitors() override;
    void setMonitorsChanged(std::function<void()> hook) override;
    void hidePointer() override;
    bool keyHeld(int qtKey) override;
    bool openDocument(const QString& target) override;
    void setOpenFailed(std::function<void(const QString& target, const QString& reason)> hook) override;
    bool startProgram(const QStringList& argv, const QString& workingDirectory = {}) override;
    // Pictures through Composite and Damage on a connection of their own, opened at the first
    // watch (x11_pictures.h); a server without them watches nothing.
    bool watchWindowPicture(WindowId window) override;
    void unwatchWindowPicture(WindowId window) override;
    QImage takeWindowPicture(WindowId window, QSize maxSize) override;
    void setWindowPictureChanged(std::function<void(WindowId)> hook) override;
    QImage windowIcon(WindowId window, int preferredEdge = 64) override;
    // Whether pictures are copied through shared memory (false also before the first watch).
    bool picturesThroughSharedMemory() const;
    // The shared memory the pictures hold now, in bytes: a band of a window at most, none while
    // no window is watched.
    size_t pictureMemoryBytes() const;

private:
    struct Private;
    X11WindowSystem(xcb_connection_t* connection, int screen, bool ownsConnection, QByteArray display);
    std::unique_ptr<Private> d;
    uint32_t m_workspacesBefore = 0; // what keepOneWorkspace() found; 0 when it was not called
    using OpenFailedHook = std::function<void(const QString& target, const QString& reason)>;
    std::shared_ptr<OpenFailedHook> m_openFailed = std::make_shared<OpenFailedHook>();
    int m_workspacesGuardToken = 0; // the restore guardian's step that asks for them after a crash
};

} // namespace platform
