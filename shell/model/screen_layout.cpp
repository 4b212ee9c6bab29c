/*
 * Turns device pixels of the root window into whole logical pixels for the layout. Monitor areas
 * are rounded inwards, so two neighbours cannot claim the same logical pixel, while RootArea and
 * LogicalRect round outwards. DesktopArea builds on PrimaryMonitorArea, which also gives
 * OtherMonitorAreas its first taken area. No state is kept between calls.
 */
#include "shell/model/screen_layout.h"

#include <algorithm>
#include <cmath>

QRect RootArea(QSize rootPixels, qreal ratio)
{
    if (ratio <= 0)
        ratio = 1;
    // 1366 pixels at ratio 1.25 are 1092.8, so the width becomes 1093; the 1e-9 keeps a quotient a
    // hair above a whole number from gaining a pixel.
    return QRect(0, 0, int(std::ceil(rootPixels.width() / ratio - 1e-9)),
                 int(std::ceil(rootPixels.height() / ratio - 1e-9)));
}

QRect LogicalRect(const QRect& pixels, qreal ratio)
{
    if (ratio <= 0)
        ratio = 1;
    const int left = int(std::floor(pixels.left() / ratio + 1e-9));
    const int top = int(std::floor(pixels.top() / ratio + 1e-9));
    // The edge is left plus width because QRect::right() is one less. Edges 101 and 201 at ratio 2
    // give 50.5 and 100.5, hence 50 and 101.
    const int right = int(std::ceil((pixels.left() + pixels.width()) / ratio - 1e-9));
    const int bottom = int(std::ceil((pixels.top() + pixels.height()) / ratio - 1e-9));
    return QRect(left, top, right - left, bottom - top);
}

namespace {

// A monitor's part of the root in logical pixels, rounded inwards: the first whole logical pixel
// inside, the last whole one inside (a small tolerance keeps exact quotients exact). Empty when
// nothing whole is left.
QRect inwards(const QRect& bounds, QSize rootPixels, qreal ratio)
{
    const QRect pixels = bounds.intersected(QRect(QPoint(0, 0), rootPixels));
    if (pixels.isEmpty())
        return {};
    const int left = int(std::ceil(pixels.left() / ratio - 1e-9));
    const int top = int(std::ceil(pixels.top() / ratio - 1e-9));
    // With a seam at pixel 1366 and ratio 1.25 (1092.8), the left monitor ends at 1092 and the
    // right one starts at 1093; the column between belongs to neither.
    const int right = int(std::floor((pixels.left() + pixels.width()) / ratio + 1e-9));
    const int bottom = int(std::floor((pixels.top() + pixels.height()) / ratio + 1e-9));
    if (right <= left || bottom <= top)
        return {};
    return QRect(left, top, right - left, bottom - top);
}

// The result points into the caller's list, which must outlive it; null means that no monitor
// touches the root.
const platform::MonitorInfo* primaryOf(const QList<platform::MonitorInfo>& monitors, QSize rootPixels)
{
    const QRect root(QPoint(0, 0), rootPixels);
    for (const platform::MonitorInfo& m : monitors)
        if (m.primary && m.bounds.intersects(root))
            return &m;
    for (const platform::MonitorInfo& m : monitors)
        if (m.bounds.contains(0, 0))
            return &m;
    for (const platform::MonitorInfo& m : monitors)
        if (m.bounds.intersects(root))
            return &m;
    return nullptr;
}

} // namespace

QRect PrimaryMonitorArea(const QList<platform::MonitorInfo>& monitors, QSize rootPixels, qreal ratio)
{
    if (ratio <= 0)
        ratio = 1;
    const platform::MonitorInfo* chosen = primaryOf(monitors, rootPixels);
    const QRect area = chosen ? inwards(chosen->bounds, rootPixels, ratio) : QRect();
    return area.isEmpty() ? RootArea(rootPixels, ratio) : area;
}

QList<QRect> OtherMonitorAreas(const QList<platform::MonitorInfo>& monitors, QSize rootPixels, qreal ratio)
{
    if (ratio <= 0)
        ratio = 1;
    QList<QRect> areas;
    const platform::MonitorInfo* primary = primaryOf(monitors, rootPixels);
    if (!primary)
        return areas;
    // When PrimaryMonitorArea fell back to the whole root, every other area overlaps this entry
    // and the result is empty.
    QList<QRect> taken { PrimaryMonitorArea(monitors, rootPixels, ratio) };
    for (const platform::MonitorInfo& m : monitors) {
        if (&m == primary)
            continue;
        const QRect area = inwards(m.bounds, rootPixels, ratio);
        // A clone of a monitor already shown (or one overlapping it) shows that picture already.
        if (area.isEmpty()
            || std::any_of(taken.begin(), taken.end(), [&](const QRect& t) { return t.intersects(area); }))
            continue;
        taken << area;
        areas << area;
    }
    return areas;
}

QRect DesktopArea(platform::WindowSystem& windows, const QRect& windowGeometry, qreal ratio)
{
    const QRect primary = PrimaryMonitorArea(windows.monitors(), windows.screenSize(), ratio);
    const QRect inside = primary.intersected(windowGeometry);
    if (inside.isEmpty())
        return QRect(QPoint(0, 0), windowGeometry.size());
    // A window at x -100, 800 wide, on a primary monitor starting at 0 keeps 700 columns, which
    // begin at 100 in its own coordinates.
    return inside.translated(-windowGeometry.topLeft());
}
