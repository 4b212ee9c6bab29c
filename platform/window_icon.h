// A program's icon as its windows name it in _NET_WM_ICON, read without X: the property's values
// are parsed here, so that damaged or absurd values are refused in one place that tests can reach.
#pragma once

#include <QImage>
#include <QtGlobal>

namespace platform {

// The longest edge of an icon we take; a larger one is refused as damaged.
inline constexpr int MaxWindowIconEdge = 1024;

// The icon of a _NET_WM_ICON value: 32-bit numbers, each icon its width, its height, then
// width * height ARGB pixels row by row (alpha not premultiplied), several sizes one after the
// other. Picks the icon whose longer edge is closest to preferredEdge (the larger on a tie) and
// scales it down in proportion to fit preferredEdge square (never up). Icons are read while whole:
// an edge of 0 or over MaxWindowIconEdge, or more pixels than values left, ends the reading, and
// the icons before it still count. Null when none is whole.
QImage ParseNetWmIcon(const quint32* values, qsizetype count, int preferredEdge = 64);

} // namespace platform
