// Readable gtest output for platform records.
#pragma once

#include "platform/window_system.h"

#include <QSize>

#include <ostream>

// Stands outside the platform namespace because gtest finds PrintTo by argument-dependent lookup,
// and QSize lives in the global namespace.
inline void PrintTo(const QSize& size, std::ostream* out)
{
    *out << size.width() << 'x' << size.height();
}

namespace platform {

inline void PrintTo(const WindowRecord& record, std::ostream* out)
{
    *out << describe(record).toStdString();
}

inline void PrintTo(const PanelInfo& panel, std::ostream* out)
{
    *out << describe(panel).toStdString();
}

} // namespace platform
