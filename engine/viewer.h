// The 3D view: draws a scene through a camera, reports the pointer, picks objects under it and
// hands a 2D canvas to an after-frame hook.
//
// The picture is drawn into a native OpenGL window inside this widget, not composed through the
// widget stack: on software OpenGL that composition costs more than the scene. Frames come at
// most once per display refresh and only when something asked for one (a scene change,
// Invalidate()); each draws only the pixels that changed since the one before, and where the
// window system can show part of a frame (see TGLSubBufferPresenter) only those go to the screen.
// Widgets that lie over the view must be native windows stacked above it. The window around must
// not be made anew (QWidget::setWindowFlags does): Qt does not bring its native children back.
#pragma once

#include "engine/canvas.h"
#include "engine/frame_damage.h"
#include "engine/picking.h"
#include "engine/scene.h"
#include "engine/scenebuffer.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QMouseEvent;
class QWheelEvent;

namespace engine {

class TGLCamera;
class TGLScene;

class TGLSceneViewer : public QWidget {
    Q_OBJECT
public:
    explicit TGLSceneViewer(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~TGLSceneViewer() override;

    // The scene drawn; the viewer draws a frame whenever it reports a change.
    TGLScene* Scene() const { return m_scene; }
    void SetScene(TGLScene* scene);
    // The camera looked through; without one only the background shows.
    TGLCamera* Camera() const { return m_camera; }
    void SetCamera(TGLCamera* camera);

    // Background, culling, antialiasing, fog. Change it, then call Invalidate() (or use the
    // setters below, which do).
    TGLSceneBuffer& Buffer() { return m_buffer; }
    const TGLSceneBuffer& Buffer() const { return m_buffer; }
    void SetBackgroundColor(const TGLColor& c);
    void SetFaceCulling(bool on);
    void SetAntiAliasing(TGLAntiAliasing aa);
    void SetFogEnable(bool on);

    // Asks for a frame: it comes at the next display refresh, once however often this is called
    // before. Only what changed since the last frame is drawn; the after-frame hook always runs.
    void Invalidate();
    // Asks for a frame with every pixel drawn again (the user's "Repaint").
    void InvalidateAll();

    // Pointer handlers (the shell attaches ScnMouseDown and kin). Click fires after the release
    // of a left-button press that began in the view; DblClick on the second left press of a
    // double click. Other buttons reach only the down, move and up handlers.
    std::function<void(QMouseEvent*)> OnMouseDown;
    std::function<void(QMouseEvent*)> OnMouseMove;
    std::function<void(QMouseEvent*)> OnMouseUp;
    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    std::function<void(QWheelEvent*)> OnMouseWheel;
    // At every frame, a 2D canvas over the view (widget pixels).
    std::function<void(TGLCanvas&)> OnPostRender;

    // The nearest object within the 3 x 3 pixels around (x, y), or null (Qt pixel coordinates).
    TGLBaseSceneObject* GetPickedObject(int x, int y) const;
    // Objects whose drawn extent meets the rectangle between two pixels, nearest first, at most 64.
    std::vector<TGLBaseSceneObject*> GetPickedObjects(QRect rect, int maxCount = 64) const;
    // The point where the sight line through pixel (x, y) (Qt coordinates, y down) meets the
    // horizontal plane y = height, or nothing.
    std::optional<QVector3D> PixelToPlanePoint(int x, int y, float height) const;

    // Shows the current frame as a still picture until Unfreeze(); the scene is not drawn meanwhile.
    void Freeze();
    void Unfreeze();
    bool IsFrozen() const { return !m_still.isNull(); }

    // Draws the scene into an image of the given size (default: the view's size) with this
    // viewer's settings and after-frame hook, without showing anything.
    QImage RenderToImage(QSize size = QSize());
    // The frame on screen, read back (a full frame is drawn and shown first). Null while the
    // view is not on screen.
    QImage GrabFrame();

    // Frames shown so far, and the pixels the last one drew (device pixels, y down).
    quint64 FramesPresented() const { return m_framesPresented; }
    const TGLDamage& LastDamage() const { return m_lastDamage; }
    // Whether frames reach the screen as changed rectangles; false: each frame is swapped whole.
    bool PresentsPartialFrames() const;

    // The OpenGL error of the last initialisation, if any.
    QString errorString() const { return m_error; }

signals:
    // A frame has gone to the screen.
    void framePresented();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    class Surface;
    friend class Surface;
    void createSurface();

    QPointer<TGLScene> m_scene;
    TGLCamera* m_camera = nullptr;
    QMetaObject::Connection m_sceneConnection;
    TGLSceneBuffer m_buffer;
    QImage m_still;
    bool m_pressed = false;
    Surface* m_surface = nullptr; // owned by m_container
    QWidget* m_container = nullptr;
    QString m_error;
    quint64 m_framesPresented = 0;
    TGLDamage m_lastDamage;
};

} // namespace engine
