// Readable gtest output for platform records.
#pragma once

#include "platform/window_system.h"

#include <ostream>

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
