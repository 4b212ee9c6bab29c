/*
 * Shows a scene in a window covering the screen, with the display mode switched while it is
 * active. The window is made on first need, so the setters keep each setting here and pass it on
 * if the window exists; Viewer() hands over the kept ones on creation. Both the switch and its
 * undoing happen in SetActive(), which the destructor calls too.
 */
#include "engine/fullscreenviewer.h"

#include "engine/scene.h"
#include "engine/viewer.h"

namespace engine {

TGLFullScreenViewer::TGLFullScreenViewer(QObject* parent) : QObject(parent) {}

TGLFullScreenViewer::~TGLFullScreenViewer()
{
    SetActive(false);
}

TGLSceneViewer* TGLFullScreenViewer::Viewer()
{
    if (!m_viewer) {
        m_viewer = std::make_unique<TGLSceneViewer>(nullptr, Qt::Window | Qt::FramelessWindowHint);
        m_viewer->setWindowTitle(QStringLiteral("Halvorn 3D"));
        m_viewer->SetScene(m_scene);
        m_viewer->SetCamera(m_camera);
        m_viewer->Buffer() = m_buffer;
    }
    return m_viewer.get();
}

void TGLFullScreenViewer::SetScene(TGLScene* scene)
{
    m_scene = scene;
    if (m_viewer)
        m_viewer->SetScene(scene);
}

void TGLFullScreenViewer::SetCamera(TGLCamera* camera)
{
    m_camera = camera;
    if (m_viewer)
        m_viewer->SetCamera(camera);
}

void TGLFullScreenViewer::SetBuffer(const TGLSceneBuffer& buffer)
{
    m_buffer = buffer;
    if (m_viewer) {
        m_viewer->Buffer() = buffer;
        m_viewer->Invalidate();
    }
}

void TGLFullScreenViewer::SetScreenSize(int width, int height, int depth)
{
    m_width = width;
    m_height = height;
    m_depth = depth;
}

void TGLFullScreenViewer::SetActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (active) {
        // The mode is switched only with a hook and both sizes above 0, so 1024 x 0 leaves it
        // alone. A refused switch still shows the window.
        m_modeChanged = m_hook && m_width > 0 && m_height > 0 && m_hook->setDisplayMode(m_width, m_height, m_depth);
        Viewer()->showFullScreen();
        m_viewer->raise();
        m_viewer->activateWindow();
    } else {
        if (m_viewer)
            m_viewer->hide();
        if (m_modeChanged && m_hook)
            m_hook->restoreDisplayMode();
        m_modeChanged = false;
    }
}

} // namespace engine
