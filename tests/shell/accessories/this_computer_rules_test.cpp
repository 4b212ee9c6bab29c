// The This Computer browser's rules: picture extensions, tile pictures and places, icon titles,
// folder listing and the preview's decision.
#include "common/atomic_file.h"
#include "shell/accessories/this_computer_rules.h"
#include "shell/accessories/thumbnail_loader.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The file closes when the QFile goes out of scope, so the bytes are on disk before the caller
// reads them. A failed ASSERT_TRUE ends this helper but not the test that called it, which runs on
// with the failure recorded.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(ThisComputerRules, TheExtensionIsTheLastDotsPartAndALeadingDotIsNone)
{
    // The expected values keep the dot and the letter case as written. The search is for the last
    // dot: "archive.tar.gz" gives ".gz" and ".config.bak" gives ".bak". A dot with nothing but
    // dots before it starts a hidden name, so "..hidden" has no extension, while a dot at the very
    // end counts and gives ".".
    const std::pair<const char*, const char*> cases[] = {
        { "photo.JPG", ".JPG" }, { "archive.tar.gz", ".gz" }, { ".bashrc", "" }, { "..hidden", "" },
        { ".config.bak", ".bak" }, { "README", "" },          { "name.", "." },   { "", "" },
    };
    for (const auto& [name, extension] : cases)
        EXPECT_EQ(FileExtension(QString::fromUtf8(name)), QString::fromUtf8(extension)) << name;
}

TEST(ThisComputerRules, PicturesAreKnownByTheirExtensionInAnyLetterCase)
{
    QTemporaryDir dir;
    const QString list = dir.filePath(PictureExtensionsFile);
    // This must come before the list is written, since it tests the path while nothing is there.
    // The empty optional differs from a list that exists but holds no extension.
    EXPECT_FALSE(PictureExtensions::Read(list)) << "a missing list is no list";
    // Each kind of line meets its rule here: " .PNG " is trimmed and lowered, the blank line is
    // dropped, and "gif" is dropped for having no dot. The order of the remaining three is kept.
    WriteTextLines(list, { ".jpg", " .PNG ", "", "gif", ".Bmp" });
    const std::optional<PictureExtensions> pictures = PictureExtensions::Read(list);
    ASSERT_TRUE(pictures);
    EXPECT_EQ(pictures->Extensions(), QStringList({ ".jpg", ".png", ".bmp" }));
    // The extension belongs to the file name alone, so the dot in the folder of "/a.jpg/x" does
    // not count. ".jpg" is a hidden name without extension, and "x.gif" fails because its line in
    // the list had no dot.
    const std::pair<const char*, bool> cases[] = {
        { "/a/b/Photo.JPG", true }, { "x.png", true },  { "x.bmp", true },   { "x.gif", false },
        { "x.jpg.txt", false },     { "/a.jpg/x", false }, { ".jpg", false }, { "jpg", false },
    };
    for (const auto& [path, picture] : cases)
        EXPECT_EQ(pictures->IsPicture(QString::fromUtf8(path)), picture) << path;
}

TEST(ThisComputerRules, EveryShippedPictureExtensionIsOneQtReadsHere)
{
    const std::optional<PictureExtensions> shipped
        = PictureExtensions::Read(QStringLiteral(HV_TEST_FIXTURES "/../../data/") + QLatin1String(PictureExtensionsFile));
    ASSERT_TRUE(shipped);
    // Qt answers from the image plugins installed where the test runs, so a missing plugin fails
    // this test even though the shipped list is unchanged. The names come in lower case and
    // without a dot.
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    for (const char* common : { ".png", ".jpg", ".jpeg", ".bmp", ".gif", ".ico", ".tga", ".webp" })
        EXPECT_TRUE(shipped->Extensions().contains(QLatin1String(common))) << common;
    for (const QString& extension : shipped->Extensions()) {
        QByteArray format = extension.mid(1).toLatin1();
        // Both are further extensions of JPEG files. Qt lists the format under "jpeg", so they are
        // mapped before the lookup.
        if (format == "jfif" || format == "jpe")
            format = "jpeg";
        EXPECT_TRUE(readable.contains(format)) << extension.toStdString();
    }
}

TEST(ThisComputerRules, WhatPictureATileShows)
{
    const PictureExtensions pictures({ ".jpg", ".png" });
    // The entries are filled in by hand, so the choice rests on their fields. A folder wins over
    // its name, as "holiday.jpg" shows, and a text name wins over the size, as "letter.doc" with 0
    // bytes shows. For other files the border lies between 10 bytes, which give no picture, and
    // 11, which give the icon.
    const struct {
        FolderEntry entry;
        TilePicture picture;
    } cases[] = {
        { { "photo.JPG", "/f/photo.JPG", false, 5000 }, TilePicture::OwnPicture },
        { { "gone.png", "/f/gone.png", false, -1, false }, TilePicture::None },
        { { "notes.txt", "/f/notes.txt", false, 3 }, TilePicture::TextFile },
        { { "letter.doc", "/f/letter.doc", false, 0 }, TilePicture::TextFile },
        { { "memo.rtf", "/f/memo.rtf", false, 90 }, TilePicture::TextFile },
        { { "NOTES.TXT", "/f/NOTES.TXT", false, 90 }, TilePicture::ShellIcon }, // exact case only
        { { "empty.dat", "/f/empty.dat", false, 0 }, TilePicture::None },
        { { "ten.dat", "/f/ten.dat", false, 10 }, TilePicture::None },
        { { "eleven.dat", "/f/eleven.dat", false, 11 }, TilePicture::ShellIcon },
        { { "unreadable", "/f/unreadable", false, -1 }, TilePicture::None },
        { { "Pictures", "/f/Pictures", true, 4096 }, TilePicture::Folder },
        { { "holiday.jpg", "/f/holiday.jpg", true, 4096 }, TilePicture::Folder },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseTilePicture(c.entry, pictures), c.picture) << c.entry.name.toStdString();
}

TEST(ThisComputerRules, TilesFillRowsOfAsManyColumnsAsTheWidthHoldsTilesOf105)
{
    // A tile is 105 wide and the next one starts 115 further on, after a margin of 10. The columns
    // are the width divided by 105, at least one: 472 gives 4. Index 9 is then column 1 of row 2,
    // at 10 + 115 = 125 and 10 + 2 * 115 = 240.
    const struct {
        int index, width;
        QPoint at;
    } cases[] = {
        { 0, 472, { 10, 10 } },  { 3, 472, { 355, 10 } }, { 4, 472, { 10, 125 } }, { 9, 472, { 125, 240 } },
        { 0, 104, { 10, 10 } },  { 2, 104, { 10, 240 } }, // narrower than a tile: one column, no division by 0
        { 2, 0, { 10, 240 } },   { 5, 210, { 125, 240 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TilePosition(c.index, c.width), c.at) << c.index << " in " << c.width;
    // No tiles take no room at all, not even the margins. Ten tiles in 4 columns need 3 rows, 470
    // by 355. Two tiles fill only part of a row, and the extent counts just the columns in use:
    // 240 by 125.
    EXPECT_EQ(TilesExtent(0, 472), QSize(0, 0));
    EXPECT_EQ(TilesExtent(10, 472), QSize(10 + 3 * 115 + 105 + 10, 10 + 2 * 115 + 105 + 10));
    EXPECT_EQ(TilesExtent(2, 472), QSize(10 + 115 + 105 + 10, 10 + 105 + 10));
}

TEST(ThisComputerRules, PicturesLargerThanTheirBoxAreScaledDownInProportion)
{
    const QSize box(103, 85);
    // The tighter side sets the scale, and fractions are cut off: 200 by 100 shrinks by 103/200,
    // which makes the height 51.5 and so 51. A picture that fits is not enlarged. For 4000 by 1
    // the height would fall to 0, so it is held at 1.
    EXPECT_EQ(FitPictureSize({ 200, 100 }, box), QSize(103, 51));
    EXPECT_EQ(FitPictureSize({ 50, 40 }, box), QSize(50, 40));
    EXPECT_EQ(FitPictureSize({ 60, 400 }, box), QSize(12, 85));
    EXPECT_EQ(FitPictureSize({ 4000, 1 }, box), QSize(103, 1));

    QTemporaryDir dir;
    QImage wide(400, 200, QImage::Format_RGB32);
    wide.fill(Qt::red);
    // The format is named in the call, so the capital extension plays no part in saving and is
    // left as a trial for the loading.
    ASSERT_TRUE(wide.save(dir.filePath("wide.PNG"), "PNG"));
    EXPECT_EQ(LoadScaledPicture(dir.filePath("wide.PNG"), box).size(), QSize(103, 51));
    writeBytes(dir.filePath("broken.jpg"), "not a picture at all");
    // A null image is the one sign of failure, the same for a file that does not decode and for
    // one that does not exist. Callers have to test for it before they use the size.
    EXPECT_TRUE(LoadScaledPicture(dir.filePath("broken.jpg"), box).isNull());
    EXPECT_TRUE(LoadScaledPicture(dir.filePath("missing.jpg"), box).isNull());
}

TEST(ThisComputerRules, AnIconTitleLosesTheLastExtensionOnlyOnTheFilesPage)
{
    // The title rule follows the extension rule: ".bashrc" has no extension and stays whole, since
    // cutting at its dot would leave an empty title. Only one extension goes, so "archive.tar.gz"
    // keeps ".tar".
    const std::pair<const char*, const char*> titles[] = {
        { "beach.jpg", "beach" }, { "report.final.pdf", "report.final" }, { "archive.tar.gz", "archive.tar" },
        { ".bashrc", ".bashrc" }, { "README", "README" },                 { ".config.bak", ".config" },
    };
    for (const auto& [name, title] : titles)
        EXPECT_EQ(IconTitleWithoutExtension(QString::fromUtf8(name)), QString::fromUtf8(title)) << name;

    const QString file = QStringLiteral("/home/ann/Pictures/beach.day.jpg");
    const QString other = QStringLiteral("/home/ann/Pictures/x.png");
    EXPECT_FALSE(DecideBrowserIcon(BrowserPage::Files, std::nullopt, std::nullopt)) << "nothing selected: nothing";
    EXPECT_FALSE(DecideBrowserIcon(BrowserPage::Thumbnails, std::nullopt, std::nullopt));
    // The second argument is the selection of the Files page and the third that of the Thumbnails
    // page. Both are filled with different paths here and in the next check, so taking the wrong
    // one would show in the result.
    EXPECT_EQ(DecideBrowserIcon(BrowserPage::Files, file, other)->fields, (NewIconFields { "beach.day", file }));
    EXPECT_EQ(DecideBrowserIcon(BrowserPage::Thumbnails, other, file)->fields, (NewIconFields { "beach.day.jpg", file }));
    // The page in front has no selection of its own: the page opens, the fields stay.
    const std::optional<BrowserIconRequest> keep = DecideBrowserIcon(BrowserPage::Thumbnails, file, std::nullopt);
    ASSERT_TRUE(keep);
    EXPECT_FALSE(keep->fields);
    // The root has no name after its last slash, so the path itself serves as the title instead of
    // an empty string.
    EXPECT_EQ(DecideBrowserIcon(BrowserPage::Files, QStringLiteral("/"), std::nullopt)->fields,
              (NewIconFields { "/", "/" }));
}

TEST(ThisComputerRules, AFolderListsFoldersFirstThenFilesInNaturalOrder)
{
    QTemporaryDir dir;
    // The content is 13 bytes long, the size expected of "a.png" below. The names are created out
    // of order so that the sorting has work to do.
    for (const char* name : { "b10.txt", "B2.txt", "a.png", ".hidden" })
        writeBytes(dir.filePath(QLatin1String(name)), "0123456789abc");
    for (const char* name : { "zeta", "Alpha" })
        QDir(dir.path()).mkdir(QLatin1String(name));
    FolderListing listing = ListFolder(dir.path(), false);
    EXPECT_TRUE(listing.error.isEmpty());
    QStringList names;
    for (const FolderEntry& entry : listing.entries)
        names << entry.name;
    // Letter case is ignored and runs of digits compare as numbers, so "B2.txt" comes before
    // "b10.txt". The folder "zeta" still stands before every file, and ".hidden" is left out
    // because the second argument was false.
    EXPECT_EQ(names, QStringList({ "Alpha", "zeta", "a.png", "B2.txt", "b10.txt" }));
    EXPECT_TRUE(listing.entries[0].folder);
    EXPECT_EQ(listing.entries[2].size, 13);
    EXPECT_EQ(listing.entries[2].path, dir.filePath("a.png"));
    EXPECT_EQ(ListFolder(dir.path(), true).entries.size(), 6);

    // The results are compared with exactly -1, 0 and 1, so a bare difference would not do. "x007"
    // and "x7" have equal numbers; the extra zeros then decide and put "x007" first, which gives
    // different names a fixed order in both directions.
    const std::tuple<const char*, const char*, int> orders[] = {
        { "file9", "file10", -1 }, { "File2", "file10", -1 }, { "a", "B", -1 }, { "x007", "x7", -1 },
        { "x7", "x007", 1 },       { "abc", "abc", 0 },       { "ab", "abc", -1 }, { "2", "10", -1 },
    };
    for (const auto& [a, b, order] : orders)
        EXPECT_EQ(NaturalCompare(QString::fromUtf8(a), QString::fromUtf8(b)), order) << a << " " << b;
}

TEST(ThisComputerRules, AFolderThatCannotBeReadSaysWhichAndWhy)
{
    QTemporaryDir dir;
    const QString gone = dir.filePath("gone");
    FolderListing listing = ListFolder(gone, false);
    EXPECT_TRUE(listing.entries.isEmpty());
    EXPECT_EQ(listing.error, QStringLiteral("Cannot read the folder \"%1\": it does not exist.").arg(gone));
    writeBytes(dir.filePath("file"), "x");
    EXPECT_TRUE(ListFolder(dir.filePath("file"), false).error.contains("is not a folder"));
    // Root passes the permission check that the rest relies on. The skip returns from the test
    // here, after the checks above have already counted.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    const QString locked = dir.filePath("locked");
    QDir(dir.path()).mkdir("locked");
    // Write permission alone lets nobody but root list the folder, so the error carries the
    // system's reason.
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    EXPECT_EQ(ListFolder(locked, false).error, QStringLiteral("Cannot read the folder \"%1\": Permission denied.").arg(locked));
    // The rights come back before the temporary directory is destroyed, because its cleanup has to
    // enter and list this folder to remove it.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(ThisComputerRules, ThePreviewShowsPicturesHidesOthersAndIgnoresRepeats)
{
    const std::optional<PictureExtensions> list = PictureExtensions({ ".jpg" });
    // The order of the rules shows in the cases: a preview that is off does nothing, nor does one
    // without a list, and a path already shown is not loaded again. Anything else without a listed
    // extension hides the preview, even text that is no path, such as "398".
    const struct {
        bool on;
        const char* path;
        const char* shown;
        std::optional<PictureExtensions> list;
        PreviewStep step;
    } cases[] = {
        { false, "/p/a.jpg", "", list, PreviewStep::Nothing },
        { true, "/p/a.jpg", "", list, PreviewStep::Show },
        { true, "/p/A.JPG", "", list, PreviewStep::Show },
        { true, "/p/a.jpg", "/p/a.jpg", list, PreviewStep::Nothing },
        { true, "/p/a.txt", "/p/a.jpg", list, PreviewStep::Hide },
        { true, "398", "", list, PreviewStep::Hide },
        { true, "/p/a.jpg", "", std::nullopt, PreviewStep::Nothing }, // no list: a preview stays
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecidePreview(c.on, QString::fromUtf8(c.path), QString::fromUtf8(c.shown), c.list), c.step) << c.path;
}
