/*
 * Turns window and panel records into one-line texts and gives WindowSystem its default bodies for
 * the optional abilities. Those defaults answer "none" or "not held" and drop the hooks they are
 * given, so a subclass overrides just what it supports.
 */
#include "platform/window_system.h"

namespace platform {

namespace {

// The switch has no default label, so a compiler can warn when a new WindowType lacks a name. A
// value outside the enum also ends at "unknown".
const char* typeName(WindowType type)
{
    switch (type) {
    case WindowType::Normal: return "normal";
    case WindowType::Dialog: return "dialog";
    case WindowType::Utility: return "utility";
    case WindowType::Toolbar: return "toolbar";
    case WindowType::Menu: return "menu";
    case WindowType::Splash: return "splash";
    case WindowType::Dock: return "dock";
    case WindowType::Desktop: return "desktop";
    case WindowType::Notification: return "notification";
    case WindowType::Unknown: break;
    }
    return "unknown";
}

QString hex(quint32 value)
{
    return QStringLiteral("0x") + QString::number(value, 16);
}

} // namespace

QString describe(const WindowRecord& r)
{
    // Flags are added in a fixed order, so equal records give equal texts; with none set the
    // brackets are empty.
    QStringList flags;
    if (r.visible)
        flags << QStringLiteral("visible");
    if (r.toolWindow)
        flags << QStringLiteral("tool");
    if (r.appWindow)
        flags << QStringLiteral("app");
    if (r.skipTaskbar)
        flags << QStringLiteral("skip-taskbar");
    if (r.minimised)
        flags << QStringLiteral("minimised");
    if (r.maximised)
        flags << QStringLiteral("maximised");
    return QStringLiteral("%1 \"%2\" class \"%3\" owner %4 pid %5 thread %6 %7 [%8]")
        .arg(hex(r.handle), r.caption, r.className, hex(r.owner))
        .arg(r.processId)
        .arg(r.threadId)
        .arg(QLatin1String(typeName(r.type)), flags.join(QLatin1Char(' ')));
}

QString describe(const PanelInfo& panel)
{
    const QRect& b = panel.bounds;
    // The last placeholder brings its own leading space: handle 42 gives "0x2a at 0,0 size 1920x32
    // hidden", or the same without the last word.
    return QStringLiteral("%1 at %2,%3 size %4x%5%6")
        .arg(hex(panel.handle))
        .arg(b.x())
        .arg(b.y())
        .arg(b.width())
        .arg(b.height())
        .arg(panel.hiddenByUs ? QStringLiteral(" hidden") : QString());
}

bool WindowSystem::watchWindowPicture(WindowId)
{
    return false;
}

// A null image tells the caller that there is no icon to draw.
QImage WindowSystem::windowIcon(WindowId, int)
{
    return {};
}

void WindowSystem::unwatchWindowPicture(WindowId) {}

QImage WindowSystem::takeWindowPicture(WindowId, QSize)
{
    return {};
}

bool WindowSystem::keyHeld(int)
{
    return false;
}

// The hook is not stored, so it is never called from here.
void WindowSystem::setWindowPictureChanged(std::function<void(WindowId)>) {}

QList<MonitorInfo> WindowSystem::monitors()
{
    return {};
}

void WindowSystem::setMonitorsChanged(std::function<void()>) {}

void WindowSystem::setOpenFailed(std::function<void(const QString&, const QString&)>) {}

} // namespace platform
