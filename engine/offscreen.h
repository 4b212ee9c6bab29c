// Rendering a scene into a QImage without a window: for tests, benchmarks and thumbnails.
// Owns its own OpenGL context on an offscreen surface.
#pragma once

#include "engine/renderer.h"
#include "engine/scenebuffer.h"

#include <QImage>
#include <QSize>
#include <functional>
#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;

namespace engine {

class TGLCamera;
class TGLCanvas;
class TGLScene;

class TGLOffscreenRenderer {
public:
    TGLOffscreenRenderer();
    ~TGLOffscreenRenderer();

    // Creates the context and shaders. False when OpenGL is unavailable; errorString() says why.
    bool initialize();
    QString errorString() const { return m_error; }

    // Draws one frame of the given size and waits until OpenGL has finished it. With onlyChanges
    // the pixels that did not change since the last frame of that size are left as they were.
    // Returns the pixels drawn.
    TGLDamage renderFrame(const TGLScene& scene, const TGLCamera* camera, const TGLSceneBuffer& buffer, QSize size,
                          bool onlyChanges = false);
    // As above, with the moving-view options of TGLRenderer::FrameOptions.
    TGLDamage renderFrame(const TGLScene& scene, const TGLCamera* camera, const TGLSceneBuffer& buffer, QSize size,
                          bool onlyChanges, bool plainWhileMoving, bool settle);
    // The last frame as an image (top row first), with postRender's 2D drawing over it when given.
    QImage grab(const std::function<void(TGLCanvas&)>& postRender = {});
    // renderFrame, then grab.
    QImage render(const TGLScene& scene, const TGLCamera* camera, const TGLSceneBuffer& buffer, QSize size,
                  const std::function<void(TGLCanvas&)>& postRender = {});

    TGLRenderer& renderer() { return m_renderer; }

private:
    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<QOpenGLContext> m_context;
    std::unique_ptr<QOpenGLFramebufferObject> m_fbo;
    TGLRenderer m_renderer;
    QString m_error;
};

} // namespace engine
