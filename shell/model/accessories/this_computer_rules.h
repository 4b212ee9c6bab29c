#pragma once
// The rules of the This Computer browser and of the main window's picture preview, free of
// widgets: which files are pictures, what picture a thumbnail tile shows, where tiles go, what a
// folder lists, and what "Create as 3D Icon" hands to the New Icon page.
#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// The list of picture extensions in the program folder (one a line, leading dot included).
inline constexpr const char* PictureExtensionsFile = "frmFiles.dll";
// The tile pictures of text files and of folders, in the program folder.
inline constexpr const char* TextTilePicture = "tsi.bmp";
inline constexpr const char* FolderTilePicture = "fsi.bmp";

// A tile is a square of this many pixels; tiles stand TileStep apart, TileMargin from the edges.
inline constexpr int TileSize = 105;
inline constexpr int TileStep = 115;
inline constexpr int TileMargin = 10;

// The extension of a file name: from its last "." to the end, dot included ("a.tar.gz" ->
// ".gz"). A name whose only dots lead it (".bashrc") or that has none has no extension ("").
QString FileExtension(const QString& fileName);

// The extensions of files shown as pictures. Compared without regard to letter case.
class PictureExtensions {
public:
    PictureExtensions() = default;
    explicit PictureExtensions(const QStringList& extensions);
    // Reads the list file; nothing when it is missing or not a regular file. Blank lines and
    // lines without a leading "." are passed over; surrounding blanks are dropped.
    static std::optional<PictureExtensions> Read(const QString& fileName);
    // True when the file's extension (FileExtension of its name part) is in the list.
    bool IsPicture(const QString& path) const;
    const QStringList& Extensions() const { return m_extensions; }

private:
    QStringList m_extensions; // lower case
};

// One entry of a listed folder, in list order.
// Names and paths keep the bytes of names that are no UTF-8 (common/byte_text.h): they open and
// are read by those bytes; ShownName gives what is put on screen.
struct FolderEntry {
    QString name; // the file name
    QString path; // full path
    bool folder = false;
    qint64 size = -1;   // bytes; -1 when it cannot be read
    bool exists = true; // false for a link that points nowhere
    QDateTime modified;
    bool operator==(const FolderEntry&) const = default;
};

// Compares names as people sort them: runs of digits by their number ("file9" before "file10"),
// letters without regard to case; names equal so are ordered by their characters. -1, 0 or 1.
int NaturalCompare(const QString& a, const QString& b);

// A folder's entries as the file list shows them, every name whatever its bytes: folders first,
// then files, each by name in natural order without regard to letter case; "." and ".." never;
// hidden entries only when asked. An unreadable or vanished folder gives the error text instead, naming the folder and
// the reason ("Cannot read the folder "<path>": <reason>").
struct FolderListing {
    QList<FolderEntry> entries;
    QString error; // empty when the folder was read
};
FolderListing ListFolder(const QString& folder, bool showHidden);

// A name as it is shown: each byte kept from a name that is no UTF-8 becomes U+FFFD.
QString ShownName(const QString& name);

// What picture a tile shows.
enum class TilePicture {
    None,       // no picture
    OwnPicture, // the file itself, scaled into the tile
    TextFile,   // "tsi.bmp"
    Folder,     // "fsi.bmp", stretched below the caption
    ShellIcon,  // the entry's small icon from the icon theme, centred
};
// The rule: a folder shows the folder picture (a folder named "x.jpg" is no picture); a file
// whose extension is in the list shows itself when it exists; ".txt", ".doc", ".rtf" (exact
// letter case) the text picture; a file of more than 10 bytes its icon; anything else none.
TilePicture ChooseTilePicture(const FolderEntry& entry, const PictureExtensions& pictures);

// How many columns of tiles fit across areaWidth, margins on both sides included (at least one).
int TileColumns(int areaWidth);
// The top left corner of tile k in the scroll box: TileColumns(areaWidth) columns, rows filled
// left to right, TileMargin + TileStep x column / row.
QPoint TilePosition(int index, int areaWidth);
// The size of the content the tiles of `count` need (for the scroll box's range).
QSize TilesExtent(int count, int areaWidth);

// The size a picture of `natural` size is shown at in a box: scaled down to fit it, proportions
// kept, when it is wider or taller than the box; otherwise as it is (it is centred then).
QSize FitPictureSize(QSize natural, QSize box);

// The icon title for a file on the "Files" page: its name without its last extension
// ("report.final.pdf" -> "report.final"); a name without extension stays whole (".bashrc",
// "README").
QString IconTitleWithoutExtension(const QString& fileName);

// What "Create as 3D Icon" puts on the New Icon page.
struct NewIconFields {
    QString title;  // for Edit3
    QString target; // for FilenameEdit3
    bool operator==(const NewIconFields&) const = default;
};
// Which page of the browser is in front.
enum class BrowserPage { Files, Thumbnails };
// The decision of "Create as 3D Icon": nothing (no value) unless the list has a selected entry
// or a thumbnail is selected. Otherwise fields to fill, or none when the page in front has no
// selection of its own (the fields keep what they hold). Files page: the first selected entry,
// its name without extension; Thumbnails page: the tile's file name with extension.
struct BrowserIconRequest {
    std::optional<NewIconFields> fields;
};
std::optional<BrowserIconRequest> DecideBrowserIcon(BrowserPage page, const std::optional<QString>& selectedListPath,
                                                    const std::optional<QString>& selectedThumbnailPath);

// The folders the browser starts from: the root of the file system and the user's folders
// (Home, Desktop, Documents, Downloads, Music, Pictures, Videos) that exist, each once.
struct BrowserPlace {
    QString caption;
    QString path;
};
QList<BrowserPlace> BrowserPlaces();

// The picture preview of the main window: what ImagePreview does with a path.
enum class PreviewStep { Nothing, Hide, Show };
// Nothing when the preview is off, the path is the one shown, or the list file is missing;
// Hide when the path is no picture; Show otherwise.
PreviewStep DecidePreview(bool previewOn, const QString& path, const QString& previewedFile,
                          const std::optional<PictureExtensions>& pictures);

// The status bar's count: "<n> Objects".
QString ObjectCountText(int count);
