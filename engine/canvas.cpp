/*
 * Records pen strokes as plain values, each with a copy of the pen as it stood, so later pen
 * changes do not alter what is already drawn. Areas and Replay both walk that list: one reports
 * the pixels to redraw, the other paints in drawing order.
 */
#include "engine/canvas.h"

#include <QPainter>
#include <QPen>
#include <algorithm>

namespace engine {

TGLCanvas::TGLCanvas(QSize size) : m_size(size) {}

void TGLCanvas::SetPenAlpha(float alpha)
{
    m_alpha = std::clamp(alpha, 0.f, 1.f);
}

void TGLCanvas::SetPenWidth(int width)
{
    m_width = std::max(1, width);
}

void TGLCanvas::LineTo(int x, int y)
{
    QColor c = m_color;
    c.setAlphaF(m_alpha);
    m_strokes.push_back({ false, m_current, QPoint(x, y), c, m_width });
    m_current = QPoint(x, y);
}

void TGLCanvas::FrameRect(int x1, int y1, int x2, int y2)
{
    QColor c = m_color;
    c.setAlphaF(m_alpha);
    m_strokes.push_back(
        { true, QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)), c, m_width });
}

std::vector<QRect> TGLCanvas::Areas() const
{
    std::vector<QRect> areas;
    for (const Stroke& s : m_strokes) {
        // Half the pen plus two spare pixels; a pen of width 5 grows the box by 4 on each side.
        const int grow = s.width / 2 + 2;
        const QRect box = QRect(s.from, s.to).normalized().adjusted(-grow, -grow, grow, grow);
        // Smaller outlines go in as one box, since their edge strips would nearly meet. With width
        // 1, grow is 2 and the box must exceed 8 pixels both ways.
        if (s.rect && box.width() > 4 * grow && box.height() > 4 * grow) {
            // An outline touches its four edges only: a large band frame must not damage its inside.
            const int t = 2 * grow;
            areas.push_back(QRect(box.left(), box.top(), box.width(), t));
            // QRect's bottom() is top + height - 1, hence the + 1 here and for right() below.
            areas.push_back(QRect(box.left(), box.bottom() - t + 1, box.width(), t));
            areas.push_back(QRect(box.left(), box.top(), t, box.height()));
            areas.push_back(QRect(box.right() - t + 1, box.top(), t, box.height()));
        } else {
            areas.push_back(box);
        }
    }
    return areas;
}

void TGLCanvas::Replay(QPainter& painter) const
{
    for (const Stroke& s : m_strokes) {
        QPen pen(s.color, s.width);
        pen.setCapStyle(Qt::SquareCap);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        if (s.rect)
            painter.drawRect(QRect(s.from, s.to));
        else
            painter.drawLine(s.from, s.to);
    }
}

} // namespace engine
