// The 2D canvas the after-frame hook draws on: a pen and a current point over a QPainter.
#pragma once

#include <QColor>
#include <QPainter>
#include <QPoint>
#include <QRect>

namespace engine {

class TGLCanvas {
public:
    // Draws with painter, which must stay active while the canvas is used.
    explicit TGLCanvas(QPainter& painter, QSize size);

    int Width() const { return m_size.width(); }
    int Height() const { return m_size.height(); }
    QColor PenColor() const { return m_color; }
    void SetPenColor(const QColor& c);
    // Opacity of the pen, 0 to 1 (values outside are clamped).
    float PenAlpha() const { return m_alpha; }
    void SetPenAlpha(float alpha);
    // Pen width in pixels (at least 1).
    int PenWidth() const { return m_width; }
    void SetPenWidth(int width);

    // Sets the current point.
    void MoveTo(int x, int y) { m_current = QPoint(x, y); }
    // Draws a line from the current point to (x, y), which becomes the current point.
    void LineTo(int x, int y);
    // Draws the outline of the rectangle with corners (x1, y1) and (x2, y2), in any order.
    void FrameRect(int x1, int y1, int x2, int y2);

    QPainter& painter() { return m_painter; }

private:
    void applyPen();

    QPainter& m_painter;
    QSize m_size;
    QColor m_color{Qt::white};
    float m_alpha = 1.f;
    int m_width = 1;
    QPoint m_current;
};

} // namespace engine
