/*
 * Finds a program's icon by its window class among the application entries, or else asks the
 * window system for the window's own. IconOf consults m_known, kept per window, before classIcon
 * consults m_classes, kept per class; the entries are loaded on the first class that has to be
 * looked up.
 */
#include "shell/model/tasks/program_icons.h"

#include <QFileInfo>
#include <QIcon>

QImage DesktopIconPicture(const QString& icon, int edge)
{
    if (icon.isEmpty())
        return {};
    QIcon found;
    // An absolute path goes before a theme name, and that before the pixmaps folder, where a .png
    // is preferred to an .svg or .xpm.
    if (QFileInfo(icon).isAbsolute()) {
        found = QIcon(icon);
    } else if (QIcon::hasThemeIcon(icon)) {
        found = QIcon::fromTheme(icon);
    } else if (!icon.contains(u'/')) {
        // Entries also name pictures of the old shared folder ("mini.xterm").
        for (const char* ending : { ".png", ".svg", ".xpm" })
            if (const QString file = QLatin1String("/usr/share/pixmaps/") + icon + QLatin1String(ending);
                QFileInfo(file).isFile()) {
                found = QIcon(file);
                break;
            }
    }
    return found.isNull() ? QImage()
                          : found.pixmap(edge).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

ProgramIcons::ProgramIcons(platform::WindowSystem& windows) : m_windows(windows) {}

void ProgramIcons::SetApplications(const platform::ApplicationsMenuOptions& options)
{
    m_options = options;
    m_entries.reset();
    // m_known stays, so a window that already has an icon keeps it under the new options.
    m_classes.clear();
}

QImage ProgramIcons::classIcon(const QString& className)
{
    if (className.isEmpty())
        return {};
    const QString key = className.toLower();
    const auto cached = m_classes.constFind(key);
    if (cached != m_classes.constEnd())
        return *cached;
    if (!m_entries) {
        if (!m_options)
            m_options = platform::ApplicationsMenuOptions::fromEnvironment();
        m_entries = platform::loadApplicationEntries(*m_options);
    }
    const QImage icon = DesktopIconPicture(platform::iconForWindowClass(className, *m_entries), IconEdge);
    // A null icon is stored too, so a class without one is searched once.
    m_classes.insert(key, icon);
    return icon;
}

QImage ProgramIcons::IconOf(platform::WindowId window, const QString& className, quint64 cubeSerial)
{
    const auto known = m_known.constFind(window);
    // A found icon is final, a missing one only for the cube that asked: cube 7 gets the stored
    // null again, while a rebuilt cube 12 starts a new search.
    if (known != m_known.constEnd() && (!known->icon.isNull() || known->cubeSerial == cubeSerial))
        return known->icon;
    QImage icon = classIcon(className);
    if (icon.isNull())
        icon = m_windows.windowIcon(window, IconEdge);
    m_known.insert(window, Known { icon, cubeSerial });
    return icon;
}

void ProgramIcons::KeepOnly(const QSet<platform::WindowId>& listed)
{
    for (auto it = m_known.begin(); it != m_known.end();)
        it = listed.contains(it.key()) ? std::next(it) : m_known.erase(it);
}
