#pragma once
// Where the desktop's view and bars go on a screen of several monitors. The desktop window covers
// the whole root (no monitor shows the bare root), but the view, the title strip and the bottom
// bar take the primary monitor only: a view across a seam would be one picture stretched over
// two monitors, with the task cubes and the start panel cut by the seam. Each other monitor gets a
// view of its own (shell/ui/other_monitor_views.h).
#include "platform/window_system.h"

#include <QList>
#include <QRect>
#include <QSize>

// The root window in the window's logical pixels (device pixels / ratio, rounded up, so the
// window covers every device pixel).
QRect RootArea(QSize rootPixels, qreal ratio);

// A rectangle of root pixels (a panel's bounds) in logical pixels, rounded outwards so that it
// covers every device pixel of it.
QRect LogicalRect(const QRect& pixels, qreal ratio);

// The primary monitor in logical pixels: the monitor flagged primary, else the one at the root's
// origin, else the first; cut to the root and rounded inwards, so that no logical pixel reaches
// across a seam. The whole root when no monitor is listed or the chosen one lies off the root.
QRect PrimaryMonitorArea(const QList<platform::MonitorInfo>& monitors, QSize rootPixels, qreal ratio);

// The monitors besides the primary one in logical pixels, cut to the root and rounded inwards,
// in the listed order; a monitor overlapping one already counted (a clone) is left out.
QList<QRect> OtherMonitorAreas(const QList<platform::MonitorInfo>& monitors, QSize rootPixels, qreal ratio);

// The part of a window at windowGeometry (logical, on the root) that the view and bars take, in
// the window's own coordinates: the primary monitor's part of it, or the whole window when that
// is empty (a framed window off the primary monitor).
QRect DesktopArea(platform::WindowSystem& windows, const QRect& windowGeometry, qreal ratio);
