#include "platform/window_icon.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform {

QImage ParseNetWmIcon(const quint32* values, qsizetype count, int preferredEdge)
{
    if (!values || count <= 0 || preferredEdge <= 0)
        return {};
    qsizetype best = -1;
    quint32 bestWidth = 0, bestHeight = 0;
    qint64 bestDistance = 0;
    for (qsizetype at = 0; count - at >= 2;) {
        const quint32 width = values[at], height = values[at + 1];
        if (width == 0 || height == 0 || width > quint32(MaxWindowIconEdge) || height > quint32(MaxWindowIconEdge))
            break;                                    // damaged: what follows cannot be trusted to start an icon
        const qint64 pixels = qint64(width) * height; // at most 2^20, no overflow
        if (pixels > count - at - 2)
            break; // truncated
        const qint64 distance = std::llabs(qint64(std::max(width, height)) - preferredEdge);
        if (best < 0 || distance < bestDistance
            || (distance == bestDistance && std::max(width, height) > std::max(bestWidth, bestHeight))) {
            best = at + 2;
            bestWidth = width;
            bestHeight = height;
            bestDistance = distance;
        }
        at += 2 + pixels;
    }
    if (best < 0)
        return {};
    // ARGB32 is one 0xAARRGGBB number a pixel in the machine's order, as the values are.
    QImage icon(int(bestWidth), int(bestHeight), QImage::Format_ARGB32);
    if (icon.isNull())
        return {};
    for (int y = 0; y < icon.height(); ++y)
        std::memcpy(icon.scanLine(y), values + best + qsizetype(y) * bestWidth, size_t(bestWidth) * 4);
    if (icon.width() > preferredEdge || icon.height() > preferredEdge) {
        // At least a pixel each way: a 1024 x 2 icon in 64 is 64 x 1, not a null image.
        const QSize fit = icon.size().scaled(preferredEdge, preferredEdge, Qt::KeepAspectRatio).expandedTo({ 1, 1 });
        icon = icon.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return icon;
}

} // namespace platform
