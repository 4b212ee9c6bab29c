// The monitors of an X screen (RandR 1.5), watched: a monitor plugged in or out, a mode set or a
// monitor defined with `xrandr --setmonitor` is told once the server reports it.
#pragma once

#include "platform/window_system.h"

#include <QByteArray>
#include <QList>
#include <QSize>

#include <functional>
#include <memory>

namespace platform {

class X11MonitorWatch {
public:
    // Opens a connection of its own to display (empty: $DISPLAY) and asks for the screen's
    // RandR changes there. Without RandR 1.5 it lists no monitors and tells no change.
    explicit X11MonitorWatch(const QByteArray& display);
    ~X11MonitorWatch();
    X11MonitorWatch(const X11MonitorWatch&) = delete;
    X11MonitorWatch& operator=(const X11MonitorWatch&) = delete;

    // The active monitors as the server lists them now (empty without RandR 1.5).
    QList<MonitorInfo> monitors() const;

    // Told, on the thread that made this object, when the monitors or the root's size differ
    // from what they were at the last report (one call for a burst of server events).
    std::function<void()> changed;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
