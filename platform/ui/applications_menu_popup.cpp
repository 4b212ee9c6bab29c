/*
 * Builds a popup menu with a submenu for each group of desktop entries and launches the entry the
 * user picks. popUpAt() loads the groups from the environment, hands them to the constructor and
 * shows the result, and each action reports its launch through entryLaunched.
 */
#include "platform/ui/applications_menu_popup.h"

#include "platform/window_system.h"

#include <QDir>
#include <QIcon>

namespace platform {

QIcon iconOf(const DesktopEntry& entry)
{
    // An empty name gives a null icon, so the action shows its text alone.
    if (entry.icon.isEmpty())
        return {};
    if (QDir::isAbsolutePath(entry.icon))
        return QIcon(entry.icon);
    return QIcon::fromTheme(entry.icon);
}

ApplicationsMenuPopup::ApplicationsMenuPopup(const QList<ApplicationsGroup>& groups, WindowSystem& system,
                                             QWidget* parent)
    : QMenu(parent)
{
    for (const ApplicationsGroup& group : groups) {
        QMenu* submenu = addMenu(group.title);
        for (const DesktopEntry& entry : group.entries) {
            // Entry names are program text: '&' must not turn into a keyboard accelerator.
            QString text = entry.name;
            text.replace(QLatin1Char('&'), QLatin1String("&&"));
            QAction* action = submenu->addAction(iconOf(entry), text);
            action->setToolTip(entry.comment);
            // The entry is captured by value, because the caller's groups may be gone when the
            // user clicks. The window system is captured by reference.
            connect(action, &QAction::triggered, this, [this, entry, &system] {
                const bool started = launchEntry(entry, system);
                emit entryLaunched(entry, started);
            });
        }
    }
}

ApplicationsMenuPopup* ApplicationsMenuPopup::popUpAt(const QPoint& screenPoint, WindowSystem& system, QWidget* parent)
{
    auto* menu = new ApplicationsMenuPopup(loadApplicationsMenu(ApplicationsMenuOptions::fromEnvironment()), system,
                                           parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // popup() returns at once, so the pointer returned below is good only until the menu closes
    // and is deleted.
    menu->popup(screenPoint);
    return menu;
}

} // namespace platform
