// The main window's part of the live window pictures: the model over the task cubes, the
// preference that switches it, and the hand-over to the larger live preview (live_preview.h).
#include "engine/viewer.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/model/scene/titles.h"
#include "shell/model/tasks/live_pictures.h"
#include "shell/ui/live_preview.h"
#include "shell/ui/main_window.h"

#include <QCursor>
#include <QEvent>

using halvorn3d::TForm1;

namespace {

// Tells when the pointer leaves a view: a preview must not stay behind when the pointer goes
// straight onto a program's window.
class PointerLeaves : public QObject {
public:
    PointerLeaves(QObject* parent, std::function<void()> left) : QObject(parent), m_left(std::move(left)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Leave)
            m_left();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_left;
};

} // namespace

void TForm1::setupLivePictures()
{
    LivePicturesPort port;
    port.cubeInView = [this](const engine::TGLBaseSceneObject* cube) {
        engine::TGLSceneViewer* view = activeView();
        return view && m_model->ScnCamera && cube && ObjectInView(*m_model->ScnCamera, view->size(), *cube);
    };
    port.pictureUpdated = [this](platform::WindowId window) {
        if (m_livePreview)
            m_livePreview->PictureUpdated(window);
    };
    m_live = std::make_unique<LiveWindowPictures>(*m_services.windows, m_programs->Tasks(), m_model->SceneRoot(),
                                                  std::move(port));

    LivePreviewPort previewPort;
    previewPort.hovered = [this]() -> const engine::TGLBaseSceneObject* { return m_model->HoverObject; };
    previewPort.pointerInView = [this] {
        engine::TGLSceneViewer* view = activeView();
        return view && view->rect().contains(view->mapFromGlobal(QCursor::pos()));
    };
    // Beside the title strip, at its right end, so the caption stays readable.
    previewPort.topRight = [this] { return QPoint(width(), titleStrip ? titleStrip->geometry().bottom() + 1 : 0); };
    m_livePreview = new LivePreview(this, *m_live, std::move(previewPort));
    view->installEventFilter(new PointerLeaves(this, [this] { m_livePreview->PointerLeft(); }));
}

LiveWindowPictures& TForm1::LivePictures()
{
    return *m_live;
}

QWidget* TForm1::LivePreviewPanel() const
{
    return m_livePreview ? m_livePreview->Panel() : nullptr;
}

void TForm1::SetLiveWindowPictures(bool on)
{
    m_live->SetEnabled(on);
    if (!on)
        m_livePreview->Hide();
    if (view)
        view->Invalidate();
}

void TForm1::syncLivePictures()
{
    if (m_live)
        m_live->Sync();
}

void TForm1::liveHoverMoved()
{
    if (m_livePreview)
        m_livePreview->PointerMoved();
}
