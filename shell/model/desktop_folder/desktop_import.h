#pragma once
// Importing the user's desktop folder as desktop icons: every file or folder there that no icon
// opens yet becomes a small titled cube, laid out in rows on the floor.
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector3D>

#include "common/colors.h"
#include "shell/model/scene/free_places.h"

class DesktopScene;

// One item of the desktop folder as the import sees it.
struct DesktopItem {
    QString displayName; // the file name; a desktop entry file's Name
    QString path;        // an absolute path for file-system items
    bool operator==(const DesktopItem&) const = default;
};

struct PlacedIcon {
    DesktopItem item;
    QVector3D position;
};

// The user's desktop folder: XDG_DESKTOP_DIR from the environment, else what
// `xdg-user-dir DESKTOP` prints, else ~/Desktop, the first that is an existing folder; empty when
// none is (then there is nothing to import, which is no error).
QString FindDesktopFolder();
// The choice FindDesktopFolder makes from the environment's value and the program's answer (each
// empty when there was none).
QString ChooseDesktopFolder(const QString& environmentValue, const QString& xdgAnswer, const QString& homeFolder);

// The items of the folder, hidden ones left out: folders first, then files, each group by
// display name ignoring letter case. A ".desktop" file shows the Name of its [Desktop Entry] in
// the user's language.
// A folder that cannot be listed raises Error naming it. Names that are not UTF-8 keep their bytes
// (see common/byte_text.h).
QList<DesktopItem> ListDesktopItems(const QString& folder);

// Places the items in order, c from 0 and r from 1: x = c x 1.5 - width / 2, y = 0.2,
// z = floor z - height / 2 + panel depth + 0.2 + r. When c exceeds width / 1.5 (rounded, halves
// to even) r grows and c restarts at 0, the item keeping the place already computed. Items
// whose path is a target already (letter case counts) or is not absolute are left out; only
// placed items advance c.
QList<PlacedIcon> LayoutImportedIcons(const QList<DesktopItem>& items, QSet<QString> existingTargets,
                                      const ImportFloor& floor);

// Makes a cube icon of size 0.4, titled with the display name cut to N = 5 in the colour (the
// new-icon colour), for every item of the folder that no icon opens yet; then keeps the effects
// last in the drawing order; nothing for an empty desktopFolder. Icons made before an error stay. Returns the items that got no icon
// because their file name holds a line break (shown with spaces for them).
QStringList ImportDesktopFolder(DesktopScene& scene, const QString& desktopFolder, TColor colour);
