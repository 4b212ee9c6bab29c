// The same scene through the same camera in an own window covering the screen, with the screen
// switched to a display mode of a given size while it is active.
#pragma once

#include "engine/scene.h"
#include "engine/scenebuffer.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace engine {

class TGLCamera;
class TGLScene;
class TGLSceneViewer;

// What the full-screen viewer asks of the window system; the platform layer implements it
// (RandR on X11). The viewer calls restoreDisplayMode() only after a successful setDisplayMode().
class TGLDisplayModeHook {
public:
    virtual ~TGLDisplayModeHook() = default;
    // Switches the screen to width x height pixels (depth bits per pixel, 0 = keep). False when
    // the mode is not available; the screen is then unchanged.
    virtual bool setDisplayMode(int width, int height, int depth) = 0;
    // Returns the screen to the mode it had before setDisplayMode().
    virtual void restoreDisplayMode() = 0;
};

class TGLFullScreenViewer : public QObject {
    Q_OBJECT
public:
    explicit TGLFullScreenViewer(QObject* parent = nullptr);
    // Deactivates (restoring the display mode) before going.
    ~TGLFullScreenViewer() override;

    void SetScene(TGLScene* scene);
    void SetCamera(TGLCamera* camera);
    // The drawing settings, usually copied from the window viewer.
    void SetBuffer(const TGLSceneBuffer& buffer);
    // The display mode wanted while active; 0 keeps the current size.
    int ScreenWidth() const { return m_width; }
    int ScreenHeight() const { return m_height; }
    int ScreenDepth() const { return m_depth; }
    void SetScreenSize(int width, int height, int depth = 0);
    // The hook that switches display modes; without one the mode is left alone. Not owned.
    void SetDisplayModeHook(TGLDisplayModeHook* hook) { m_hook = hook; }

    // The window the view is shown in, in place of a window of its own; null (the default): its
    // own window. Set before the first Viewer(). Hosted, the view covers the host while active
    // (the host covers the new screen size when the display mode changed) and takes the place of
    // the host's own view, which is hidden meanwhile: whatever the host shows over that view (its
    // native child windows, the dialogs it owns, and the panels the window manager keeps above it)
    // shows over this one too. Neither is owned.
    void SetHost(QWidget* host, QWidget* hostView);

    // Active: the display mode is set (when asked and possible) and the window covers the screen.
    bool Active() const { return m_active; }
    void SetActive(bool active);
    // Whether the display mode was actually switched by the last activation.
    bool DisplayModeChanged() const { return m_modeChanged; }

    // The window itself, for its pointer handlers and after-frame hook (created on first use).
    TGLSceneViewer* Viewer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<TGLScene> m_scene;
    TGLCamera* m_camera = nullptr;
    TGLSceneBuffer m_buffer;
    int m_width = 0, m_height = 0, m_depth = 0;
    TGLDisplayModeHook* m_hook = nullptr;
    bool m_active = false;
    bool m_modeChanged = false;
    // Owned when it is a window of its own; a hosted one goes with its host.
    QPointer<TGLSceneViewer> m_viewer;
    QPointer<QWidget> m_host;
    QPointer<QWidget> m_hostView;
    QRect m_hostGeometry;
};

} // namespace engine
