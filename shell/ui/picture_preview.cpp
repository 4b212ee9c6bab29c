#include "shell/ui/picture_preview.h"

#include "shell/model/accessories/this_computer_rules.h"
#include "shell/model/accessories/thumbnail_loader.h"
#include "toolkit/components.h"

#include <QLabel>
#include <QMouseEvent>
#include <algorithm>

PicturePreview::PicturePreview(TPanel* panel, PicturePreviewPort port)
    : QObject(panel), m_panel(panel), m_port(std::move(port)), m_loader(this, ReaderThreadCount(2))
{
    m_panel->SetColor(clBlack);
    m_panel->SetVisible(false);
    m_picture = new QLabel(m_panel);
    m_picture->setObjectName(QStringLiteral("Image2"));
    m_picture->setGeometry(1, 1, m_panel->width() - 2, m_panel->height() - 2);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setCursor(Qt::SizeAllCursor);
    m_picture->installEventFilter(this);
}

void PicturePreview::Show(const QString& fileName)
{
    // Every pointer move over an icon comes here: the list file is read only when it can matter.
    if (!m_port.on() || fileName == m_file || fileName == m_pending)
        return;
    const PreviewStep step = DecidePreview(true, fileName, m_file, PictureExtensions::Read(m_port.extensionsFile()));
    if (step == PreviewStep::Nothing)
        return;
    if (step == PreviewStep::Hide) {
        Hide();
        return;
    }
    m_pending = fileName;
    m_loader.Start({ ThumbnailLoader::Job { 0, fileName, m_picture->size() } },
                   [this, fileName](int, const QImage& picture) { arrived(fileName, picture); });
}

void PicturePreview::arrived(const QString& fileName, const QImage& picture)
{
    m_pending.clear();
    if (!m_port.on())
        return;
    if (picture.isNull()) {
        // A picture that cannot be read shows nothing, without a message.
        Hide();
        return;
    }
    const QPoint topRight = m_port.topRight();
    m_panel->move(topRight.x() + 1 - m_panel->width(), topRight.y());
    m_picture->setPixmap(QPixmap::fromImage(picture));
    m_panel->SetVisible(true);
    m_panel->raise();
    m_file = fileName;
}

void PicturePreview::Hide()
{
    if (!m_port.on())
        return;
    m_loader.Cancel();
    m_pending.clear();
    m_panel->SetVisible(false);
    m_file.clear();
}

bool PicturePreview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_picture)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_dragOffset = static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - m_panel->pos();
        return true;
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!(mouse->buttons() & Qt::LeftButton))
            return false;
        const QWidget* window = m_panel->parentWidget();
        QPoint to = mouse->globalPosition().toPoint() - m_dragOffset;
        to.setX(std::clamp(to.x(), 0, std::max(0, window->width() - m_panel->width())));
        to.setY(std::clamp(to.y(), 0, std::max(0, window->height() - m_panel->height())));
        m_panel->move(to);
        return true;
    }
    case QEvent::MouseButtonRelease: return true;
    default: return false;
    }
}
