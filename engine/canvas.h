// The 2D canvas the after-frame hook draws on: a pen and a current point. The canvas keeps what
// is drawn as a list of strokes, so that a viewer knows which pixels the drawing covers (and
// redraws only those when it changes) before painting it over the frame.
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

class QPainter;

namespace engine {

class TGLCanvas {
public:
    // A canvas over a view of that size, with nothing drawn yet.
    explicit TGLCanvas(QSize size);

    int Width() const { return m_size.width(); }
    int Height() const { return m_size.height(); }
    QColor PenColor() const { return m_color; }
    void SetPenColor(const QColor& c) { m_color = c; }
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

    // One drawn line or rectangle outline with the pen it was drawn with.
    struct Stroke {
        bool rect = false;
        QPoint from, to;
        QColor color;
        int width = 1;
        bool operator==(const Stroke&) const = default;
    };
    const std::vector<Stroke>& Strokes() const { return m_strokes; }
    // The pixels the strokes may touch (pen width and a pixel of smoothing included).
    std::vector<QRect> Areas() const;
    // Paints the strokes with painter.
    void Replay(QPainter& painter) const;

private:
    QSize m_size;
    QColor m_color { Qt::white };
    float m_alpha = 1.f;
    int m_width = 1;
    QPoint m_current;
    std::vector<Stroke> m_strokes;
};

} // namespace engine
