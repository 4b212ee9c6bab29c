// The This Computer browser's rules and the picture preview's decision.
#include "shell/model/accessories/this_computer_rules.h"

#include "common/atomic_file.h"
#include "common/byte_text.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

// Holds the decisions behind a folder browser: what it lists, how entries are sorted, which
// picture a tile gets and where it sits. ListFolder turns a directory into FolderEntry values
// ordered by NaturalCompare, and ChooseTilePicture works from such an entry and the loaded
// extension list. FileExtension underlies the picture test, the tile choice and the icon titles,
// so a change to it shifts them all. No function keeps state between calls.
QString FileExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    // Only dots before it: a hidden file's name, not an extension.
    for (qsizetype i = 0; i < dot; ++i)
        if (fileName[i] != u'.')
            return fileName.mid(dot);
    return {};
}

PictureExtensions::PictureExtensions(const QStringList& extensions)
{
    for (const QString& line : extensions) {
        const QString extension = line.trimmed().toLower();
        // A lone "." is refused by the size test, so a name ending in a dot, whose extension is
        // ".", never counts as a picture. Lowering the case first also merges ".JPG" and ".jpg"
        // into one entry.
        if (extension.size() > 1 && extension.startsWith(u'.') && !m_extensions.contains(extension))
            m_extensions << extension;
    }
}

std::optional<PictureExtensions> PictureExtensions::Read(const QString& fileName)
{
    const std::optional<QStringList> lines = ReadTextLines(fileName);
    // A list that cannot be read stays distinct from an empty one: DecidePreview does nothing
    // without a list, but hides the preview when the list is there and has no match.
    if (!lines)
        return std::nullopt;
    return PictureExtensions(*lines);
}

bool PictureExtensions::IsPicture(const QString& path) const
{
    // The folder part is cut off first, so a dot in a folder's name cannot pass for an extension.
    // Lowering the case matches the stored form.
    const QString extension = FileExtension(QFileInfo(path).fileName()).toLower();
    return !extension.isEmpty() && m_extensions.contains(extension);
}

int NaturalCompare(const QString& a, const QString& b)
{
    // The locale's collator has no numeric mode in the "C" locale; this order is the same
    // everywhere.
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            // Leading zeros aside, the longer run of digits is the larger number.
            qsizetype si = i, sj = j;
            // Stops one short of the end, so "000" keeps its last zero and compares as 0, not as
            // an empty run.
            while (si + 1 < ei && a[si] == u'0')
                ++si;
            while (sj + 1 < ej && b[sj] == u'0')
                ++sj;
            // Comparing lengths instead of converting to integers means no run of digits can
            // overflow. For "file007" and "file10" the stripped runs are 1 and 2 digits long, so
            // the first sorts earlier.
            if (ei - si != ej - sj)
                return ei - si < ej - sj ? -1 : 1;
            if (const int c = QStringView(a).sliced(si, ei - si).compare(QStringView(b).sliced(sj, ej - sj)); c != 0)
                return c < 0 ? -1 : 1;
            // The runs may differ in length, so each index jumps to its own end: "a007b" and "a7b"
            // both go on at "b".
            i = ei;
            j = ej;
            continue;
        }
        const QChar x = a[i].toCaseFolded(), y = b[j].toCaseFolded();
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    // One name ran out while all before it matched; the shorter goes first, "file" before "file2".
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // Equal but for letter case or leading zeros: a fixed order all the same.
    const int c = a.compare(b);
    // Zero comes back only for identical strings, so "a01" and "a1" still have a fixed order.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

FolderListing ListFolder(const QString& folder, bool showHidden)
{
    FolderListing listing;
    // Read by the bytes of the names: QDir passes over names that are no UTF-8, so a folder of
    // Latin-1 names would look empty.
    const QByteArray folderBytes = FileNameBytes(folder);
    struct stat facts {};
    if (::stat(folderBytes.constData(), &facts) != 0) {
        listing.error = errno == ENOENT || errno == ENOTDIR
                            ? QStringLiteral("Cannot read the folder \"%1\": it does not exist.").arg(ShownName(folder))
                            : QStringLiteral("Cannot read the folder \"%1\": %2.")
                                  .arg(ShownName(folder), QString::fromLocal8Bit(std::strerror(errno)));
        return listing;
    }
    // Tested apart from opendir so that a plain file gets its own wording instead of a system
    // error text.
    if (!S_ISDIR(facts.st_mode)) {
        listing.error = QStringLiteral("Cannot read the folder \"%1\": it is not a folder.").arg(ShownName(folder));
        return listing;
    }
    DIR* dir = ::opendir(folderBytes.constData());
    if (!dir) {
        listing.error = QStringLiteral("Cannot read the folder \"%1\": %2.")
                            .arg(ShownName(folder), QString::fromLocal8Bit(std::strerror(errno)));
        return listing;
    }
    // Lets fstatat look names up by their raw bytes relative to the open folder. The descriptor
    // belongs to dir and goes with closedir, so it must not be closed separately.
    const int dirFd = ::dirfd(dir);
    // Keeps the root from giving paths such as "//etc".
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    while (const dirent* item = ::readdir(dir)) {
        const char* name = item->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        if (name[0] == '.' && !showHidden)
            continue;
        FolderEntry entry;
        entry.name = TextFromBytes(name);
        entry.path = prefix + entry.name;
        // A link counts as what it points to; a dangling one is listed as a missing file.
        struct stat target {};
        if (::fstatat(dirFd, name, &target, 0) == 0) {
            entry.folder = S_ISDIR(target.st_mode);
            entry.size = target.st_size;
            entry.modified = QDateTime::fromSecsSinceEpoch(target.st_mtim.tv_sec);
        } else {
            // Any failed lookup ends here, also an entry deleted since readdir returned it. The
            // entry keeps folder false, so it sorts among the files.
            entry.exists = false;
            entry.size = -1;
            // Takes the link's own time; if this fails too, modified stays an invalid date.
            if (::fstatat(dirFd, name, &target, AT_SYMLINK_NOFOLLOW) == 0)
                entry.modified = QDateTime::fromSecsSinceEpoch(target.st_mtim.tv_sec);
        }
        listing.entries << entry;
    }
    ::closedir(dir);
    std::stable_sort(listing.entries.begin(), listing.entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        if (a.folder != b.folder)
            return a.folder;
        return NaturalCompare(a.name, b.name) < 0;
    });
    return listing;
}

QString ShownName(const QString& name)
{
    // Works on a copy of equal length, so the second pass can find the valid pairs in the
    // untouched name and restore them at the same indexes.
    QString shown = name;
    for (QChar& c : shown)
        if (c.isSurrogate())
            c = QChar::ReplacementCharacter;
    // A valid pair (a character past U+FFFF) is no kept byte: put it back.
    for (qsizetype i = 0; i + 1 < name.size(); ++i)
        if (name[i].isHighSurrogate() && name[i + 1].isLowSurrogate()) {
            shown[i] = name[i];
            shown[i + 1] = name[i + 1];
            ++i;
        }
    return shown;
}

int TileColumns(int areaWidth)
{
    // Room for the first tile and both margins, then one more column per step.
    const int room = areaWidth - 2 * TileMargin - TileSize;
    // A width of 355 leaves room 230 and gives 3 columns; 354 gives 2. The negative case needs its
    // own answer: a width of 10 leaves -115, which would come out as 0 columns, and TilePosition
    // divides by this result.
    return room < 0 ? 1 : room / TileStep + 1;
}

TilePicture ChooseTilePicture(const FolderEntry& entry, const PictureExtensions& pictures)
{
    if (entry.folder)
        return TilePicture::Folder;
    // A missing picture file ends here with no picture and never reaches the icon rule.
    if (pictures.IsPicture(entry.name))
        return entry.exists ? TilePicture::OwnPicture : TilePicture::None;
    const QString extension = FileExtension(entry.name);
    if (extension == QLatin1String(".txt") || extension == QLatin1String(".doc") || extension == QLatin1String(".rtf"))
        return TilePicture::TextFile;
    // A missing entry has size -1, so it gets no icon either.
    return entry.size > 10 ? TilePicture::ShellIcon : TilePicture::None;
}

QPoint TilePosition(int index, int areaWidth)
{
    const int columns = TileColumns(areaWidth);
    // In a width of 355, with 3 columns, index 4 is column 1 of row 1, at (125, 125).
    return { TileMargin + TileStep * (index % columns), TileMargin + TileStep * (index / columns) };
}

QSize TilesExtent(int count, int areaWidth)
{
    if (count <= 0)
        return { 0, 0 };
    const int columns = TileColumns(areaWidth);
    // Rounds up so that a part-filled row counts: 4 tiles in 3 columns make 2 rows.
    const int rows = (count + columns - 1) / columns;
    const int used = std::min(count, columns);
    // The last tile adds its own size, not a whole step. Those 4 tiles in a width of 355 need 355
    // by 240.
    return { TileMargin + TileStep * (used - 1) + TileSize + TileMargin,
             TileMargin + TileStep * (rows - 1) + TileSize + TileMargin };
}

QSize FitPictureSize(QSize natural, QSize box)
{
    if (natural.isEmpty() || box.isEmpty() || (natural.width() <= box.width() && natural.height() <= box.height()))
        return natural;
    // Scaling can round a thin side down to nothing: 1000 by 1 in a box of 100 by 100 gives 100 by
    // 0, which is raised to 100 by 1.
    return natural.scaled(box, Qt::KeepAspectRatio).expandedTo({ 1, 1 });
}

QString IconTitleWithoutExtension(const QString& fileName)
{
    const QString extension = FileExtension(fileName);
    return fileName.left(fileName.size() - extension.size());
}

std::optional<BrowserIconRequest> DecideBrowserIcon(BrowserPage page, const std::optional<QString>& selectedListPath,
                                                    const std::optional<QString>& selectedThumbnailPath)
{
    // No value means there is nothing to do at all; a request without fields means a selection
    // exists, but not on the page in front.
    if (!selectedListPath && !selectedThumbnailPath)
        return std::nullopt;
    BrowserIconRequest request;
    if (page == BrowserPage::Files && selectedListPath) {
        const QString name = QFileInfo(*selectedListPath).fileName();
        // A path such as "/" has no file name part, so the whole path serves as the title.
        request.fields = NewIconFields { IconTitleWithoutExtension(name.isEmpty() ? *selectedListPath : name),
                                         *selectedListPath };
    } else if (page == BrowserPage::Thumbnails && selectedThumbnailPath) {
        const QString name = QFileInfo(*selectedThumbnailPath).fileName();
        request.fields = NewIconFields { name.isEmpty() ? *selectedThumbnailPath : name, *selectedThumbnailPath };
    }
    return request;
}

QList<BrowserPlace> BrowserPlaces()
{
    QList<BrowserPlace> places { { QStringLiteral("/"), QStringLiteral("/") } };
    // Home comes first so that it keeps its caption when later locations resolve to the same
    // folder.
    const std::pair<const char*, QStandardPaths::StandardLocation> folders[] = {
        { "Home", QStandardPaths::HomeLocation },           { "Desktop", QStandardPaths::DesktopLocation },
        { "Documents", QStandardPaths::DocumentsLocation }, { "Downloads", QStandardPaths::DownloadLocation },
        { "Music", QStandardPaths::MusicLocation },         { "Pictures", QStandardPaths::PicturesLocation },
        { "Videos", QStandardPaths::MoviesLocation },
    };
    for (const auto& [caption, location] : folders) {
        // Cleaning drops trailing slashes, which the comparison of paths below relies on to spot
        // duplicates.
        const QString path = QDir::cleanPath(QStandardPaths::writableLocation(location));
        if (path.isEmpty() || !QFileInfo(path).isDir())
            continue;
        // Without a user-dirs file every folder is the home folder; list it once.
        if (std::any_of(places.begin(), places.end(), [&](const BrowserPlace& p) { return p.path == path; }))
            continue;
        places << BrowserPlace { QLatin1String(caption), path };
    }
    return places;
}

PreviewStep DecidePreview(bool previewOn, const QString& path, const QString& previewedFile,
                          const std::optional<PictureExtensions>& pictures)
{
    if (!previewOn || path == previewedFile || !pictures)
        return PreviewStep::Nothing;
    // Judges by extension alone, so a path with a listed extension gives Show even if its file is
    // gone.
    return pictures->IsPicture(path) ? PreviewStep::Show : PreviewStep::Hide;
}

QString ObjectCountText(int count)
{
    return QString::number(count) + QLatin1String(" Objects");
}
