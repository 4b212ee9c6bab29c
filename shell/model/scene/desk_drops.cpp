/*
 * Turns a dropped list of addresses into desk icons or into copies and moves inside a folder.
 * ReadUriList parses the bytes into items. PlanFloorDrop then gives those items positions, while
 * PlanFolderDrop pairs them with destination paths; both only plan and change nothing on disk.
 * TransferIntoFolder carries out one planned pair and checks the disk again, because it may have
 * changed since the plan. Functions share no state: refusals and failures travel back as text, and
 * an empty text from a transfer means success.
 */
#include "shell/model/scene/desk_drops.h"

#include "common/atomic_file.h"
#include "common/byte_text.h"
#include "platform/applications_menu.h"
#include "shell/model/scene/titles.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads errno, so it has to be called before any later system call can overwrite the reason of the
// failure being reported.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The name as the user reads it in a message: one line, kept bytes shown as replacement signs.
QString shown(const QString& name)
{
    return OneLine(name);
}

// Converts the text back to the file's own bytes, so names that are not UTF-8 still reach the
// right file. With follow a link is judged by what it points to, without it as the link itself. On
// false, errno holds the reason.
bool statOf(const QString& path, struct stat& facts, bool follow = true)
{
    const QByteArray bytes = FileNameBytes(path);
    return (follow ? ::stat(bytes.constData(), &facts) : ::lstat(bytes.constData(), &facts)) == 0;
}

// A link whose target is gone still occupies its name, so it counts as existing here.
bool existsUnfollowed(const QString& path)
{
    struct stat facts {};
    return statOf(path, facts, false);
}

// A path ending in a slash would give an empty name; callers pass cleaned paths.
QString lastSegment(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

// A slash at position 0 is the root itself and has to be kept: "/a" gives "/", while "/a/b" gives
// "/a".
QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// The root already ends in a slash, so "/" and "a" give "/a" and not "//a".
QString joined(const QString& folder, const QString& name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// The local path of a "file:" URL's bytes, or nothing when it names another host.
std::optional<QByteArray> localPathOf(const QByteArray& url)
{
    QByteArray rest = url.mid(5); // after "file:"
    if (rest.startsWith("//")) {
        // The search starts behind the two slashes. For "//localhost/tmp/a" it finds position 11,
        // the host is the 9 bytes from 2 on, and "/tmp/a" remains. For "///tmp/a" it finds
        // position 2 and the host is empty, which means this computer.
        const qsizetype slash = rest.indexOf('/', 2);
        const QByteArray host = slash < 0 ? rest.mid(2) : rest.mid(2, slash - 2);
        if (!host.isEmpty() && host.toLower() != "localhost")
            return std::nullopt;
        // A host with no path leaves nothing, which the caller refuses as an address without a
        // file name.
        rest = slash < 0 ? QByteArray() : rest.mid(slash);
    }
    // A query or fragment is no part of a file's name ("#" and "?" in names are percent-encoded).
    const qsizetype end = std::min(rest.indexOf('?') < 0 ? rest.size() : rest.indexOf('?'),
                                   rest.indexOf('#') < 0 ? rest.size() : rest.indexOf('#'));
    // The cut comes before the decoding, so an encoded mark stays in the name: "/a%23b#top" is cut
    // to "/a%23b" and becomes "/a#b".
    return QByteArray::fromPercentEncoding(rest.left(end));
}

QString linkTitle(const QUrl& url)
{
    QString host = url.host();
    // QUrl gives the host in lower case, so one spelling of the prefix is enough.
    if (host.startsWith(QLatin1String("www.")))
        host = host.mid(4);
    return host;
}

} // namespace

DropReading ReadUriList(QByteArrayView data)
{
    DropReading reading;
    QSet<QString> seen;
    const platform::ApplicationsMenuOptions names = platform::ApplicationsMenuOptions::fromEnvironment();
    for (const QByteArray& line : data.toByteArray().split('\n')) {
        const QByteArray uri = line.trimmed(); // also the CR of CR LF
        if (uri.isEmpty() || uri.startsWith('#'))
            continue;
        const QString asText = shown(TextFromBytes(uri));
        // Without a colon indexOf gives -1, which is raised to 0; the scheme is then empty and the
        // line ends in the last branch as refused.
        const QByteArray scheme = uri.left(std::max<qsizetype>(0, uri.indexOf(':'))).toLower();
        DroppedItem item;
        if (scheme == "file") {
            const std::optional<QByteArray> bytes = localPathOf(uri);
            if (!bytes) {
                reading.refused << QStringLiteral("%1: a file of another computer").arg(asText);
                continue;
            }
            // Cleaning makes different spellings of one path equal, "/tmp/a/" and "/tmp/b/../a"
            // both giving "/tmp/a", so the duplicate check below can compare plain text.
            QString path = QDir::cleanPath(TextFromBytes(*bytes));
            // Catches an empty path as well as a relative one such as "file:notes.txt", which has
            // no folder to be resolved against.
            if (!QDir::isAbsolutePath(path)) {
                reading.refused << QStringLiteral("%1: no file name in the address").arg(asText);
                continue;
            }
            struct stat facts {};
            // Links are followed: a link to a folder becomes a folder item, and one whose target
            // is gone is refused with the system's reason.
            if (!statOf(path, facts)) {
                reading.refused << QStringLiteral("%1: %2").arg(shown(path), systemError());
                continue;
            }
            if (!S_ISDIR(facts.st_mode) && !S_ISREG(facts.st_mode)) {
                reading.refused << QStringLiteral("%1: neither a file nor a folder").arg(shown(path));
                continue;
            }
            item.kind = S_ISDIR(facts.st_mode) ? DroppedItem::Kind::Folder : DroppedItem::Kind::File;
            item.target = path;
            // The root has no last segment, so its title is the path itself.
            item.title = path == QLatin1String("/") ? path : lastSegment(path);
            // A launcher is shown under the name in its entry; when none can be read, the file
            // name set above stays.
            if (item.kind == DroppedItem::Kind::File && path.endsWith(QLatin1String(".desktop")))
                if (const QString entryName = platform::readDesktopEntryName(path, names); !entryName.isEmpty())
                    item.title = entryName;
        } else if (scheme == "http" || scheme == "https") {
            const QUrl url(QString::fromUtf8(uri), QUrl::StrictMode);
            if (!url.isValid() || url.host().isEmpty()) {
                reading.refused << QStringLiteral("%1: not a valid web address").arg(asText);
                continue;
            }
            item.kind = DroppedItem::Kind::Link;
            // The address is kept as it was dropped, not as QUrl would write it, so two spellings
            // of one address count as two items.
            item.target = TextFromBytes(uri);
            item.title = linkTitle(url);
        } else {
            reading.refused << QStringLiteral("%1: only files, folders and web addresses can be dropped").arg(asText);
            continue;
        }
        if (seen.contains(item.target))
            continue;
        seen.insert(item.target);
        reading.items << item;
    }
    return reading;
}

QList<DropIcon> PlanFloorDrop(const QList<DroppedItem>& items, const QSet<QString>& existingTargets, QVector3D point,
                              const DropFloor& floor)
{
    QList<DropIcon> icons;
    // Starts with the targets already on the desk and grows with each icon planned, so an item
    // repeated within the drop is skipped too.
    QSet<QString> targets = existingTargets;
    for (const DroppedItem& item : items) {
        if (targets.contains(item.target))
            continue;
        targets.insert(item.target);
        // Counts icons made, not items seen, so skipped items leave no gap: from x = 1 the icons
        // stand at 1, 1.6 and 2.2.
        const float x = point.x() + DropIconSpacing * float(icons.size());
        // With the default floor x stays within -3.5 to 3.5 and z within -8.7 to 0.1, so an icon
        // due at x = 3.6 is held at 3.5. The height comes from the floor and not from the drop
        // point. Width and depth must not be negative, since std::clamp needs its lower bound
        // first.
        const QVector3D position(
            std::clamp(x, floor.centre.x() - floor.width / 2, floor.centre.x() + floor.width / 2),
            floor.centre.y() + DropIconHeight,
            std::clamp(point.z(), floor.centre.z() - floor.depth / 2, floor.centre.z() + floor.depth / 2));
        icons << DropIcon { item.title, item.target, position };
    }
    return icons;
}

bool IsFolderTarget(const QString& target)
{
    struct stat facts {};
    return !target.isEmpty() && statOf(target, facts) && S_ISDIR(facts.st_mode);
}

FolderOffer PlanFolderDrop(const QList<DroppedItem>& items, const QString& folder)
{
    FolderOffer offer;
    offer.folder = QDir::cleanPath(folder);
    QSet<QString> seen;
    for (const DroppedItem& item : items) {
        if (item.kind == DroppedItem::Kind::Link) {
            offer.refused
                << QStringLiteral("%1: a web address is no file to put into a folder").arg(shown(item.target));
            continue;
        }
        const QString source = QDir::cleanPath(item.target);
        // The added slash limits the match to whole names: "/a" holds "/a/b" but not "/ab". The
        // root gets no second slash, as "//" would match nothing, and so it is refused for every
        // folder.
        if (offer.folder == source || offer.folder.startsWith(source == QLatin1String("/") ? source : source + u'/')) {
            offer.refused << QStringLiteral("%1: a folder cannot be put into itself").arg(shown(source));
            continue;
        }
        if (folderOf(source) == offer.folder) {
            offer.refused << QStringLiteral("%1: already in that folder").arg(shown(source));
            continue;
        }
        if (seen.contains(source))
            continue;
        seen.insert(source);
        FolderTransfer transfer;
        transfer.source = source;
        transfer.destination = joined(offer.folder, lastSegment(source));
        struct stat there {};
        // The destination is looked at without following links, so even a dangling link counts as
        // there, and a link is never offered for replacement.
        transfer.exists = statOf(transfer.destination, there, false);
        transfer.replaceable = transfer.exists && S_ISREG(there.st_mode) && item.kind == DroppedItem::Kind::File;
        offer.transfers << transfer;
    }
    return offer;
}

QString NextFreeName(const QString& destination)
{
    const QString folder = folderOf(destination);
    const QString name = lastSegment(destination);
    struct stat facts {};
    const bool isFolder = statOf(destination, facts) && S_ISDIR(facts.st_mode);
    const qsizetype dot = isFolder ? -1 : name.lastIndexOf(u'.');
    // Only a dot after the first character splits the name: "notes.txt" gives "notes (2).txt",
    // "a.tar.gz" gives "a.tar (2).gz" and ".profile" gives ".profile (2)".
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    // The name is found free but not reserved; if something takes it before the transfer,
    // TransferIntoFolder refuses.
    for (int n = 2;; ++n) {
        const QString candidate = joined(folder, QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix));
        if (!existsUnfollowed(candidate))
            return candidate;
    }
}

namespace {

// Removes what a failed copy made (it made all of it itself: nothing there was overwritten).
void removeTree(const QByteArray& path)
{
    // Also removes the source once a move had to be done by copying. Because links are not
    // followed, a link to a folder is unlinked and the folder behind it keeps its contents.
    struct stat facts {};
    if (::lstat(path.constData(), &facts) != 0)
        return;
    if (S_ISDIR(facts.st_mode)) {
        // The contents go first, since rmdir only removes an empty folder.
        if (DIR* listing = ::opendir(path.constData())) {
            while (const dirent* entry = ::readdir(listing))
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    removeTree(path + '/' + entry->d_name);
            ::closedir(listing);
        }
        ::rmdir(path.constData());
    } else {
        ::unlink(path.constData());
    }
}

// Copies a plain file's bytes into a new file (O_EXCL: never one that is there). The file is
// opened by its bytes and read and written through QFile on the descriptors.
QString copyFile(const QByteArray& from, const QByteArray& to, mode_t mode)
{
    const auto name = [](const QByteArray& bytes) { return shown(TextFromBytes(bytes)); };
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return QStringLiteral("Cannot read \"%1\": %2").arg(name(from), systemError());
    QFile source;
    // From here the QFile owns the descriptor and closes it on every return, including the one
    // where the target cannot be created.
    source.open(in, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777);
    if (out < 0)
        return QStringLiteral("Cannot create \"%1\": %2").arg(name(to), systemError());
    QString failure;
    {
        QFile target;
        target.open(out, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
        QByteArray chunk;
        // Reads up to 1 MiB at a time. An empty chunk means either the end of the file or a read
        // error, so the source's error is checked after the loop.
        while (failure.isEmpty() && !(chunk = source.read(1 << 20)).isEmpty())
            if (target.write(chunk) != chunk.size())
                failure = QStringLiteral("Cannot write \"%1\": %2").arg(name(to), target.errorString());
        if (failure.isEmpty() && source.error() != QFileDevice::NoError)
            failure = QStringLiteral("Cannot read \"%1\": %2").arg(name(from), source.errorString());
        // Flushing here brings buffered write errors to light while they can still be reported;
        // the destructor that closes the file returns nothing.
        if (failure.isEmpty() && !target.flush())
            failure = QStringLiteral("Cannot write \"%1\": %2").arg(name(to), target.errorString());
    }
    // Only a file created by this call can be removed here, as an existing one already made the
    // exclusive open fail.
    if (!failure.isEmpty())
        ::unlink(to.constData());
    return failure;
}

QString copyTree(const QByteArray& from, const QByteArray& to)
{
    const auto name = [](const QByteArray& bytes) { return shown(TextFromBytes(bytes)); };
    struct stat facts {};
    // Examines the entry itself, so a link inside a tree is copied as a link. This also keeps a
    // link to a parent folder from leading the recursion round in circles.
    if (::lstat(from.constData(), &facts) != 0)
        return QStringLiteral("Cannot copy \"%1\": %2").arg(name(from), systemError());
    if (S_ISREG(facts.st_mode))
        return copyFile(from, to, facts.st_mode);
    if (S_ISLNK(facts.st_mode)) {
        QByteArray link(4096, '\0');
        const ssize_t length = ::readlink(from.constData(), link.data(), size_t(link.size()));
        // readlink writes no terminating zero, so the text is cut to the returned length. A
        // relative link keeps its text and is resolved from its new place.
        if (length < 0 || ::symlink(link.left(length).constData(), to.constData()) != 0)
            return QStringLiteral("Cannot copy the link \"%1\": %2").arg(name(from), systemError());
        return {};
    }
    if (!S_ISDIR(facts.st_mode))
        return QStringLiteral("Cannot copy \"%1\": neither a file nor a folder").arg(name(from));
    // The owner's rights are added so that the copy can be filled: a source folder of mode 0555
    // asks for 0755. mkdir fails on a name that exists, so a folder is never merged into another.
    if (::mkdir(to.constData(), (facts.st_mode & 07777) | S_IRWXU) != 0)
        return QStringLiteral("Cannot create the folder \"%1\": %2").arg(name(to), systemError());
    DIR* listing = ::opendir(from.constData());
    if (!listing) {
        // The message is built before rmdir, which could change errno.
        const QString failure = QStringLiteral("Cannot list \"%1\": %2").arg(name(from), systemError());
        ::rmdir(to.constData());
        return failure;
    }
    QString failure;
    while (failure.isEmpty()) {
        const dirent* entry = ::readdir(listing);
        if (!entry)
            break;
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        failure = copyTree(from + '/' + entry->d_name, to + '/' + entry->d_name);
    }
    ::closedir(listing);
    // Each level removes its own unfinished folder, so after a failure deep down nothing of the
    // copy is meant to stay, up to the outermost folder.
    if (!failure.isEmpty())
        removeTree(to);
    return failure;
}

} // namespace

QString TransferIntoFolder(const QString& source, const QString& destination, TransferMode mode, bool replace)
{
    const QByteArray from = FileNameBytes(source);
    const QByteArray to = FileNameBytes(destination);
    struct stat facts {};
    if (::lstat(from.constData(), &facts) != 0)
        return QStringLiteral("Cannot %1 \"%2\": %3")
            .arg(mode == TransferMode::Copy ? QLatin1String("copy") : QLatin1String("move"), shown(source),
                 systemError());
    // A folder copied into itself would copy its own copy without end.
    if (to.startsWith(from + '/'))
        return QStringLiteral("\"%1\" cannot be put into itself").arg(shown(source));
    struct stat there {};
    const bool exists = ::lstat(to.constData(), &there) == 0;
    // Replacing needs the caller's consent and a plain file on both sides; a folder or a link on
    // either side is refused even with replace set.
    if (exists && !(replace && S_ISREG(there.st_mode) && S_ISREG(facts.st_mode)))
        return QStringLiteral("\"%1\" is there already: nothing was overwritten").arg(shown(destination));

    if (mode == TransferMode::Move) {
        // A rename when both are on one file system; never over a name that appeared meanwhile.
        const int renamed = replace
                                ? ::rename(from.constData(), to.constData())
                                : ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        if (renamed == 0)
            return {};
        // These three errors lead on to copying: the paths are on different file systems, or the
        // file system or kernel does not support a rename that refuses to overwrite. Any other
        // error would hit the copy too or needs the user, so it ends the move.
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS)
            return QStringLiteral("Cannot move \"%1\" to \"%2\": %3")
                .arg(shown(source), shown(destination), systemError());
    }
    QString failure;
    if (exists) {
        // Replacing: the new file under a name of its own first, renamed over the old one once whole.
        QByteArray temporary = FileNameBytes(folderOf(destination)) + "/.hv-drop-XXXXXX";
        // mkstemp fills in the X letters in place and creates the file. Only the unused name is
        // wanted, so the file is removed again before copyFile, which insists on creating its own.
        // The name lies in the destination's folder to keep the final rename within one file
        // system.
        const int fd = ::mkstemp(temporary.data());
        if (fd < 0)
            return QStringLiteral("Cannot create a file in \"%1\": %2")
                .arg(shown(folderOf(destination)), systemError());
        ::close(fd);
        ::unlink(temporary.constData());
        failure = copyFile(from, temporary, facts.st_mode);
        if (failure.isEmpty() && ::rename(temporary.constData(), to.constData()) != 0) {
            failure = QStringLiteral("Cannot replace \"%1\": %2").arg(shown(destination), systemError());
            ::unlink(temporary.constData());
        }
    } else {
        // Nothing was there at the check; should the name have been taken since, the creating
        // calls inside fail and do not overwrite it.
        failure = copyTree(from, to);
    }
    // The source goes only after a complete copy, so a failed move leaves it untouched.
    if (failure.isEmpty() && mode == TransferMode::Move)
        removeTree(from);
    return failure;
}
