/*
 * Converts device pixels to logical ones and finds the area of a window that lies on the main
 * monitor. DesktopArea asks the window system for the monitors and the screen size,
 * PrimaryMonitorArea picks one monitor and rounds it inwards, and RootArea stands in when no
 * monitor fits. A ratio of zero or less counts as 1.
 */
#include "shell/screen_layout.h"

#include <algorithm>
#include <cmath>

QRect RootArea(QSize rootPixels, qreal ratio)
{
    if (ratio <= 0)
        ratio = 1;
    // Rounds up, so 1001 pixels at ratio 2 give 501; the 1e-9 stops a tiny division error from
    // adding a pixel.
    return QRect(0, 0, int(std::ceil(rootPixels.width() / ratio - 1e-9)), int(std::ceil(rootPixels.height() / ratio - 1e-9)));
}

QRect LogicalRect(const QRect& pixels, qreal ratio)
{
    if (ratio <= 0)
        ratio = 1;
    // Rounds outwards so that the result covers the whole of the pixels: left 3 and width 4 at
    // ratio 2 run from 1.5 to 3.5 and become 1 to 4.
    const int left = int(std::floor(pixels.left() / ratio + 1e-9));
    const int top = int(std::floor(pixels.top() / ratio + 1e-9));
    const int right = int(std::ceil((pixels.left() + pixels.width()) / ratio - 1e-9));
    const int bottom = int(std::ceil((pixels.top() + pixels.height()) / ratio - 1e-9));
    return QRect(left, top, right - left, bottom - top);
}

QRect PrimaryMonitorArea(const QList<platform::MonitorInfo>& monitors, QSize rootPixels, qreal ratio)
{
    if (ratio <= 0)
        ratio = 1;
    const QRect root(QPoint(0, 0), rootPixels);
    const platform::MonitorInfo* chosen = nullptr;
    // Three passes, the first match winning in each: a primary monitor on the root, then the one
    // holding the origin, then one that touches the root.
    for (const platform::MonitorInfo& m : monitors)
        if (m.primary && m.bounds.intersects(root)) {
            chosen = &m;
            break;
        }
    if (!chosen)
        for (const platform::MonitorInfo& m : monitors)
            if (m.bounds.contains(0, 0)) {
                chosen = &m;
                break;
            }
    if (!chosen)
        for (const platform::MonitorInfo& m : monitors)
            if (m.bounds.intersects(root)) {
                chosen = &m;
                break;
            }
    if (!chosen)
        return RootArea(rootPixels, ratio);
    const QRect pixels = chosen->bounds.intersected(root);
    // Inwards: the first whole logical pixel inside, the last whole one inside (a small
    // tolerance keeps exact quotients exact).
    const int left = int(std::ceil(pixels.left() / ratio - 1e-9));
    const int top = int(std::ceil(pixels.top() / ratio - 1e-9));
    const int right = int(std::floor((pixels.left() + pixels.width()) / ratio + 1e-9));
    const int bottom = int(std::floor((pixels.top() + pixels.height()) / ratio + 1e-9));
    // A sliver can round to nothing: left 1 and width 1 at ratio 2 give 1 for both edges.
    if (right <= left || bottom <= top)
        return RootArea(rootPixels, ratio);
    return QRect(left, top, right - left, bottom - top);
}

QRect DesktopArea(platform::WindowSystem& windows, const QRect& windowGeometry, qreal ratio)
{
    const QRect primary = PrimaryMonitorArea(windows.monitors(), windows.screenSize(), ratio);
    const QRect inside = primary.intersected(windowGeometry);
    if (inside.isEmpty())
        return QRect(QPoint(0, 0), windowGeometry.size());
    // Moves the area into the window's own coordinates, with its top-left corner as the origin.
    return inside.translated(-windowGeometry.topLeft());
}
