// The This Computer browser's rules: picture extensions, tile pictures and places, icon titles,
// folder listing and the preview's decision.
#include "common/atomic_file.h"
#include "common/byte_text.h"
#include "shell/model/accessories/this_computer_rules.h"
#include "shell/model/accessories/thumbnail_loader.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <csetjmp>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// A failed ASSERT leaves only this helper, not the test that called it. The file is closed on
// return, so the test can read its content straight away.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file named by raw bytes (a name that may be no UTF-8).
void writeBytesNamed(const QByteArray& path, const QByteArray& bytes)
{
    // Goes to the system call because it takes the name as plain bytes, with no conversion to or
    // from a QString on the way.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    // A short write counts as a failure too, so a test never goes on with half a file.
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
}

// Writes a PNG row by row, its left half red and its right half blue, without ever holding the
// whole picture: one too large for Qt to decode whole. 16 bits a channel or interlaced.
bool writeHugePng(const QString& path, int size, bool sixteenBits, bool interlaced)
{
    FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!out)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const int channelBytes = sixteenBits ? 2 : 1;
    // The rows are all alike, so one buffer serves for the whole picture: 4200 pixels of 8 bytes
    // take 33,600 bytes.
    std::vector<png_byte> row(size_t(size) * 4 * channelBytes, 0);
    for (int x = 0; x < size; ++x) {
        png_byte* p = row.data() + size_t(x) * 4 * channelBytes;
        // Channel 0 is red and channel 2 blue. With 16 bits a channel the blue one starts at byte
        // 4, so the index is multiplied by the channel's size.
        p[(x < size / 2 ? 0 : 2) * channelBytes] = 0xFF; // red or blue, high byte first
        p[3 * channelBytes] = 0xFF;                      // opaque
        // Sets the low bytes of the colour and of the alpha as well, so the 16-bit values are
        // 0xFFFF and not 0xFF00.
        if (sixteenBits) {
            p[(x < size / 2 ? 0 : 2) * 2 + 1] = 0xFF;
            p[7] = 0xFF;
        }
    }
    // libpng reports an error by jumping back to this point, where everything is released and
    // false returned. The row buffer is built before it, so it is freed normally on this way out
    // too.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        return false;
    }
    png_init_io(png, out);
    // The fastest compression level and no row filter keep the writing of these large pictures
    // short.
    png_set_compression_level(png, 1);
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_IHDR(png, info, png_uint_32(size), png_uint_32(size), sixteenBits ? 16 : 8, PNG_COLOR_TYPE_RGBA,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Adam7 needs seven passes, and libpng wants all rows handed over again in each of them; it
    // picks the pixels that belong to the pass itself. Without interlacing one pass is enough.
    const int passes = interlaced ? png_set_interlace_handling(png) : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < size; ++y)
            png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing writes out what is still buffered, so a full disk may show up only here and must
    // count as a failure.
    return std::fclose(out) == 0;
}

} // namespace

TEST(ThisComputerRules, TheExtensionIsTheLastDotsPartAndALeadingDotIsNone)
{
    // Dots at the start of a name do not begin an extension, so "..hidden" has none while
    // ".config.bak" has ".bak". A dot at the very end counts as an extension of its own.
    const std::pair<const char*, const char*> cases[] = {
        { "photo.JPG", ".JPG" },   { "archive.tar.gz", ".gz" },
        { ".bashrc", "" },         { "..hidden", "" },
        { ".config.bak", ".bak" }, { "README", "" },
        { "name.", "." },          { "", "" },
    };
    for (const auto& [name, extension] : cases)
        EXPECT_EQ(FileExtension(QString::fromUtf8(name)), QString::fromUtf8(extension)) << name;
}

TEST(ThisComputerRules, PicturesAreKnownByTheirExtensionInAnyLetterCase)
{
    QTemporaryDir dir;
    const QString list = dir.filePath(PictureExtensionsFile);
    EXPECT_FALSE(PictureExtensions::Read(list)) << "a missing list is no list";
    // Covers the clean-up of the list: spaces are cut off, letters made small, and the empty line
    // and the entry without a dot are left out. The order of the rest is kept.
    WriteTextLines(list, { ".jpg", " .PNG ", "", "gif", ".Bmp" });
    const std::optional<PictureExtensions> pictures = PictureExtensions::Read(list);
    ASSERT_TRUE(pictures);
    EXPECT_EQ(pictures->Extensions(), QStringList({ ".jpg", ".png", ".bmp" }));
    // Only the end of the file's own name counts: neither ".jpg" in the middle of a name nor a
    // folder called "a.jpg" makes a picture.
    const std::pair<const char*, bool> cases[] = {
        { "/a/b/Photo.JPG", true }, { "x.png", true },     { "x.bmp", true }, { "x.gif", false },
        { "x.jpg.txt", false },     { "/a.jpg/x", false }, { ".jpg", false }, { "jpg", false },
    };
    for (const auto& [path, picture] : cases)
        EXPECT_EQ(pictures->IsPicture(QString::fromUtf8(path)), picture) << path;
}

TEST(ThisComputerRules, EveryShippedPictureExtensionIsOneQtReadsHere)
{
    const std::optional<PictureExtensions> shipped = PictureExtensions::Read(
        QStringLiteral(HV_TEST_FIXTURES "/../../data/") + QLatin1String(PictureExtensionsFile));
    ASSERT_TRUE(shipped);
    // What Qt can read depends on the image plugins installed on the machine that runs the test.
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    for (const char* common : { ".png", ".jpg", ".jpeg", ".bmp", ".gif", ".ico", ".tga", ".webp" })
        EXPECT_TRUE(shipped->Extensions().contains(QLatin1String(common))) << common;
    for (const QString& extension : shipped->Extensions()) {
        // Qt names its formats without the dot, so ".png" is looked up as "png".
        QByteArray format = extension.mid(1).toLatin1();
        // Both are other extensions of JPEG files and are looked up under the format's own name.
        if (format == "jfif" || format == "jpe")
            format = "jpeg";
        EXPECT_TRUE(readable.contains(format)) << extension.toStdString();
    }
}

TEST(ThisComputerRules, WhatPictureATileShows)
{
    const PictureExtensions pictures({ ".jpg", ".png" });
    // The order of the checks shows in the rows. A folder stays a folder even if it is called
    // "holiday.jpg", a text extension counts even at size 0, and other files need more than 10
    // bytes for their icon: 10 gives none, 11 gives one.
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

TEST(ThisComputerRules, TilesFillRowsOfAsManyColumnsAsFitMarginsIncluded)
{
    // Tiles are 105 wide and start 115 apart after a margin of 10. Four columns need 10 + 345 +
    // 105 + 10 = 470, so 472 holds four and 469 only three. Tile 9 of four columns is in row 2,
    // column 1: (10 + 115, 10 + 230).
    const struct {
        int index, width;
        QPoint at;
    } cases[] = {
        { 0, 472, { 10, 10 } },  { 3, 472, { 355, 10 } }, { 4, 472, { 10, 125 } }, { 9, 472, { 125, 240 } },
        { 0, 104, { 10, 10 } },  { 2, 104, { 10, 240 } }, // narrower than a tile: one column, no division by 0
        { 2, 0, { 10, 240 } },   { 1, 240, { 125, 10 } }, { 1, 239, { 10, 125 } }, { 2, 469, { 240, 10 } },
        { 3, 469, { 10, 125 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TilePosition(c.index, c.width), c.at) << c.index << " in " << c.width;
    // No tiles take no room at all, not even the margins.
    EXPECT_EQ(TilesExtent(0, 472), QSize(0, 0));
    // Ten tiles in four columns make three rows, so the extent is 470 by 355.
    EXPECT_EQ(TilesExtent(10, 472), QSize(10 + 3 * 115 + 105 + 10, 10 + 2 * 115 + 105 + 10));
    // Two tiles take up two columns, although the width has room for four.
    EXPECT_EQ(TilesExtent(2, 472), QSize(10 + 115 + 105 + 10, 10 + 105 + 10));
    // Every width wide enough for one tile holds all its columns, and no further column would fit.
    for (int width = 125; width < 2000; ++width) {
        // The loop starts at 125, which is one tile with its two margins and so the narrowest
        // width that holds a tile.
        const int columns = TileColumns(width);
        // A hundred tiles fill the first row at all these widths, as 1999 holds 17 columns, so the
        // extent shows the full row.
        ASSERT_LE(TilesExtent(100, width).width(), width) << width;
        // The left side is the width that one more column would need.
        ASSERT_GT(TileMargin + TileStep * columns + TileSize + TileMargin, width) << width;
        // The tile whose index equals the number of columns is the first of the second row, so it
        // starts at the margin again.
        ASSERT_EQ(TilePosition(columns, width).x(), TileMargin) << "row " << width;
    }
}

TEST(ThisComputerRules, PicturesLargerThanTheirBoxAreScaledDownInProportion)
{
    const QSize box(103, 85);
    // The tighter side sets the scale and fractions are cut off: 103 / 200 makes the height 51.5,
    // so 51.
    EXPECT_EQ(FitPictureSize({ 200, 100 }, box), QSize(103, 51));
    // A picture that fits already is not enlarged.
    EXPECT_EQ(FitPictureSize({ 50, 40 }, box), QSize(50, 40));
    // Here the height is the tighter side: 60 x 85 / 400 is 12.75, so 12.
    EXPECT_EQ(FitPictureSize({ 60, 400 }, box), QSize(12, 85));
    // The height would come out as 0 and is held at 1, as a size of 0 would leave no picture.
    EXPECT_EQ(FitPictureSize({ 4000, 1 }, box), QSize(103, 1));

    QTemporaryDir dir;
    QImage wide(400, 200, QImage::Format_RGB32);
    wide.fill(Qt::red);
    ASSERT_TRUE(wide.save(dir.filePath("wide.PNG"), "PNG"));
    EXPECT_EQ(LoadScaledPicture(dir.filePath("wide.PNG"), box).size(), QSize(103, 51));
    // The extension promises a picture but the content is none; the result is a null image, the
    // same as for a missing file.
    writeBytes(dir.filePath("broken.jpg"), "not a picture at all");
    EXPECT_TRUE(LoadScaledPicture(dir.filePath("broken.jpg"), box).isNull());
    EXPECT_TRUE(LoadScaledPicture(dir.filePath("missing.jpg"), box).isNull());
}

TEST(ThisComputerRules, AFifoNamedLikeAPictureIsNeverWaitedFor)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("a_fifo.png");
    // Opening a FIFO for reading normally blocks until someone opens it for writing, and nobody
    // does so here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    // Reads on a thread of its own, so the test can notice after 20 seconds that the reader hangs
    // instead of hanging with it.
    auto reading = std::async(std::launch::async, [&] { return LoadScaledPicture(fifo, { 103, 85 }); });
    if (reading.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // Free the blocked reader so the test can end.
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        // The non-blocking open fails if no reader is waiting, and then there is nothing to free.
        if (fd >= 0)
            ::close(fd);
        // Leaving the test destroys the future, which waits for its thread, so the reader must
        // have been freed before this line.
        FAIL() << "the reader waits on the FIFO";
    }
    EXPECT_TRUE(reading.get().isNull());
    QDir(dir.path()).mkdir("folder.png");
    EXPECT_TRUE(LoadScaledPicture(dir.filePath("folder.png"), { 103, 85 }).isNull()) << "a folder is no picture";
}

TEST(ThisComputerRules, AHugePngIsReadRowByRowIntoItsSmallPicture)
{
    QTemporaryDir dir;
    // Each is past Qt's 128 MB limit decoded whole (16 bits x 4 channels; interlaced 8 bits).
    const struct {
        const char* name;
        // The larger numbers follow from the limit of 134,217,728 bytes: 4200 x 4200 x 8 is
        // 141,120,000 and 6000 x 6000 x 4 is 144,000,000.
        int size;
        bool sixteenBits, interlaced;
    } cases[] = { { "deep.png", 4200, true, false }, { "interlaced.png", 6000, false, true } };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QLatin1String(c.name));
        ASSERT_TRUE(writeHugePng(path, c.size, c.sixteenBits, c.interlaced)) << c.name;
        // Makes sure that the file just written is recognised as a picture of the right size, so a
        // failure below comes from the scaling and not from the writer.
        ASSERT_EQ(QImageReader(path).size(), QSize(c.size, c.size));
        const QImage image = LoadScaledPicture(path, { 103, 85 });
        // A square picture in a box of 103 by 85 is limited by the height, which gives 85 by 85.
        ASSERT_EQ(image.size(), QSize(85, 85)) << c.name;
        // Columns 2 and 82 lie near the two edges, far from the middle where red and blue may mix
        // in the scaled picture.
        EXPECT_EQ(QColor(image.pixel(2, 40)), QColor(Qt::red)) << c.name;
        EXPECT_EQ(QColor(image.pixel(82, 40)), QColor(Qt::blue)) << c.name;
        // Row 84 is the last of the 85; a row never written would not be opaque.
        EXPECT_EQ(qAlpha(image.pixel(40, 84)), 255) << c.name << ": the last row is filled";
    }
    // A huge PNG cut short gives no picture, and no crash.
    const QString whole = dir.filePath("deep.png");
    QFile::copy(whole, dir.filePath("cut.png"));
    QFile cut(dir.filePath("cut.png"));
    // Half the file still has the header with the full size, so the picture begins normally and
    // the data runs out on the way. The rows read up to there must not be returned as a picture.
    ASSERT_TRUE(cut.resize(cut.size() / 2));
    EXPECT_TRUE(LoadScaledPicture(dir.filePath("cut.png"), { 103, 85 }).isNull());
}

TEST(ThisComputerRules, NamesThatAreNoUtf8AreListedShownAndReadByTheirBytes)
{
    QTemporaryDir dir;
    // The folder is kept as bytes as well, so the raw names can be appended to it without any
    // conversion.
    const QByteArray folder = QFile::encodeName(dir.path()) + '/';
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(dir.filePath("plain.png"), "PNG"));
    QFile plain(dir.filePath("plain.png"));
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    // The bytes are written again under a name that is no UTF-8; plain.png itself stays in the
    // folder and is one of the six entries.
    const QByteArray png = plain.readAll();
    // Latin-1 "café.png", "Müller.txt", "naïve" and "ÿ", beside two UTF-8 names.
    writeBytesNamed(folder + "caf\xe9.png", png);
    // Thirteen bytes, checked below as the size of entry 3. A hex escape in a string takes in all
    // hex digits that follow it, so the letter after one must not be such a digit; here it is an
    // "l".
    writeBytesNamed(folder + "M\xfcller.txt", "0123456789abc");
    writeBytesNamed(folder + "na\xefve", "x");
    // A folder with the single byte 0xFF as its name, made by the system call for the same reason
    // as the files.
    ASSERT_EQ(::mkdir((folder + "\xff").constData(), 0755), 0);
    writeBytesNamed(folder + "d\xc3\xa9j\xc3\xa0.txt", "x"); // "déjà.txt" in UTF-8

    const FolderListing listing = ListFolder(dir.path(), false);
    ASSERT_EQ(listing.entries.size(), 6);
    QStringList shown;
    for (const FolderEntry& entry : listing.entries)
        shown << ShownName(entry.name);
    // Each byte that cannot be decoded is shown as one replacement character. The folder comes
    // first and the files follow without regard to letter case, so "M" stands between "d" and "n".
    EXPECT_EQ(shown, QStringList({ u"\uFFFD"_qs, u"caf\uFFFD.png"_qs, u"déjà.txt"_qs, u"M\uFFFDller.txt"_qs,
                                   u"na\uFFFDve"_qs, u"plain.png"_qs }));
    EXPECT_TRUE(listing.entries[0].folder);
    EXPECT_EQ(listing.entries[3].size, 13);
    // The shown name has lost the original byte, so a file must be opened by the entry's path and
    // never by the name on the screen.
    EXPECT_EQ(FileNameBytes(listing.entries[1].path), folder + "caf\xe9.png") << "the path keeps the bytes";
    // The picture is smaller than the box, so it comes back at its own size.
    EXPECT_EQ(LoadScaledPicture(listing.entries[1].path, { 103, 85 }).size(), QSize(40, 20)) << "read by its bytes";
    EXPECT_EQ(ListFolder(listing.entries[0].path, false).error, QString()) << "a folder so named is read too";
    // A character past U+FFFF is shown as it is.
    EXPECT_EQ(ShownName(u"a\U0001F600b"_qs), u"a\U0001F600b"_qs);
}

TEST(ThisComputerRules, AnIconTitleLosesTheLastExtensionOnlyOnTheFilesPage)
{
    const std::pair<const char*, const char*> titles[] = {
        { "beach.jpg", "beach" },
        { "report.final.pdf", "report.final" },
        { "archive.tar.gz", "archive.tar" },
        { ".bashrc", ".bashrc" },
        { "README", "README" },
        { ".config.bak", ".config" },
    };
    // Names that only begin with a dot have no extension to lose and stay whole.
    for (const auto& [name, title] : titles)
        EXPECT_EQ(IconTitleWithoutExtension(QString::fromUtf8(name)), QString::fromUtf8(title)) << name;

    const QString file = QStringLiteral("/home/ann/Pictures/beach.day.jpg");
    const QString other = QStringLiteral("/home/ann/Pictures/x.png");
    EXPECT_FALSE(DecideBrowserIcon(BrowserPage::Files, std::nullopt, std::nullopt)) << "nothing selected: nothing";
    EXPECT_FALSE(DecideBrowserIcon(BrowserPage::Thumbnails, std::nullopt, std::nullopt));
    // The first path is the selection of the files page, the second that of the thumbnails page.
    // Only the page in front counts, so "other" is ignored here.
    EXPECT_EQ(DecideBrowserIcon(BrowserPage::Files, file, other)->fields, (NewIconFields { "beach.day", file }));
    // The paths are swapped for this page, and the title keeps its extension.
    EXPECT_EQ(DecideBrowserIcon(BrowserPage::Thumbnails, other, file)->fields,
              (NewIconFields { "beach.day.jpg", file }));
    // The page in front has no selection of its own: the page opens, the fields stay.
    const std::optional<BrowserIconRequest> keep = DecideBrowserIcon(BrowserPage::Thumbnails, file, std::nullopt);
    // There is a request, but without fields, which differs from the case above where nothing was
    // selected and no request came back.
    ASSERT_TRUE(keep);
    EXPECT_FALSE(keep->fields);
    // The root has no file name to make a title from, so its path serves as both title and target.
    EXPECT_EQ(DecideBrowserIcon(BrowserPage::Files, QStringLiteral("/"), std::nullopt)->fields,
              (NewIconFields { "/", "/" }));
}

TEST(ThisComputerRules, AFolderListsFoldersFirstThenFilesInNaturalOrder)
{
    QTemporaryDir dir;
    for (const char* name : { "b10.txt", "B2.txt", "a.png", ".hidden" })
        writeBytes(dir.filePath(QLatin1String(name)), "0123456789abc");
    for (const char* name : { "zeta", "Alpha" })
        QDir(dir.path()).mkdir(QLatin1String(name));
    // The second argument says whether hidden entries are listed: five of the six come back here,
    // and all six with true below.
    FolderListing listing = ListFolder(dir.path(), false);
    EXPECT_TRUE(listing.error.isEmpty());
    QStringList names;
    for (const FolderEntry& entry : listing.entries)
        names << entry.name;
    // Letter case does not count and digits compare as numbers, so "B2.txt" comes before
    // "b10.txt".
    EXPECT_EQ(names, QStringList({ "Alpha", "zeta", "a.png", "B2.txt", "b10.txt" }));
    EXPECT_TRUE(listing.entries[0].folder);
    EXPECT_EQ(listing.entries[2].size, 13);
    EXPECT_EQ(listing.entries[2].path, dir.filePath("a.png"));
    EXPECT_EQ(ListFolder(dir.path(), true).entries.size(), 6);

    // "x007" and "x7" hold the same number, so the longer run of zeros decides and goes first; the
    // result changes its sign when the two are exchanged. Equal texts give 0.
    const std::tuple<const char*, const char*, int> orders[] = {
        { "file9", "file10", -1 }, { "File2", "file10", -1 }, { "a", "B", -1 },    { "x007", "x7", -1 },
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
    // Root is not held back by permissions, so the last part cannot be tested then. The checks
    // above have already run.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    const QString locked = dir.filePath("locked");
    QDir(dir.path()).mkdir("locked");
    // Leaves only the right to write, so the folder exists but its entries cannot be read.
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    EXPECT_EQ(ListFolder(locked, false).error,
              QStringLiteral("Cannot read the folder \"%1\": Permission denied.").arg(locked));
    // Gives the rights back, so the temporary folder can be removed at the end.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(ThisComputerRules, ThePreviewShowsPicturesHidesOthersAndIgnoresRepeats)
{
    const std::optional<PictureExtensions> list = PictureExtensions({ ".jpg" });
    // The columns are: preview switched on, the path now selected, the path already shown, the
    // list, and the expected step. A selection that is no picture hides the preview even if none
    // is shown, as with "398".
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

TEST(ThumbnailLoader, OneStuckReaderHoldsUpNeitherTheOthersNorTheLoadersEnd)
{
    // A two-core machine still gets two readers.
    EXPECT_EQ(ReaderThreadCount(1), 2);
    EXPECT_EQ(ReaderThreadCount(2), 2);
    EXPECT_EQ(ReaderThreadCount(16), 4);

    // A reader that stands for a file that never answers (a dead network share).
    auto release = std::make_shared<std::promise<void>>();
    // A shared future can be waited on by several threads: the stuck reader and the rescue thread
    // both hold a copy of it.
    std::shared_future<void> released = release->get_future().share();
    // Written on a reader's thread and read on the test's thread, hence atomic.
    std::atomic<bool> stuckStarted { false }, stuckReturned { false };
    const ThumbnailLoader::Reader reader = [&, released](const QString& path, QSize box) {
        if (path == QLatin1String("stuck")) {
            stuckStarted = true;
            released.wait();
            stuckReturned = true;
            return QImage();
        }
        QImage image(box, QImage::Format_RGB32);
        image.fill(Qt::red);
        return image;
    };
    QObject window;
    QList<int> arrived;
    // Of the two readers one gets stuck, so the other has to deliver both remaining pictures. That
    // is why they arrive in the order 1, 2.
    auto loader = std::make_unique<ThumbnailLoader>(&window, ReaderThreadCount(2), reader);
    loader->Start({ { 0, "stuck", { 4, 4 } }, { 1, "a", { 4, 4 } }, { 2, "b", { 4, 4 } } },
                  [&](int index, const QImage&) { arrived << index; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return arrived.size() == 2; }, 10000)) << "the others come past the stuck one";
    EXPECT_EQ(arrived, QList<int>({ 1, 2 }));
    // If the stuck read had not begun, the check of the loader's end below would prove nothing.
    ASSERT_TRUE(stuckStarted);

    // The end does not wait for the stuck reader: a helper frees it should it wait after all.
    auto once = std::make_shared<std::atomic<bool>>(false);
    // May be called by the rescue thread and by the test. The exchange lets only the first call
    // through, because setting a promise twice throws.
    const auto free = [release, once] {
        if (!once->exchange(true))
            release->set_value();
    };
    // Steps in after 20 seconds, so a loader that does wait for its reader fails the test rather
    // than blocking it for good.
    std::thread rescue([free, released] {
        if (released.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
            free();
    });
    loader.reset();
    // Read before free() is called: afterwards the reader may return at any time, and the flag
    // would say nothing about the loader's end.
    const bool endedWhileStuck = !stuckReturned;
    // Releases the stuck reader and also ends the rescue thread's wait, so the join below returns
    // promptly.
    free();
    rescue.join();
    EXPECT_TRUE(endedWhileStuck) << "the loader's end waited for its reader";
    // The picture read for a loader that is gone lands nowhere.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // Still the two pictures from before; the one with index 0 has not been added.
    EXPECT_EQ(arrived.size(), 2);
}
