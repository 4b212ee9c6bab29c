// The rules of drops onto the desk, without a display: which dropped URIs become which icons and
// where, what a folder's icon is offered, and the copy or move that follows, over real files.
#include "common/byte_text.h"
#include "shell/model/scene/desk_drops.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Kind = DroppedItem::Kind;

// A folder of files named by their bytes (a name need not be UTF-8).
struct Files {
    QTemporaryDir dir;
    // Qt cannot name a file whose name is no UTF-8: the folder goes by its bytes.
    ~Files() { std::filesystem::remove_all(FileNameBytes(dir.path()).toStdString()); }
    QString path(const QByteArray& name) const { return TextFromBytes(FileNameBytes(dir.path()) + '/' + name); }
    QByteArray url(const QByteArray& name) const
    {
        return "file://" + (FileNameBytes(dir.path()) + '/' + name).toPercentEncoding("/");
    }
    QString make(const QByteArray& name, const QByteArray& content = "x") const
    {
        const QByteArray bytes = FileNameBytes(dir.path()) + '/' + name;
        const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0) << name.constData();
        EXPECT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
        ::close(fd);
        return path(name);
    }
    QString folder(const QByteArray& name) const
    {
        ::mkdir((FileNameBytes(dir.path()) + '/' + name).constData(), 0755);
        return path(name);
    }
};

std::optional<QByteArray> contentOf(const QString& path)
{
    return ReadRegularFile(path);
}

// The names in a folder, hidden ones too, listed by their bytes.
int entriesIn(const QString& folder)
{
    int count = 0;
    DIR* listing = ::opendir(FileNameBytes(folder).constData());
    while (const dirent* entry = listing ? ::readdir(listing) : nullptr)
        count += QByteArray(entry->d_name) != "." && QByteArray(entry->d_name) != "..";
    if (listing)
        ::closedir(listing);
    return count;
}

bool exists(const QString& path)
{
    struct stat facts {};
    return ::lstat(FileNameBytes(path).constData(), &facts) == 0;
}

} // namespace

TEST(DeskDrops, UriListLinesBecomeFilesFoldersAndLinksOrAreRefusedWithWhy)
{
    Files files;
    files.make("notes.txt");
    files.make("my notes.txt");
    files.make("caf\xe9.txt");
    files.folder("Pictures");
    struct Case {
        QByteArray line;
        std::optional<DroppedItem> item; // nothing: refused
    };
    const QList<Case> cases {
        { files.url("notes.txt"), DroppedItem { Kind::File, files.path("notes.txt"), "notes.txt" } },
        { files.url("my notes.txt"), DroppedItem { Kind::File, files.path("my notes.txt"), "my notes.txt" } },
        // A folder as file managers send it, with a slash at the end.
        { files.url("Pictures") + "/", DroppedItem { Kind::Folder, files.path("Pictures"), "Pictures" } },
        // Latin-1 "é": the icon's target is the file's own bytes, not UTF-8 of them.
        { files.url("caf\xe9.txt"),
          DroppedItem { Kind::File, files.path("caf\xe9.txt"), TextFromBytes("caf\xe9.txt") } },
        { "file://localhost" + files.url("notes.txt").mid(7),
          DroppedItem { Kind::File, files.path("notes.txt"), "notes.txt" } },
        { "https://www.example.org/docs/page.html?x=1",
          DroppedItem { Kind::Link, "https://www.example.org/docs/page.html?x=1", "example.org" } },
        { "http://kernel.org", DroppedItem { Kind::Link, "http://kernel.org", "kernel.org" } },
        { "file://elsewhere" + files.url("notes.txt").mid(7), std::nullopt },
        { files.url("gone.txt"), std::nullopt },
        { "mailto:someone@example.org", std::nullopt },
        { "https://", std::nullopt },
        { "just some text", std::nullopt },
    };
    for (const Case& c : cases) {
        const DropReading reading = ReadUriList(c.line + "\r\n");
        if (c.item) {
            ASSERT_EQ(reading.items.size(), 1)
                << c.line.constData() << " refused: " << reading.refused.join(";").toStdString();
            EXPECT_EQ(reading.items.front(), *c.item) << c.line.constData();
            EXPECT_TRUE(reading.refused.isEmpty()) << c.line.constData();
        } else {
            EXPECT_TRUE(reading.items.isEmpty()) << c.line.constData();
            ASSERT_EQ(reading.refused.size(), 1) << c.line.constData();
        }
    }
    EXPECT_EQ(FileNameBytes(ReadUriList(files.url("caf\xe9.txt")).items.value(0).target),
              FileNameBytes(files.dir.path()) + "/caf\xe9.txt");
    // A missing file's refusal names it; comments, blank lines, LF endings and an item given twice.
    EXPECT_TRUE(ReadUriList(files.url("gone.txt")).refused.value(0).contains(QLatin1String("gone.txt")));
    const DropReading several = ReadUriList("# a comment\n\n" + files.url("notes.txt") + "\n" + files.url("notes.txt")
                                            + "\nhttp://a.org\n");
    ASSERT_EQ(several.items.size(), 2);
    EXPECT_EQ(several.items[0].target, files.path("notes.txt"));
    EXPECT_EQ(several.items[1].target, QStringLiteral("http://a.org"));
}

TEST(DeskDrops, AFloorDropPutsNewIconsInARowFromTheDropPointInsideTheFloor)
{
    const DropFloor floor { 7.f, 8.8f, QVector3D(0.f, 0.f, -4.3f) };
    const QList<DroppedItem> items {
        { Kind::File, "/home/u/a.txt", "a.txt" },
        { Kind::File, "/home/u/old.txt", "old.txt" }, // an icon opens it already
        { Kind::Link, "https://example.org", "example.org" },
        { Kind::Folder, "/home/u/Music", "Music" },
    };
    const QList<DropIcon> icons = PlanFloorDrop(items, { "/home/u/old.txt" }, QVector3D(1.f, 0.f, -2.f), floor);
    const QList<DropIcon> expected {
        { "a.txt", "/home/u/a.txt", QVector3D(1.f, DropIconHeight, -2.f) },
        { "example.org", "https://example.org", QVector3D(1.f + DropIconSpacing, DropIconHeight, -2.f) },
        { "Music", "/home/u/Music", QVector3D(1.f + 2 * DropIconSpacing, DropIconHeight, -2.f) },
    };
    EXPECT_EQ(icons, expected);

    // At the floor's right edge the row stops at the edge; a point beyond the floor's far end
    // comes back onto it.
    const QList<DropIcon> atEdge = PlanFloorDrop(items, {}, QVector3D(3.3f, 0.f, -20.f), floor);
    ASSERT_EQ(atEdge.size(), 4);
    for (const DropIcon& icon : atEdge) {
        EXPECT_LE(icon.position.x(), 3.5f);
        EXPECT_FLOAT_EQ(icon.position.z(), -4.3f - 4.4f);
    }
    EXPECT_TRUE(PlanFloorDrop(items, { "/home/u/a.txt", "/home/u/old.txt", "https://example.org", "/home/u/Music" },
                              QVector3D(), floor)
                    .isEmpty());
}

TEST(DeskDrops, AFolderIsOfferedFilesButNotLinksItselfOrWhatItHoldsAndNamesThereAreFlagged)
{
    Files files;
    const QString target = files.folder("Target");
    files.folder("Target/Sub");
    files.make("Target/report.txt", "old");
    files.folder("Target/Photos");
    const QString report = files.make("report.txt", "new");
    const QString photos = files.folder("Photos");
    const QString fresh = files.make("fresh.txt");
    const QString inside = files.make("Target/inside.txt");
    const QList<DroppedItem> items {
        { Kind::File, fresh, "fresh.txt" },   { Kind::File, report, "report.txt" },
        { Kind::Folder, photos, "Photos" },   { Kind::Link, "https://example.org", "example.org" },
        { Kind::Folder, target, "Target" },   { Kind::Folder, files.dir.path(), "parent" },
        { Kind::File, inside, "inside.txt" }, { Kind::File, fresh, "fresh.txt" },
    };
    EXPECT_TRUE(IsFolderTarget(target));
    EXPECT_FALSE(IsFolderTarget(fresh));
    EXPECT_FALSE(IsFolderTarget(files.path("gone")));

    const FolderOffer offer = PlanFolderDrop(items, target);
    const QList<FolderTransfer> expected {
        { fresh, target + "/fresh.txt", false, false },
        { report, target + "/report.txt", true, true },
        { photos, target + "/Photos", true, false }, // a folder over a folder is never replaced
    };
    EXPECT_EQ(offer.transfers, expected);
    ASSERT_EQ(offer.refused.size(), 4) << offer.refused.join('\n').toStdString();
    EXPECT_TRUE(offer.refused[0].contains(QLatin1String("web address")));
    EXPECT_TRUE(offer.refused[1].contains(QLatin1String("itself")));
    EXPECT_TRUE(offer.refused[2].contains(QLatin1String("itself")));
    EXPECT_TRUE(offer.refused[3].contains(QLatin1String("already")));
}

TEST(DeskDrops, TransfersCopyAndMoveByTheBytesOfNamesAndOverwriteOnlyWhenAsked)
{
    Files files;
    const QString target = files.folder("Target");
    const QString latin = files.make("caf\xe9.txt", "latin");
    const QString kept = files.make("Target/report.txt", "old");
    const QString report = files.make("report.txt", "new");
    const QString tree = files.folder("Tree");
    files.folder("Tree/deep");
    files.make("Tree/deep/leaf.txt", "leaf");

    // A copy keeps the source; the copy has the name's own bytes.
    EXPECT_EQ(TransferIntoFolder(latin, target + "/" + TextFromBytes("caf\xe9.txt"), TransferMode::Copy), QString());
    EXPECT_EQ(contentOf(files.path("Target/caf\xe9.txt")), QByteArray("latin"));
    EXPECT_EQ(contentOf(latin), QByteArray("latin"));

    // A name there already is not overwritten, by a copy or a move, unless replacing was chosen.
    for (TransferMode mode : { TransferMode::Copy, TransferMode::Move }) {
        const QString failure = TransferIntoFolder(report, kept, mode);
        EXPECT_TRUE(failure.contains(QLatin1String("report.txt"))) << failure.toStdString();
        EXPECT_EQ(contentOf(kept), QByteArray("old"));
        EXPECT_EQ(contentOf(report), QByteArray("new"));
    }
    EXPECT_EQ(TransferIntoFolder(report, kept, TransferMode::Copy, true), QString());
    EXPECT_EQ(contentOf(kept), QByteArray("new"));
    EXPECT_EQ(entriesIn(target), 2) << "no temporary file is left behind";

    // Keeping both: the next free name.
    EXPECT_EQ(NextFreeName(kept), target + "/report (2).txt");
    EXPECT_EQ(TransferIntoFolder(report, NextFreeName(kept), TransferMode::Move), QString());
    EXPECT_FALSE(exists(report));
    EXPECT_EQ(contentOf(target + "/report (2).txt"), QByteArray("new"));
    EXPECT_EQ(NextFreeName(kept), target + "/report (3).txt");
    EXPECT_EQ(NextFreeName(target), files.path("Target (2)"));

    // A folder is copied whole; moved, it leaves its place.
    EXPECT_EQ(TransferIntoFolder(tree, target + "/Tree", TransferMode::Copy), QString());
    EXPECT_EQ(contentOf(target + "/Tree/deep/leaf.txt"), QByteArray("leaf"));
    EXPECT_TRUE(exists(tree + "/deep/leaf.txt"));
    // A folder is never replaced, even when asked.
    EXPECT_FALSE(TransferIntoFolder(tree, target + "/Tree", TransferMode::Move, true).isEmpty());
    EXPECT_TRUE(exists(tree));
    EXPECT_EQ(TransferIntoFolder(tree, target + "/Tree (2)", TransferMode::Move), QString());
    EXPECT_FALSE(exists(tree));
    EXPECT_EQ(contentOf(target + "/Tree (2)/deep/leaf.txt"), QByteArray("leaf"));

    // Into itself: refused at once, nothing made.
    EXPECT_TRUE(
        TransferIntoFolder(target, target + "/Tree (2)/Target", TransferMode::Copy).contains(QLatin1String("itself")));
    EXPECT_FALSE(exists(target + "/Tree (2)/Target"));

    // A source gone since the drop is named.
    EXPECT_TRUE(TransferIntoFolder(files.path("gone.txt"), target + "/gone.txt", TransferMode::Copy)
                    .contains(QLatin1String("gone.txt")));
}
