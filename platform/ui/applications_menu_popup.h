// The applications menu as a popup: one submenu per main category, one entry per program, each
// with its icon from the icon theme. Choosing an entry starts its program through the window
// system.
#pragma once

#include "platform/applications_menu.h"

#include <QMenu>

namespace platform {

class WindowSystem;

class ApplicationsMenuPopup : public QMenu {
    Q_OBJECT
public:
    // Builds the menu of groups; choosing an entry calls launchEntry(entry, system). system must
    // outlive the menu.
    ApplicationsMenuPopup(const QList<ApplicationsGroup>& groups, WindowSystem& system, QWidget* parent = nullptr);

    // Shows the menu of this desktop's programs at a screen point; it deletes itself when closed.
    static ApplicationsMenuPopup* popUpAt(const QPoint& screenPoint, WindowSystem& system, QWidget* parent = nullptr);

signals:
    // An entry was chosen; started tells whether its program could be started.
    void entryLaunched(const platform::DesktopEntry& entry, bool started);
};

// The icon of a desktop entry: an absolute file as it is, else the icon theme's icon of that name.
QIcon iconOf(const DesktopEntry& entry);

} // namespace platform
