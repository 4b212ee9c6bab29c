/*
 * Fills a menu with the programs that can open a target and starts the chosen one with that target
 * as its argument. The target's MIME type is found first, and the applications for that type
 * become the actions.
 */
#include "platform/ui/open_with_menu.h"

#include "platform/ui/applications_menu_popup.h"
#include "platform/window_system.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace platform {

void fillOpenWithMenu(QMenu& menu, const QString& target, const ApplicationsMenuOptions& options, WindowSystem& system,
                      std::function<void(const DesktopEntry&, bool)> started)
{
    menu.clear();
    // A named pipe is typed by its name alone: reading its content would wait for a writer.
    const QMimeDatabase types;
    const QFileInfo file(target);
    // Whatever is neither a file nor a folder, a missing path included, is typed by its extension.
    // isFile() and isDir() follow symbolic links.
    const QMimeType type = file.isFile() || file.isDir() ? types.mimeTypeForFile(file)
                                                         : types.mimeTypeForFile(target, QMimeDatabase::MatchExtension);
    const QList<DesktopEntry> entries = applicationsFor(type.name(), options);
    if (entries.isEmpty()) {
        menu.addAction(QStringLiteral("No application opens %1").arg(type.comment()))->setEnabled(false);
        return;
    }
    for (const DesktopEntry& entry : entries) {
        QString text = entry.name;
        text.replace(QLatin1Char('&'), QLatin1String("&&")); // program text, no accelerator
        QAction* action = menu.addAction(iconOf(entry), text);
        action->setToolTip(entry.comment);
        // The captures are copies, except for system, as the action outlives this call.
        QObject::connect(action, &QAction::triggered, &menu, [entry, target, &system, started] {
            const bool ok = launchEntry(entry, system, { target });
            // The callback is optional, and calling an empty std::function would throw.
            if (started)
                started(entry, ok);
        });
    }
}

} // namespace platform
