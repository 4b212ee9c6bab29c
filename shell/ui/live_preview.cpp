/*
 * Shows an enlarged window picture after a delay, driven by pointer moves. PointerMoved notes the
 * hovered cube's serial and starts the timer; its timeout runs show(), which checks the hover
 * again and fills the panel, and PictureUpdated then refreshes it. A nonzero m_cubeSerial means a
 * cube is being waited on or previewed, and Hide() resets both states.
 */
#include "shell/ui/live_preview.h"

#include "engine/sceneobject.h"
#include "shell/model/scene/titles.h"
#include "shell/model/tasks/live_pictures.h"

#include <QPainter>
#include <QTimer>
#include <QWidget>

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
        // WA_OpaquePaintEvent stops Qt from clearing the background, so the whole panel is filled
        // before the early return for a null picture.
        painter.fillRect(rect(), Qt::black);
        if (m_picture.isNull())
            return;
        const QRect room = rect().adjusted(LivePreviewMargin, LivePreviewMargin, -LivePreviewMargin,
                                           -LivePreviewMargin);
        // The room is 177 x 145 after the margins; a 1920 x 1080 picture becomes 177 x 99 and is
        // centred at (4, 27).
        QSize size = m_picture.size().scaled(room.size(), Qt::KeepAspectRatio);
        const QRect at(room.x() + (room.width() - size.width()) / 2, room.y() + (room.height() - size.height()) / 2,
                       size.width(), size.height());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(at, m_picture);
    }

private:
    QImage m_picture;
};

} // namespace

LivePreview::LivePreview(QWidget* window, LiveWindowPictures& pictures, LivePreviewPort port)
    : QObject(window), m_pictures(pictures), m_port(std::move(port))
{
    m_panel = new LivePreviewPanel(window);
    m_panel->resize(LivePreviewSize);
    m_panel->hide();
    // Shown over the view, which is a native window: it must be one too, stacked above it.
    m_panel->setAttribute(Qt::WA_NativeWindow);
    m_panel->raise();

    m_delay = new QTimer(this);
    m_delay->setSingleShot(true);
    m_delay->setInterval(LivePreviewDelayMs);
    QObject::connect(m_delay, &QTimer::timeout, this, [this] { show(); });
}

void LivePreview::Hide()
{
    m_delay->stop();
    m_panel->hide();
    m_window = 0;
    m_cubeSerial = 0;
}

void LivePreview::PointerLeft()
{
    if (m_cubeSerial)
        Hide();
}

void LivePreview::PictureUpdated(platform::WindowId window)
{
    if (m_panel->isVisible() && window == m_window)
        static_cast<LivePreviewPanel*>(m_panel)->Show(m_pictures.Picture(window), m_pictures.Minimised(window));
}

void LivePreview::PointerMoved()
{
    const engine::TGLBaseSceneObject* hovered = m_port.hovered();
    const bool onCube = m_pictures.Enabled() && hovered && hovered->Tag() == TagTaskCube
                        && m_pictures.WindowOf(hovered);
    if (!onCube) {
        if (m_cubeSerial)
            Hide();
        return;
    }
    // Moves within one cube do not restart the wait. The serial is compared, so no pointer to an
    // object that may be freed is kept.
    if (hovered->Serial() == m_cubeSerial)
        return; // still on the same cube: the timer or the preview runs on
    // Drops the previous cube's preview or wait; it also zeroes the serial, so the new one is
    // stored afterwards.
    Hide();
    m_cubeSerial = hovered->Serial();
    m_delay->start();
}

void LivePreview::show()
{
    // Asked anew, because the scene or the pointer may have changed during the delay.
    const engine::TGLBaseSceneObject* hovered = m_port.hovered();
    const bool stillThere = hovered && hovered->Serial() == m_cubeSerial && m_port.pointerInView();
    const platform::WindowId window = stillThere ? m_pictures.WindowOf(hovered) : 0;
    if (!window || m_pictures.Picture(window).isNull()) {
        // Forgetting the cube lets the next move on it start a new wait; otherwise PointerMoved
        // would return early.
        m_cubeSerial = 0;
        return;
    }
    m_window = window;
    const QPoint topRight = m_port.topRight();
    // The port gives the right edge, so the width is taken off: 1000 becomes 815.
    m_panel->move(topRight.x() - LivePreviewSize.width(), topRight.y());
    static_cast<LivePreviewPanel*>(m_panel)->Show(m_pictures.Picture(window), m_pictures.Minimised(window));
    m_panel->show();
    m_panel->raise();
}
