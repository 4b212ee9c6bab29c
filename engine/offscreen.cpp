/*
 * Draws scenes into a framebuffer object on a private OpenGL context and reads the result back as
 * a QImage. initialize() has to succeed first; renderFrame() then fills m_fbo, and grab() reads
 * whatever frame that holds. The framebuffer lives on between calls, which is what lets a later
 * frame redraw only its changes. Drawing, reading and cleaning up each make the context current
 * first, so a caller may use other contexts in between.
 */
#include "engine/offscreen.h"

#include "engine/canvas.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QPainter>

namespace engine {

TGLOffscreenRenderer::TGLOffscreenRenderer() = default;

// OpenGL objects can only be freed with their context current, so the renderer's resources and the
// framebuffer go here, ahead of the members' own destruction.
TGLOffscreenRenderer::~TGLOffscreenRenderer()
{
    if (m_context && m_context->makeCurrent(m_surface.get())) {
        m_renderer.releaseResources();
        m_fbo.reset();
        m_context->doneCurrent();
    }
}

bool TGLOffscreenRenderer::initialize()
{
    m_context = std::make_unique<QOpenGLContext>();
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(24);
    // A format takes effect only at create(), so it must be set before.
    m_context->setFormat(format);
    if (!m_context->create()) {
        m_error = QStringLiteral("TGLOffscreenRenderer::initialize(): cannot create an OpenGL context");
        return false;
    }
    m_surface = std::make_unique<QOffscreenSurface>();
    // Uses the format the context really got, which may differ from the requested one; makeCurrent
    // needs the two to be compatible.
    m_surface->setFormat(m_context->format());
    m_surface->create();
    if (!m_context->makeCurrent(m_surface.get())) {
        m_error = QStringLiteral("TGLOffscreenRenderer::initialize(): cannot make the OpenGL context current");
        return false;
    }
    if (!m_renderer.initialize()) {
        m_error = m_renderer.errorString();
        return false;
    }
    return true;
}

TGLDamage TGLOffscreenRenderer::renderFrame(const TGLScene& scene, const TGLCamera* camera,
                                            const TGLSceneBuffer& buffer, QSize size, bool onlyChanges)
{
    return renderFrame(scene, camera, buffer, size, onlyChanges, false, false);
}

TGLDamage TGLOffscreenRenderer::renderFrame(const TGLScene& scene, const TGLCamera* camera,
                                            const TGLSceneBuffer& buffer, QSize size, bool onlyChanges,
                                            bool plainWhileMoving, bool settle)
{
    if (!m_context || !m_renderer.isInitialized())
        return {};
    m_context->makeCurrent(m_surface.get());
    // Stays true only if the framebuffer still holds the last frame. A new one after a size change
    // has no old pixels to keep, so the frame is drawn in full even with onlyChanges.
    bool kept = true;
    if (!m_fbo || m_fbo->size() != size) {
        m_fbo = std::make_unique<QOpenGLFramebufferObject>(size, QOpenGLFramebufferObject::CombinedDepthStencil);
        kept = false;
    }
    TGLRenderer::FrameOptions options;
    options.targetHoldsLastFrame = onlyChanges && kept;
    options.plainWhileMoving = plainWhileMoving;
    options.settle = settle;
    const TGLDamage damage = m_renderer.render(scene, camera, buffer, size, m_fbo->handle(), options);
    m_context->functions()->glFinish();
    return damage;
}

QImage TGLOffscreenRenderer::grab(const std::function<void(TGLCanvas&)>& postRender)
{
    // Before the first frame there is nothing to read, and the caller gets a null image.
    if (!m_fbo)
        return {};
    m_context->makeCurrent(m_surface.get());
    // RGB32 has no alpha, so the image is opaque whatever alpha the frame left behind.
    QImage image = m_fbo->toImage().convertToFormat(QImage::Format_RGB32);
    if (postRender) {
        TGLCanvas canvas(image.size());
        postRender(canvas);
        // The painter is destroyed at the end of this block, before the image is returned.
        QPainter painter(&image);
        canvas.Replay(painter);
    }
    return image;
}

QImage TGLOffscreenRenderer::render(const TGLScene& scene, const TGLCamera* camera, const TGLSceneBuffer& buffer,
                                    QSize size, const std::function<void(TGLCanvas&)>& postRender)
{
    renderFrame(scene, camera, buffer, size);
    return grab(postRender);
}

} // namespace engine
