#include "engine/viewer.h"

#include "engine/camera.h"
#include "engine/offscreen.h"
#include "engine/scene.h"

#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPainter>
#include <QWheelEvent>

namespace engine {

TGLSceneViewer::TGLSceneViewer(QWidget* parent, Qt::WindowFlags flags) : QOpenGLWidget(parent, flags)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

TGLSceneViewer::~TGLSceneViewer()
{
    // QOpenGLWidget destroys the context after this part of the object is gone: free the GL
    // objects now and make sure its aboutToBeDestroyed no longer reaches us.
    if (context())
        disconnect(context(), nullptr, this, nullptr);
    releaseGL();
}

void TGLSceneViewer::releaseGL()
{
    if (!context())
        return;
    makeCurrent();
    m_renderer.releaseResources();
    doneCurrent();
}

void TGLSceneViewer::SetScene(TGLScene* scene)
{
    disconnect(m_sceneConnection);
    m_scene = scene;
    if (scene)
        m_sceneConnection = connect(scene, &TGLScene::changed, this, qOverload<>(&QWidget::update));
    update();
}

void TGLSceneViewer::SetCamera(TGLCamera* camera)
{
    m_camera = camera;
    update();
}

void TGLSceneViewer::SetBackgroundColor(const TGLColor& c)
{
    m_buffer.BackgroundColor = c;
    update();
}

void TGLSceneViewer::SetFaceCulling(bool on)
{
    m_buffer.FaceCulling = on;
    update();
}

void TGLSceneViewer::SetAntiAliasing(TGLAntiAliasing aa)
{
    m_buffer.AntiAliasing = aa;
    update();
}

void TGLSceneViewer::SetFogEnable(bool on)
{
    m_buffer.FogEnable = on;
    update();
}

void TGLSceneViewer::initializeGL()
{
    // The context goes away with the window (re-parenting, closing): free GL objects first.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &TGLSceneViewer::releaseGL, Qt::UniqueConnection);
    if (!m_renderer.initialize())
        qWarning("%s", qPrintable(m_renderer.errorString()));
}

void TGLSceneViewer::paintGL()
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels(int(width() * ratio), int(height() * ratio));
    if (!m_still.isNull()) {
        QPainter painter(this);
        painter.drawImage(rect(), m_still);
        return;
    }
    // Without a scene the view still shows its background. (Never freed: it must outlive every
    // viewer, also those destroyed after the application object.)
    static const TGLScene* const noScene = new TGLScene;
    m_renderer.render(m_scene ? *m_scene : *noScene, m_camera, m_buffer, pixels, defaultFramebufferObject());
    if (OnPostRender) {
        QPainter painter(this);
        TGLCanvas canvas(painter, size());
        OnPostRender(canvas);
    }
}

TGLBaseSceneObject* TGLSceneViewer::GetPickedObject(int x, int y) const
{
    if (!m_scene || !m_camera)
        return nullptr;
    return PickObjectAt(*m_scene, *m_camera, size(), QPoint(x, y));
}

std::vector<TGLBaseSceneObject*> TGLSceneViewer::GetPickedObjects(QRect rect, int maxCount) const
{
    std::vector<TGLBaseSceneObject*> objects;
    if (!m_scene || !m_camera)
        return objects;
    for (const TGLPickHit& hit : PickObjectsInRect(*m_scene, *m_camera, size(), rect, maxCount))
        objects.push_back(hit.object);
    return objects;
}

std::optional<QVector3D> TGLSceneViewer::PixelToPlanePoint(int x, int y, float height) const
{
    if (!m_camera)
        return std::nullopt;
    return m_camera->IntersectHorizontalPlane(size(), QPointF(x + 0.5, y + 0.5), height);
}

void TGLSceneViewer::Freeze()
{
    m_still = grabFramebuffer();
    update();
}

void TGLSceneViewer::Unfreeze()
{
    m_still = QImage();
    update();
}

QImage TGLSceneViewer::RenderToImage(QSize size)
{
    if (size.isEmpty())
        size = this->size();
    if (!m_scene || size.isEmpty())
        return {};
    TGLOffscreenRenderer offscreen;
    if (!offscreen.initialize())
        return {};
    return offscreen.render(*m_scene, m_camera, m_buffer, size, OnPostRender);
}

void TGLSceneViewer::mousePressEvent(QMouseEvent* event)
{
    // A click is the main button's: a right click opens a menu and must not also act as a click.
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    if (OnMouseDown)
        OnMouseDown(event);
}

void TGLSceneViewer::mouseMoveEvent(QMouseEvent* event)
{
    if (OnMouseMove)
        OnMouseMove(event);
}

void TGLSceneViewer::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasPressed = m_pressed && event->button() == Qt::LeftButton;
    if (event->button() == Qt::LeftButton)
        m_pressed = false;
    if (OnMouseUp)
        OnMouseUp(event);
    if (wasPressed && rect().contains(event->position().toPoint()) && OnClick)
        OnClick();
}

void TGLSceneViewer::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The release after a double click is no click of its own.
    if (event->button() == Qt::LeftButton)
        m_pressed = false;
    if (OnMouseDown)
        OnMouseDown(event);
    if (OnDblClick && event->button() == Qt::LeftButton)
        OnDblClick();
}

void TGLSceneViewer::wheelEvent(QWheelEvent* event)
{
    if (OnMouseWheel)
        OnMouseWheel(event);
    // Not accepted here, so the window below sees the wheel as well.
    event->ignore();
}

} // namespace engine
