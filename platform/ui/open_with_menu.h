// "Open With": the applications that open a file, its type's default first, each starting its
// program with the file.
#pragma once

#include "platform/applications_menu.h"

#include <QMenu>

#include <functional>

namespace platform {

class WindowSystem;

// Fills menu (emptied first) with the applications that open target's type (applicationsFor,
// the type read from the file's content and name), each with its theme icon; choosing one
// starts it with target through system. A target of no known application gets one disabled
// line saying so. started is told each choice's entry and whether its program started.
void fillOpenWithMenu(QMenu& menu, const QString& target, const ApplicationsMenuOptions& options, WindowSystem& system,
                      std::function<void(const DesktopEntry& entry, bool started)> started = {});

} // namespace platform
