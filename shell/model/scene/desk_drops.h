#pragma once
// Drops onto the desk: what files and addresses dragged from another program become. A drop on
// the floor makes icons where it lands; a drop on a folder's icon offers the files to that folder,
// to be copied or moved there. The rules know no widget and no drag: the view's drop handler
// (shell/ui/desk_drop_target.h) hands them the dropped text/uri-list and the floor point, asks the
// user what the plan leaves open and carries the answers out through TransferIntoFolder.
//
// Names are bytes: a file URL's percent-encoded bytes that are not UTF-8 are kept as the text of
// common/byte_text.h, so the icon's target and the copied file name are the file's own bytes.
#include <QByteArrayView>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector3D>

// One dropped thing: a local file or folder (an absolute path) or a web address.
struct DroppedItem {
    enum class Kind { File, Folder, Link } kind = Kind::File;
    QString target; // the path (bytes kept) or the address as dropped
    QString title;  // the file's name, a launcher's Name, an address's host
    bool operator==(const DroppedItem&) const = default;
};

// A text/uri-list read: what can be dropped, and the lines that cannot, each with why.
struct DropReading {
    QList<DroppedItem> items;
    QStringList refused;
};

// Reads a text/uri-list (lines ending in CR LF or LF; "#" lines are comments). "file:" URLs on
// this host (no host, or "localhost") are local paths, percent-decoded to bytes; a path that does
// not exist or is no file or folder is refused. "http:" and "https:" URLs are links, titled by
// their host without "www.". Other schemes, other hosts' files and lines holding no URL are
// refused; an item given twice counts once.
DropReading ReadUriList(QByteArrayView data);

// The floor icons go on: its width (x), depth (z) and centre.
struct DropFloor {
    float width = 7.f;
    float depth = 8.8f;
    QVector3D centre { 0.f, 0.f, -4.3f };
};

// One icon a floor drop makes.
struct DropIcon {
    QString title;
    QString target;
    QVector3D position;
    bool operator==(const DropIcon&) const = default;
};

// Spacing of the icons of one drop, in a row to the right of the drop point.
inline constexpr float DropIconSpacing = 0.6f;
// How high above the floor a dropped icon's centre stands (it is 0.4 high).
inline constexpr float DropIconHeight = 0.2f;

// The icons a drop on the floor at point makes: one per item that no icon opens yet
// (existingTargets), the first at the point, each next one DropIconSpacing further right; each
// kept inside the floor.
QList<DropIcon> PlanFloorDrop(const QList<DroppedItem>& items, const QSet<QString>& existingTargets, QVector3D point,
                              const DropFloor& floor);

// Whether an icon's target is a folder (a drop on it is offered to the folder).
bool IsFolderTarget(const QString& target);

// One file or folder offered to a folder.
struct FolderTransfer {
    QString source;
    QString destination;      // the folder followed by the source's own name
    bool exists = false;      // something of that name is there already: never overwritten unasked
    bool replaceable = false; // both are plain files, so the one there may be replaced if the user says so
    bool operator==(const FolderTransfer&) const = default;
};

// What a drop on a folder's icon offers that folder, and what it cannot take, each with why:
// links (no file to copy), the folder itself or a folder holding it, a file already in it.
struct FolderOffer {
    QString folder;
    QList<FolderTransfer> transfers;
    QStringList refused;
};

FolderOffer PlanFolderDrop(const QList<DroppedItem>& items, const QString& folder);

// The first name "<base> (2)<suffix>", "<base> (3)<suffix>", ... that nothing in its folder has
// (the suffix is the last ".ext" of a file name, none for a folder or a name starting with ".").
QString NextFreeName(const QString& destination);

// Copies or moves source to destination, which must not exist unless replace is given (then only
// a plain file over a plain file: the new one is written under a temporary name and renamed over
// the old, so a failed copy leaves the old file). A folder is copied whole; a move within one file
// system is a rename, across file systems a copy, then the source removed. Never overwrites
// anything unasked, even what appeared since the plan. Returns the empty text when done, else
// what failed, naming the file.
enum class TransferMode { Copy, Move };
QString TransferIntoFolder(const QString& source, const QString& destination, TransferMode mode, bool replace = false);
