// The 3D view: a QOpenGLWidget that draws a scene through a camera, reports the pointer, picks
// objects under it and hands a 2D canvas to an after-frame hook.
#pragma once

#include "engine/scene.h"
#include "engine/canvas.h"
#include "engine/picking.h"
#include "engine/renderer.h"
#include "engine/scenebuffer.h"

#include <QImage>
#include <QOpenGLWidget>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

class QMouseEvent;
class QWheelEvent;

namespace engine {

class TGLCamera;
class TGLScene;

class TGLSceneViewer : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit TGLSceneViewer(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~TGLSceneViewer() override;

    // The scene drawn; the viewer repaints whenever it reports a change.
    TGLScene* Scene() const { return m_scene; }
    void SetScene(TGLScene* scene);
    // The camera looked through; without one only the background shows.
    TGLCamera* Camera() const { return m_camera; }
    void SetCamera(TGLCamera* camera);

    // Background, culling, antialiasing, fog. Change it, then call update() (or use the setters
    // below, which repaint).
    TGLSceneBuffer& Buffer() { return m_buffer; }
    const TGLSceneBuffer& Buffer() const { return m_buffer; }
    void SetBackgroundColor(const TGLColor& c);
    void SetFaceCulling(bool on);
    void SetAntiAliasing(TGLAntiAliasing aa);
    void SetFogEnable(bool on);

    // Pointer handlers (the shell attaches ScnMouseDown and kin). Click fires after the release
    // of a left-button press that began in the view; DblClick on the second left press of a
    // double click. Other buttons reach only the down, move and up handlers.
    std::function<void(QMouseEvent*)> OnMouseDown;
    std::function<void(QMouseEvent*)> OnMouseMove;
    std::function<void(QMouseEvent*)> OnMouseUp;
    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    std::function<void(QWheelEvent*)> OnMouseWheel;
    // After every frame, a 2D canvas over the view.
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

    // The OpenGL error of the last initialisation, if any.
    QString errorString() const { return m_renderer.errorString(); }

protected:
    void initializeGL() override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void releaseGL();

    QPointer<TGLScene> m_scene;
    TGLCamera* m_camera = nullptr;
    QMetaObject::Connection m_sceneConnection;
    TGLSceneBuffer m_buffer;
    TGLRenderer m_renderer;
    QImage m_still;
    bool m_pressed = false;
};

} // namespace engine
