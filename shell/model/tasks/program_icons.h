#pragma once
// The icons of the programs whose windows have task cubes, shown where a cube's live picture goes
// while it has none. A window's icon is its desktop entry's (found by the window's class), else
// the one the window names itself (_NET_WM_ICON): the entry's comes first because openbox writes
// a placeholder icon of its own onto every window that names none, which would hide it. Each
// window is asked once; one without an icon is asked again only when its cube is made anew.
#include "platform/applications_menu.h"
#include "platform/window_system.h"

#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>

#include <optional>

// An icon named by a desktop entry's Icon= (an absolute file, a theme name, or a name of the old
// shared pixmaps folder), drawn edge pixels square; null when nothing by that name can be read.
QImage DesktopIconPicture(const QString& icon, int edge);

class ProgramIcons {
public:
    static constexpr int IconEdge = 64;

    // Over the window system's windowIcon; entries from the environment's data folders.
    explicit ProgramIcons(platform::WindowSystem& windows);

    // The desktop entries classes are looked up in (read once, on the first look-up), shown in the
    // menu or not.
    void SetApplications(const platform::ApplicationsMenuOptions& options);

    // The icon of a window of this class whose cube has this serial; null when it has none. A
    // window is asked once; one that had no icon is asked again for a cube of another serial.
    QImage IconOf(platform::WindowId window, const QString& className, quint64 cubeSerial);

    // Forgets the windows not in listed (they closed).
    void KeepOnly(const QSet<platform::WindowId>& listed);

    // How many windows' answers are kept (tests).
    int KnownWindows() const { return int(m_known.size()); }

private:
    struct Known {
        QImage icon;
        quint64 cubeSerial = 0;
    };
    QImage classIcon(const QString& className);

    platform::WindowSystem& m_windows;
    std::optional<platform::ApplicationsMenuOptions> m_options;
    std::optional<QList<platform::DesktopEntry>> m_entries;
    QHash<platform::WindowId, Known> m_known;
    QHash<QString, QImage> m_classes; // by class, lower case; null: no entry with an icon
};
