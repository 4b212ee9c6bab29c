#include "engine/canvas.h"

#include <QPen>
#include <algorithm>

namespace engine {

TGLCanvas::TGLCanvas(QPainter& painter, QSize size) : m_painter(painter), m_size(size)
{
    applyPen();
}

void TGLCanvas::SetPenColor(const QColor& c)
{
    m_color = c;
    applyPen();
}

void TGLCanvas::SetPenAlpha(float alpha)
{
    m_alpha = std::clamp(alpha, 0.f, 1.f);
    applyPen();
}

void TGLCanvas::SetPenWidth(int width)
{
    m_width = std::max(1, width);
    applyPen();
}

void TGLCanvas::applyPen()
{
    QColor c = m_color;
    c.setAlphaF(m_alpha);
    QPen pen(c, m_width);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
}

void TGLCanvas::LineTo(int x, int y)
{
    m_painter.drawLine(m_current, QPoint(x, y));
    m_current = QPoint(x, y);
}

void TGLCanvas::FrameRect(int x1, int y1, int x2, int y2)
{
    m_painter.drawRect(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2))));
}

} // namespace engine
