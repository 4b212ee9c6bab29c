// The main window's part of the live window pictures: the model over the task cubes, the
// preference that switches it, and the larger live preview shown after the pointer rests on a
// task cube for half a second.
#include "engine/viewer.h"
#include "shell/main_window.h"
#include "shell/scene/desktop_scene.h"
#include "shell/scene/titles.h"
#include "shell/tasks/live_pictures.h"

#include <QCursor>
#include <QEvent>
#include <QPainter>
#include <QTimer>

namespace {

// The preview's look: a black panel with the picture in its own proportion, greyed for a
// minimised window.
class LivePreviewPanel : public QWidget {
public:
    explicit LivePreviewPanel(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("LivePreview"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void Show(const QImage& picture, bool greyed)
    {
        m_picture = greyed ? GreyedPicture(picture) : picture;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (m_picture.isNull())
            return;
        const QRect room = rect().adjusted(LivePreviewMargin, LivePreviewMargin, -LivePreviewMargin, -LivePreviewMargin);
        QSize size = m_picture.size().scaled(room.size(), Qt::KeepAspectRatio);
        const QRect at(room.x() + (room.width() - size.width()) / 2, room.y() + (room.height() - size.height()) / 2,
                       size.width(), size.height());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(at, m_picture);
    }

private:
    QImage m_picture;
};

// Tells when the pointer leaves a view: a preview must not stay behind when the pointer goes
// straight onto a program's window.
class PointerLeaves : public QObject {
public:
    PointerLeaves(QObject* parent, std::function<void()> left) : QObject(parent), m_left(std::move(left)) { }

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
        if (m_livePreview && m_livePreview->isVisible() && window == m_livePreviewWindow)
            static_cast<LivePreviewPanel*>(m_livePreview)
                ->Show(m_live->Picture(window), m_live->Minimised(window));
    };
    m_live = std::make_unique<LiveWindowPictures>(*m_services.windows, m_programs->Tasks(), m_model->SceneRoot(),
                                                  std::move(port));

    m_livePreview = new LivePreviewPanel(this);
    m_livePreview->resize(LivePreviewSize);
    m_livePreview->hide();
    // Shown over the view, which is a native window: it must be one too, stacked above it.
    m_livePreview->setAttribute(Qt::WA_NativeWindow);
    m_livePreview->raise();

    m_liveHover = new QTimer(this);
    m_liveHover->setSingleShot(true);
    m_liveHover->setInterval(LivePreviewDelayMs);
    QObject::connect(m_liveHover, &QTimer::timeout, this, [this] { showLivePreview(); });
    Scn->installEventFilter(new PointerLeaves(this, [this] {
        if (m_liveHoverSerial)
            hideLivePreview();
    }));
}

LiveWindowPictures& TForm1::LivePictures() { return *m_live; }

QWidget* TForm1::LivePreview() const { return m_livePreview; }

void TForm1::SetLiveWindowPictures(bool on)
{
    m_live->SetEnabled(on);
    if (!on)
        hideLivePreview();
    if (Scn)
        Scn->Invalidate();
}

void TForm1::syncLivePictures()
{
    if (m_live)
        m_live->Sync();
}

void TForm1::hideLivePreview()
{
    m_liveHover->stop();
    m_livePreview->hide();
    m_livePreviewWindow = 0;
    m_liveHoverSerial = 0;
}

void TForm1::liveHoverMoved()
{
    if (!m_live)
        return;
    const engine::TGLBaseSceneObject* hovered = m_model->HoverObject;
    const bool onCube = m_live->Enabled() && hovered && hovered->Tag() == TagTaskCube && m_live->WindowOf(hovered);
    if (!onCube) {
        if (m_liveHoverSerial)
            hideLivePreview();
        return;
    }
    if (hovered->Serial() == m_liveHoverSerial)
        return; // still on the same cube: the timer or the preview runs on
    hideLivePreview();
    m_liveHoverSerial = hovered->Serial();
    m_liveHover->start();
}

void TForm1::showLivePreview()
{
    const engine::TGLBaseSceneObject* hovered = m_model->HoverObject;
    engine::TGLSceneViewer* view = activeView();
    const bool stillThere = hovered && hovered->Serial() == m_liveHoverSerial && view
        && view->rect().contains(view->mapFromGlobal(QCursor::pos()));
    const platform::WindowId window = stillThere ? m_live->WindowOf(hovered) : 0;
    if (!window || m_live->Picture(window).isNull()) {
        m_liveHoverSerial = 0;
        return;
    }
    m_livePreviewWindow = window;
    // Beside the title strip, at its right end, so the caption stays readable.
    const int top = TOut ? TOut->geometry().bottom() + 1 : 0;
    m_livePreview->move(width() - LivePreviewSize.width(), top);
    static_cast<LivePreviewPanel*>(m_livePreview)->Show(m_live->Picture(window), m_live->Minimised(window));
    m_livePreview->show();
    m_livePreview->raise();
}
