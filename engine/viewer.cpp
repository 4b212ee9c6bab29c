#include "engine/viewer.h"

#include "engine/camera.h"
#include "engine/offscreen.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/subbuffer_present.h"

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLPaintDevice>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QTimerEvent>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// How long the camera must stand still before the antialiased frame the moves went without.
constexpr int SettleMs = 150;
} // namespace

// The native window the frames are drawn into. It owns the context and the renderer and paces the
// frames; it takes no input of its own.
class TGLSceneViewer::Surface : public QWindow {
public:
    explicit Surface(TGLSceneViewer* viewer) : m_viewer(viewer)
    {
        setSurfaceType(QSurface::OpenGLSurface);
        QSurfaceFormat format = QSurfaceFormat::defaultFormat();
        format.setDepthBufferSize(24);
        format.setStencilBufferSize(8);
        format.setSamples(0); // antialiasing is the renderer's own multisampled buffer
        format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
        setFormat(format);
        // The pointer and the keys pass through to the widgets: the viewer widget and the window
        // around it see them as if the frames were drawn by the widget itself.
        setFlags(flags() | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    }

    ~Surface() override
    {
        if (m_context && handle() && m_context->makeCurrent(this)) {
            m_renderer.releaseResources();
            m_context->doneCurrent();
        }
    }

    // A frame at the next refresh; frames start on a grid of refresh intervals.
    void schedule()
    {
        // A window not on screen draws nothing; its expose brings a frame.
        if (m_frameTimer.isActive() || !isExposed())
            return;
        const qint64 now = clockNs();
        const qint64 wait = std::max<qint64>(0, m_nextFrameNs - now);
        m_frameTimer.start(int((wait + 999'999) / 1'000'000), Qt::PreciseTimer, this);
    }

    // Draws a frame now if the window is on screen; full forces every pixel to be drawn.
    // grabbed, when given, receives the frame as drawn.
    void renderNow(bool full = false, QImage* grabbed = nullptr);

    bool partialPresent() const { return m_presenter.available(); }
    // The next frame draws every pixel.
    bool redrawAll = false;

protected:
    void exposeEvent(QExposeEvent*) override
    {
        if (!isExposed())
            return;
        // The back buffer still holds the last frame: showing it again costs a copy, not a frame.
        if (m_holdsFrame && m_presenter.available() && m_frameSize == pixelSize() && m_context
            && m_context->makeCurrent(this)) {
            m_presenter.copy(0, 0, m_frameSize.width(), m_frameSize.height());
            return;
        }
        renderNow(true);
    }

    void resizeEvent(QResizeEvent*) override { schedule(); }

    bool event(QEvent* event) override
    {
        // A native window made anew (a changed window frame, re-parenting) has a new, empty back
        // buffer: the next frame is drawn whole.
        if (event->type() == QEvent::PlatformSurface)
            m_holdsFrame = false;
        return QWindow::event(event);
    }

    void timerEvent(QTimerEvent* event) override
    {
        if (event->timerId() == m_settleTimer.timerId()) {
            // The view has stood still a moment: the frame the moves went without comes now.
            m_settleTimer.stop();
            m_settling = true;
            renderNow();
            m_settling = false;
            return;
        }
        if (event->timerId() != m_frameTimer.timerId())
            return QWindow::timerEvent(event);
        m_frameTimer.stop();
        renderNow();
    }

private:
    static qint64 clockNs()
    {
        static QElapsedTimer clock = [] {
            QElapsedTimer c;
            c.start();
            return c;
        }();
        return clock.nsecsElapsed();
    }

    qint64 frameIntervalNs() const
    {
        const qreal rate = screen() ? screen()->refreshRate() : 60.0;
        return qint64(1e9 / std::clamp(rate > 1.0 ? rate : 60.0, 24.0, 240.0));
    }

    QSize pixelSize() const
    {
        const qreal ratio = devicePixelRatio();
        return QSize(int(width() * ratio), int(height() * ratio));
    }

    bool ensureContext()
    {
        if (m_glFailed)
            return false;
        if (!m_context) {
            m_context = std::make_unique<QOpenGLContext>();
            m_context->setFormat(requestedFormat());
            if (!m_context->create()) {
                m_glFailed = true;
                m_viewer->m_error = QStringLiteral("TGLSceneViewer: cannot create an OpenGL context");
                qWarning("%s", qPrintable(m_viewer->m_error));
                return false;
            }
        }
        if (!m_context->makeCurrent(this))
            return false;
        if (!m_renderer.isInitialized()) {
            if (!m_renderer.initialize()) {
                m_glFailed = true;
                m_viewer->m_error = m_renderer.errorString();
                qWarning("%s", qPrintable(m_viewer->m_error));
                return false;
            }
            m_presenter.initialize(m_context.get());
        }
        return true;
    }

    TGLSceneViewer* m_viewer;
    std::unique_ptr<QOpenGLContext> m_context;
    TGLRenderer m_renderer;
    TGLSubBufferPresenter m_presenter;
    bool m_glFailed = false;
    // The back buffer holds the last frame drawn, of m_frameSize.
    bool m_holdsFrame = false;
    QSize m_frameSize;
    // The after-frame drawing of the last frame, to know when it changed and where it was.
    std::vector<TGLCanvas::Stroke> m_overlay;
    std::vector<QRect> m_overlayAreas;
    QBasicTimer m_frameTimer;
    qint64 m_nextFrameNs = 0;
    // Runs only after a frame drawn plain while the camera moved (see TGLRenderer::FrameOptions).
    QBasicTimer m_settleTimer;
    bool m_settling = false;
};

void TGLSceneViewer::Surface::renderNow(bool full, QImage* grabbed)
{
    if (!isExposed() || !ensureContext())
        return;
    const qint64 now = clockNs();
    const qint64 interval = frameIntervalNs();
    m_nextFrameNs = now - m_nextFrameNs < interval ? m_nextFrameNs + interval : now + interval;

    const QSize pixels = pixelSize();
    if (pixels.isEmpty())
        return;
    const qreal ratio = devicePixelRatio();
    auto toPixels = [ratio](const QRect& r) {
        return QRect(QPoint(int(std::floor(r.left() * ratio)), int(std::floor(r.top() * ratio))),
                     QPoint(int(std::ceil((r.right() + 1) * ratio)) - 1, int(std::ceil((r.bottom() + 1) * ratio)) - 1));
    };

    // The after-frame drawing first: where it was and where it goes must be drawn again.
    TGLCanvas canvas(m_viewer->size());
    const bool frozen = !m_viewer->m_still.isNull();
    if (m_viewer->OnPostRender && !frozen)
        m_viewer->OnPostRender(canvas);
    TGLRenderer::FrameOptions options;
    options.targetHoldsLastFrame = !full && !redrawAll && !frozen && m_holdsFrame && m_frameSize == pixels && !grabbed;
    options.plainWhileMoving = true;
    options.settle = m_settling || full || grabbed;
    std::vector<QRect> overlayAreas;
    for (const QRect& r : canvas.Areas())
        overlayAreas.push_back(toPixels(r));
    if (canvas.Strokes() != m_overlay) {
        options.alsoChanged = m_overlayAreas;
        options.alsoChanged.insert(options.alsoChanged.end(), overlayAreas.begin(), overlayAreas.end());
    }

    QOpenGLExtraFunctions* gl = m_context->extraFunctions();
    TGLDamage damage;
    if (frozen) {
        damage.full = true;
        gl->glBindFramebuffer(GL_FRAMEBUFFER, m_context->defaultFramebufferObject());
        gl->glViewport(0, 0, pixels.width(), pixels.height());
        QOpenGLPaintDevice device(pixels);
        device.setDevicePixelRatio(ratio);
        QPainter painter(&device);
        painter.drawImage(QRect(QPoint(), m_viewer->size()), m_viewer->m_still);
    } else {
        // Without a scene the view still shows its background. (Never freed: it must outlive
        // every viewer, also those destroyed after the application object.)
        static const TGLScene* const noScene = new TGLScene;
        const TGLScene& scene = m_viewer->m_scene ? *m_viewer->m_scene : *noScene;
        damage = m_renderer.render(scene, m_viewer->m_camera, m_viewer->m_buffer, pixels,
                                   m_context->defaultFramebufferObject(), options);
        if (m_renderer.lastFrameMoving())
            m_settleTimer.start(SettleMs, this);
        if (damage.none())
            return;
        // The drawing is painted again only where the scene was: elsewhere it is still there.
        const bool overlayTouched = damage.full
                                    || std::any_of(overlayAreas.begin(), overlayAreas.end(), [&](const QRect& a) {
                                           return std::any_of(damage.rects.begin(), damage.rects.end(),
                                                              [&](const QRect& r) { return r.intersects(a); });
                                       });
        if (!canvas.Strokes().empty() && overlayTouched) {
            // Clipped in device pixels, to exactly the pixels the scene drew again, and only then
            // scaled: a clip in view pixels, rounded outwards at a fractional ratio (1.5), would
            // blend a half-transparent stroke a second time over pixels next to the damage that
            // still hold it, which shows when the whole back buffer is copied (an expose).
            QOpenGLPaintDevice device(pixels);
            QPainter painter(&device);
            if (!damage.full) {
                QRegion clip;
                for (const QRect& r : damage.rects)
                    clip += r;
                painter.setClipRegion(clip);
            }
            painter.scale(ratio, ratio);
            canvas.Replay(painter);
        }
    }
    redrawAll = false;
    m_overlay = canvas.Strokes();
    m_overlayAreas = std::move(overlayAreas);

    if (grabbed) {
        QImage image(pixels, QImage::Format_RGBA8888);
        gl->glBindFramebuffer(GL_FRAMEBUFFER, m_context->defaultFramebufferObject());
        gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
        gl->glReadPixels(0, 0, pixels.width(), pixels.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
        *grabbed = image.mirrored().convertToFormat(QImage::Format_RGB32);
    }

    // A frame of a new size is swapped whole: the swap is what tells the driver the drawable's
    // new size, and copies by the old size would land shifted by the difference.
    if (m_presenter.available() && pixels == m_frameSize) {
        gl->glFlush();
        for (const QRect& r : damage.areas(pixels))
            m_presenter.copy(r.x(), pixels.height() - r.y() - r.height(), r.width(), r.height());
        m_holdsFrame = true;
    } else {
        m_context->swapBuffers(this);
        m_holdsFrame = false;
    }
    m_frameSize = pixels;
    m_viewer->m_lastDamage = damage;
    ++m_viewer->m_framesPresented;
    emit m_viewer->framePresented();
}

TGLSceneViewer::TGLSceneViewer(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    createSurface();
}

void TGLSceneViewer::createSurface()
{
    m_surface = new Surface(this);
    m_container = QWidget::createWindowContainer(m_surface, this);
    // A native container holds the surface inside its own window, so the view is stacked among
    // its sibling widgets as one of them: the native widgets raised over it stay over it, whenever
    // its surface was made. (Otherwise the surface is a child of the top-level window, stacked
    // above every native sibling made before it.)
    m_container->setAttribute(Qt::WA_NativeWindow);
    m_container->installEventFilter(this);
    m_container->setFocusPolicy(Qt::NoFocus);
    m_container->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_container->setGeometry(rect());
}

TGLSceneViewer::~TGLSceneViewer()
{
    // The surface reaches back into this widget: it goes first, with its GL objects.
    delete m_container;
    m_container = nullptr;
    m_surface = nullptr;
}

void TGLSceneViewer::Invalidate()
{
    if (m_surface)
        m_surface->schedule();
}

void TGLSceneViewer::InvalidateAll()
{
    if (m_surface) {
        m_surface->redrawAll = true;
        m_surface->schedule();
    }
}

bool TGLSceneViewer::PresentsPartialFrames() const
{
    return m_surface && m_surface->partialPresent();
}

void TGLSceneViewer::SetScene(TGLScene* scene)
{
    disconnect(m_sceneConnection);
    m_scene = scene;
    if (scene)
        m_sceneConnection = connect(scene, &TGLScene::changed, this, &TGLSceneViewer::Invalidate);
    Invalidate();
}

void TGLSceneViewer::SetCamera(TGLCamera* camera)
{
    m_camera = camera;
    Invalidate();
}

void TGLSceneViewer::SetBackgroundColor(const TGLColor& c)
{
    m_buffer.BackgroundColor = c;
    Invalidate();
}

void TGLSceneViewer::SetFaceCulling(bool on)
{
    m_buffer.FaceCulling = on;
    Invalidate();
}

void TGLSceneViewer::SetAntiAliasing(TGLAntiAliasing aa)
{
    m_buffer.AntiAliasing = aa;
    Invalidate();
}

void TGLSceneViewer::SetFogEnable(bool on)
{
    m_buffer.FogEnable = on;
    Invalidate();
}

bool TGLSceneViewer::eventFilter(QObject* watched, QEvent* event)
{
    // The container's own window lets the pointer through to this widget, as the surface does.
    if (watched == m_container && event->type() == QEvent::WinIdChange && m_container->windowHandle())
        m_container->windowHandle()->setFlag(Qt::WindowTransparentForInput);
    return QWidget::eventFilter(watched, event);
}

void TGLSceneViewer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_container)
        m_container->setGeometry(rect());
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
    QImage still = GrabFrame();
    m_still = still.isNull() ? RenderToImage() : still;
    Invalidate();
}

void TGLSceneViewer::Unfreeze()
{
    m_still = QImage();
    if (m_surface)
        m_surface->renderNow(true);
}

QImage TGLSceneViewer::GrabFrame()
{
    QImage image;
    if (m_surface)
        m_surface->renderNow(true, &image);
    return image;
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
