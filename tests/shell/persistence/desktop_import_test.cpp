// The pure part of the desktop import: which items the desktop folder lists, under which names,
// and where their icons go.
#include "test_support.h"

#include "common/atomic_file.h"
#include "common/byte_text.h"
#include "common/errors.h"
#include "shell/model/desktop_folder/desktop_import.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Made-up items with absolute paths in one folder. No files are created, since the layout tests
// need names and paths alone.
QList<DesktopItem> itemsNamed(const QStringList& names)
{
    QList<DesktopItem> items;
    for (const QString& name : names)
        items << DesktopItem { name, "/home/u/Desktop/" + name };
    return items;
}

// Places are compared to the design's round values within float rounding: z is worked out from
// the floor's float fields.
void expectPlaces(const QList<PlacedIcon>& placed, const QList<QPair<float, float>>& xz)
{
    // Stops here on a wrong count, because the loop would otherwise read past the shorter list.
    ASSERT_EQ(placed.size(), xz.size());
    for (int i = 0; i < placed.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(placed[i].position.x(), xz[i].first);
        EXPECT_FLOAT_EQ(placed[i].position.y(), 0.2f);
        EXPECT_FLOAT_EQ(placed[i].position.z(), xz[i].second);
    }
}

} // namespace

TEST(DesktopImport, ListsFoldersFirstThenFilesByNameAndShowsADesktopEntrysName)
{
    QTemporaryDir dir;
    const QString d = dir.path() + u'/';
    QDir().mkpath(d + "zeta");
    QDir().mkpath(d + "Alpha");
    WriteTextLines(d + "notes.txt", {});
    WriteTextLines(d + "Budget.ods", {});
    // A hidden file, absent from the expected list.
    WriteTextLines(d + ".hidden", {});
    // Three traps: a Name in another group must not be taken, the translated Name must wait for
    // its language, and spaces around "=" do not belong to the value. The escape \s stands for a
    // space, which gives "Calculator Pro".
    WriteTextLines(d + "calc.desktop", { "[Desktop Action New]", "Name=Not this one", "[Desktop Entry]",
                                         "Type=Application", "Name[de]=Rechner", "Name = Calculator\\sPro" });
    // An entry without a Name is listed under its file name.
    WriteTextLines(d + "broken.desktop", { "[Desktop Entry]", "Exec=true" });

    // Letter case does not decide the order: "broken.desktop" comes before "Budget.ods", although
    // capitals sort first by character code.
    const QList<DesktopItem> expected = {
        { "Alpha", d + "Alpha" },
        { "zeta", d + "zeta" },
        { "broken.desktop", d + "broken.desktop" },
        { "Budget.ods", d + "Budget.ods" },
        { "Calculator Pro", d + "calc.desktop" },
        { "notes.txt", d + "notes.txt" },
    };
    const QByteArray oldLocale = qgetenv("LC_ALL");
    // The C locale keeps the German name out of the first listing, whatever the machine is set to.
    qputenv("LC_ALL", "C");
    const QList<DesktopItem> items = ListDesktopItems(dir.path());
    ASSERT_EQ(items.size(), expected.size());
    for (int i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].displayName, expected[i].displayName) << i;
        EXPECT_EQ(items[i].path, expected[i].path) << i;
    }
    // A launcher's title is its name in the user's language.
    qputenv("LC_ALL", "de_DE.UTF-8");
    const QList<DesktopItem> german = ListDesktopItems(dir.path());
    // Put back before the checks that follow, as the variable belongs to the whole process and a
    // failing ASSERT leaves the test at once.
    qputenv("LC_ALL", oldLocale);
    ASSERT_EQ(german.size(), expected.size());
    // Items are sorted by the name shown and not by the file name: as "Rechner", calc.desktop
    // moves behind notes.txt to the end.
    EXPECT_EQ(german.last(), (DesktopItem { "Rechner", d + "calc.desktop" }));
}

TEST(DesktopImport, AFileNameThatIsNotUtf8StaysTheNameOfItsFile)
{
    QTemporaryDir dir;
    // E9 alone is not valid UTF-8, as in a name written under an older single-byte encoding.
    const QByteArray name = QFile::encodeName(dir.path()) + "/caf\xe9.txt";
    const FileNamedByBytes file(name, "x");
    ASSERT_TRUE(file.written());
    const QList<DesktopItem> items = ListDesktopItems(dir.path());
    ASSERT_EQ(items.size(), 1);
    // The path must turn back into exactly the bytes on disk; with a replacement character in it,
    // the file could not be opened by that path.
    EXPECT_EQ(FileNameBytes(items[0].path), name);
    EXPECT_EQ(ReadRegularFile(items[0].path), QByteArray("x"));
}

TEST(DesktopImport, AMissingDesktopFolderIsAnErrorNamingIt)
{
    try {
        ListDesktopItems("/nonexistent/Desktop");
        // Reached only if nothing was thrown; without it a missing error would pass unnoticed.
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.message(), "ListDesktopItems(): the desktop folder \"/nonexistent/Desktop\" does not exist.");
    }
}

TEST(DesktopImport, ThreeFilesStandInRowOneFromTheLeftEdge)
{
    // Columns start at the left edge, -7 / 2 = -3.5, and are 1.5 apart.
    const auto placed = LayoutImportedIcons(itemsNamed({ "a", "b", "c" }), {}, ImportFloor {});
    expectPlaces(placed, { { -3.5f, -6.7f }, { -2.f, -6.7f }, { -0.5f, -6.7f } });
    EXPECT_EQ(placed[1].item.displayName, "b");
}

// Row 1 holds columns 0 to 6: the wrap happens while the seventh icon is placed, so every
// further row starts at column 1.
TEST(DesktopImport, LaterRowsStartAtColumnOneEachNearerTheCamera)
{
    // 17 items fill three rows with 7, 6 and 4 icons. Item 6 is the last of row one, at x = -3.5 +
    // 1.5 * 6 = 5.5.
    QStringList names;
    for (int i = 0; i < 17; ++i)
        names << QString("item%1").arg(i, 2, 10, QChar('0'));
    QList<QPair<float, float>> expected;
    for (int i = 0; i < 7; ++i)
        expected << qMakePair(-3.5f + 1.5f * i, -6.7f);
    // Item 7 is in column 7 - 6 = 1, so it stands at x = -2 and not at the edge. Each row is 1
    // nearer than the one before.
    for (int i = 7; i < 13; ++i)
        expected << qMakePair(-3.5f + 1.5f * (i - 6), -5.7f);
    for (int i = 13; i < 17; ++i)
        expected << qMakePair(-3.5f + 1.5f * (i - 12), -4.7f);
    expectPlaces(LayoutImportedIcons(itemsNamed(names), {}, ImportFloor {}), expected);
}

// The last column is width / 1.5 rounded to the nearest whole number, halves to even.
TEST(DesktopImport, TheRowLengthFollowsTheFloorWidth)
{
    // firstRow is the rounded quotient plus two. For 3.75 the quotient 2.5 goes to the even 2,
    // giving 4 icons; for 5.25 the quotient 3.5 goes to the even 4, giving 6. Rounding halves up
    // would give 5 in the first of these.
    const struct {
        float width;
        int firstRow;
    } cases[] = {
        // width / 1.5 rounded gives the last column of later rows; row 1 holds one more
        { 7.f, 7 },   // 4.67 -> 5
        { 3.75f, 4 }, // 2.5 -> 2
        { 5.25f, 6 }, // 3.5 -> 4
        { 1.f, 3 },   // 0.67 -> 1
    };
    QStringList names;
    // Twelve items are more than the longest first row of 7, so placed[firstRow] below exists in
    // each case.
    for (int i = 0; i < 12; ++i)
        names << QString("i%1").arg(i);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        ImportFloor floor;
        floor.width = c.width;
        const auto placed = LayoutImportedIcons(itemsNamed(names), {}, floor);
        int firstRow = 0;
        // Counts the icons that share the first one's z, which is the length of row one.
        while (firstRow < placed.size() && placed[firstRow].position.z() == placed[0].position.z())
            ++firstRow;
        EXPECT_EQ(firstRow, c.firstRow);
        // The second row begins at column 1, one step in from the left edge: 1.5 - 3.5 = -2 for
        // the width 7.
        EXPECT_FLOAT_EQ(placed[firstRow].position.x(), 1.5f - c.width / 2);
    }
}

// Items that an icon opens already, and items without an absolute path, take no column; a
// target that differs in letter case only is another target.
TEST(DesktopImport, SkippedItemsTakeNoColumn)
{
    QList<DesktopItem> items = itemsNamed({ "a", "b", "c", "d" });
    // After both insertions the order is a, Trash, b, relative, c, d, so the skipped items stand
    // between ones that are kept.
    items.insert(1, DesktopItem { "Trash", "trash:///" });
    items.insert(3, DesktopItem { "relative", "Desktop/x" });
    // The first path matches "c" exactly, so "c" is skipped. The second has "desktop" in small
    // letters and does not stop "d" from being placed.
    const QSet<QString> existing = { "/home/u/Desktop/c", "/home/u/desktop/d" };
    const auto placed = LayoutImportedIcons(items, existing, ImportFloor {});
    ASSERT_EQ(placed.size(), 3);
    EXPECT_EQ(placed[0].item.displayName, "a");
    EXPECT_EQ(placed[1].item.displayName, "b");
    EXPECT_EQ(placed[2].item.displayName, "d");
    // "d" stands directly beside "b"; the items skipped between them leave no gap.
    expectPlaces(placed, { { -3.5f, -6.7f }, { -2.f, -6.7f }, { -0.5f, -6.7f } });
}

TEST(DesktopImport, TheDesktopFolderIsTheEnvironmentsThenXdgsThenHomeDesktopAndNoneWhenNoneExists)
{
    // home gets three desktop folders to choose from, while bare stays empty, so that even the
    // last fallback fails there.
    QTemporaryDir home, bare;
    const QString desk = home.path() + "/Schreibtisch";
    const QString bureau = home.path() + "/Bureau";
    QDir().mkpath(desk);
    QDir().mkpath(bureau);
    QDir().mkpath(home.path() + "/Desktop");
    // Each source counts only if it is an absolute path to an existing folder; if not, the next
    // one is tried. So a missing environment folder leads to the answer, and a missing answer to
    // "Desktop" in the home folder. The answer ends with a line break, which must not become part
    // of the path.
    const struct {
        QString environment;
        QString answer;
        QString homeFolder;
        QString folder;
    } cases[] = {
        { bureau, desk + "\n", home.path(), bureau },
        { home.path() + "/missing", desk + "\n", home.path(), desk },
        { "", desk + "\n", home.path(), desk },
        { "", home.path() + "/missing\n", home.path(), home.path() + "/Desktop" },
        { "relative", "relative/dir\n", home.path(), home.path() + "/Desktop" },
        { "", "", bare.path(), "" }, // nothing to import, and no error
        { bare.path() + "/missing", "", bare.path(), "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.environment + " | " + c.answer).toStdString());
        EXPECT_EQ(ChooseDesktopFolder(c.environment, c.answer, c.homeFolder), c.folder);
    }
}
