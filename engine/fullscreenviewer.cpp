/*
 * Shows a scene view over the whole screen and takes it away again, either as a frameless window
 * or as a child laid over a host widget. Scene, camera, drawing settings and mode size are stored
 * here first, so they can be set before a view exists; Viewer() builds it on first use and hands
 * over all but the size. SetActive() drives the display mode, the host's geometry and which view
 * is visible, and undoes them on the way back. SetHost() has to come before the first Viewer(),
 * which picks the kind of view.
 */
#include "engine/fullscreenviewer.h"

#include "engine/scene.h"
#include "engine/viewer.h"

#include <QEvent>

namespace engine {

TGLFullScreenViewer::TGLFullScreenViewer(QObject* parent) : QObject(parent) {}

TGLFullScreenViewer::~TGLFullScreenViewer()
{
    SetActive(false);
    // A hosted view is the host's child and dies with it. If the host went first, both QPointers
    // are null and the delete does nothing.
    if (!m_host)
        delete m_viewer.data();
}

void TGLFullScreenViewer::SetHost(QWidget* host, QWidget* hostView)
{
    m_host = host;
    m_hostView = hostView;
}

TGLSceneViewer* TGLFullScreenViewer::Viewer()
{
    if (!m_viewer) {
        if (m_host) {
            m_viewer = new TGLSceneViewer(m_host);
            m_viewer->hide();
            m_host->installEventFilter(this);
        } else {
            m_viewer = new TGLSceneViewer(nullptr, Qt::Window | Qt::FramelessWindowHint);
            m_viewer->setWindowTitle(QStringLiteral("Halvorn 3D"));
        }
        m_viewer->SetScene(m_scene);
        m_viewer->SetCamera(m_camera);
        m_viewer->Buffer() = m_buffer;
    }
    return m_viewer;
}

bool TGLFullScreenViewer::eventFilter(QObject* watched, QEvent* event)
{
    // The hosted view follows its host's size (a frame, a panel beside it).
    if (watched == m_host && event->type() == QEvent::Resize && m_viewer)
        m_viewer->setGeometry(m_host->rect());
    return QObject::eventFilter(watched, event);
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
        // With a width or height of 0 the test stops before the hook is asked, and the mode stays
        // as it is.
        m_modeChanged = m_hook && m_width > 0 && m_height > 0 && m_hook->setDisplayMode(m_width, m_height, m_depth);
        TGLSceneViewer* view = Viewer();
        if (!m_host) {
            view->showFullScreen();
            view->raise();
            view->activateWindow();
            return;
        }
        m_hostGeometry = m_host->geometry();
        if (m_modeChanged)
            m_host->setGeometry(QRect(0, 0, m_width, m_height));
        view->setGeometry(m_host->rect());
        // In the host view's place among the host's children: below what the host shows over it.
        if (m_hostView) {
            view->stackUnder(m_hostView);
            m_hostView->hide();
        }
        view->show();
        view->setFocus();
    } else {
        if (m_viewer)
            m_viewer->hide();
        if (m_host) {
            if (m_hostView)
                m_hostView->show();
            if (m_modeChanged)
                m_host->setGeometry(m_hostGeometry);
        }
        // The hook is tested again because it may have been unset since activation. The flag is
        // cleared after this, as it decides what has to be put back.
        if (m_modeChanged && m_hook)
            m_hook->restoreDisplayMode();
        m_modeChanged = false;
    }
}

} // namespace engine
