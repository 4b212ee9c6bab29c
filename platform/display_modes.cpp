/*
 * Keeps the fake display's current size and the size to return to, counting each successful
 * switch.
 */
#include "platform/display_modes.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

void FakeDisplayModes::setMode(QSize size, int)
{
    const bool known = std::any_of(m_modes.begin(), m_modes.end(),
                                   [&](const DisplayMode& m) { return m.size == size; });
    if (!known)
        throw std::runtime_error(QStringLiteral("FakeDisplayModes::setMode(): the display has no mode of %1x%2")
                                     .arg(size.width())
                                     .arg(size.height())
                                     .toStdString());
    // Only the first switch stores the original: 1280x1024 to 1024x768 to 800x600 still goes back
    // to 1280x1024.
    if (!m_original)
        m_original = m_current;
    m_current = size;
    ++m_switches;
}

void FakeDisplayModes::restoreOriginal()
{
    if (!m_original)
        return;
    m_current = *m_original;
    m_original.reset();
    ++m_switches;
}

} // namespace platform
