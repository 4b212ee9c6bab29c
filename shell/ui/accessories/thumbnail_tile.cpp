// A tile of the browser's "Thumbnails" page.
#include "shell/ui/accessories/thumbnail_tile.h"

#include <QMouseEvent>

#include <algorithm>

namespace {

// A tile caption's colours: yellow with black text, or blue with white text while selected. Set
// through the palette: style sheets on thousands of tiles cost more than the tiles themselves.
void setCaptionColours(QLabel* caption, bool selected)
{
    // Changing a copy of the label's own palette leaves its other colour roles as they were.
    QPalette palette = caption->palette();
    palette.setColor(QPalette::Window, selected ? QColor(0, 0, 255) : QColor(255, 255, 0));
    palette.setColor(QPalette::WindowText, selected ? Qt::white : Qt::black);
    caption->setPalette(palette);
}

} // namespace

ThumbnailTile::ThumbnailTile(QWidget* parent, int index, const FolderEntry& entry)
    : QFrame(parent), m_index(index), m_path(entry.path)
{
    setObjectName(QStringLiteral("PT%1").arg(index));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setToolTip(ShownName(entry.path));
    setAutoFillBackground(true);
    setGeometry(0, 0, TileSize, TileSize);
    caption = new QLabel(this);
    caption->setObjectName(objectName() + QLatin1String("_L"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setAutoFillBackground(true);
    caption->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setCaptionColours(caption, false);
    // The caption's height follows its font, and the picture takes the rest: with a text height of
    // 14 the caption is 18 high, and the picture starts at 20 and is 84 high, which leaves the
    // last of the 105 rows free.
    const int height = caption->fontMetrics().height() + 4;
    caption->setGeometry(0, 0, TileSize, height);
    caption->setText(caption->fontMetrics().elidedText(ShownName(entry.name), Qt::ElideMiddle, TileSize - 6));
    caption->setToolTip(ShownName(entry.name));
    picture = new QLabel(this);
    picture->setObjectName(objectName() + QLatin1String("_M"));
    picture->setToolTip(ShownName(entry.path));
    picture->setAlignment(Qt::AlignCenter);
    picture->setGeometry(1, height + 2, TileSize - 2, TileSize - height - 3);
}

void ThumbnailTile::SetSelected(bool selected)
{
    setCaptionColours(caption, selected);
}

void ThumbnailTile::SetPicture(const QPixmap& pixmap, bool stretched)
{
    picture->setScaledContents(stretched);
    picture->setPixmap(pixmap);
}

void ThumbnailTile::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // A press on the caption starts a move and returns early, so it neither lowers the bevel nor
    // calls OnPress. The tile is raised so that its siblings don't cover it on the way.
    if (caption->geometry().contains(at)) {
        m_moveOffset = at;
        m_moving = true;
        raise();
        return;
    }
    SetLowered(true);
    if (OnPress)
        OnPress(this, picture->geometry().contains(at));
}

void ThumbnailTile::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_moving || !parentWidget())
        return;
    const QRect area = parentWidget()->rect();
    // Taking off the grabbed point keeps it under the pointer: a tile at x 200 grabbed at x 10,
    // with the pointer now at x 40 of the tile, goes to 240 - 10 = 230.
    QPoint to = mapToParent(event->position().toPoint()) - m_moveOffset;
    // The inner max keeps the upper bound from going below 0 in a parent smaller than the tile;
    // std::clamp is undefined when its bounds are reversed.
    to.setX(std::clamp(to.x(), 0, std::max(0, area.width() - width())));
    to.setY(std::clamp(to.y(), 0, std::max(0, area.height() - height())));
    move(to);
}

void ThumbnailTile::mouseReleaseEvent(QMouseEvent*)
{
    m_moving = false;
    SetLowered(false);
}

void ThumbnailTile::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends the second press of a double click here instead of to mousePressEvent, so OnPress
    // runs for the first click and not again before OnOpen.
    if (picture->geometry().contains(event->position().toPoint()) && OnOpen)
        OnOpen(this);
}
