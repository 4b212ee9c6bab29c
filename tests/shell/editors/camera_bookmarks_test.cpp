// Camera bookmarks: titles found ignoring letter case and only among titles, files out of step,
// bad coordinate lines, the title rules, and both files written and read back.
#include "common/atomic_file.h"
#include "common/errors.h"
#include "shell/model/editors/camera_bookmarks.h"
#include "test_support.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(CameraBookmarks, EqualTitlesInAnyLetterCaseAllFindTheFirstSaved)
{
    CameraBookmarks b;
    b.Save("Home", { 1, 2, 3 });
    b.Save("Desk", { 4, 5, 6 });
    b.Save("HOME", { 7, 8, 9 });
    EXPECT_EQ(b.Titles, QStringList({ "Home", "Desk", "HOME" }));
    for (const char* title : { "Home", "HOME", "home" }) {
        SCOPED_TRACE(title);
        const std::optional<int> line = b.FindBookmark(title);
        ASSERT_TRUE(line);
        EXPECT_EQ(*line, 0);
        EXPECT_EQ(b.PositionAt(*line, "EngPersp.dll"), QVector3D(1, 2, 3));
    }
    // Deleting either "home" takes the first one's four lines; the other keeps its own.
    b.RemoveBookmarkAt(*b.FindBookmark("HOME"));
    EXPECT_EQ(b.Lines, QStringList({ "Desk", "4", "5", "6", "HOME", "7", "8", "9" }));
    EXPECT_EQ(b.PositionAt(*b.FindBookmark("home"), "EngPersp.dll"), QVector3D(7, 8, 9));
}

// What the user typed is saved as typed: 1.1 as "1.1", not as a 32-bit float's 1.10000002384186.
TEST(CameraBookmarks, TypedDecimalsAreSavedAsTyped)
{
    CameraBookmarks b;
    b.Save("Desk", { 1.1, -0.3, 123456.789 });
    EXPECT_EQ(b.Lines, (QStringList { "Desk", "1.1", "-0.3", "123456.789" }));
}

TEST(CameraBookmarks, ATitleThatReadsLikeACoordinateIsNeverFoundAtOne)
{
    CameraBookmarks b;
    b.Save("Door", { 5, 0.5f, -2 });
    b.Save("5", { 1, 1, 1 });
    b.Save("-2", { 2, 2, 2 });
    EXPECT_EQ(b.FindBookmark("5"), 4);
    EXPECT_EQ(b.FindBookmark("-2"), 8);
    EXPECT_EQ(b.FindBookmark("0.5"), std::nullopt);
}

TEST(CameraBookmarks, FilesOutOfStepTouchNoOtherBookmark)
{
    QTemporaryDir dir;
    const QString positions = dir.filePath("EngPersp.dll"), titles = dir.filePath("cm_bmrk.dll");
    // "Lost" is listed without a position; "Hidden" has a position but no title. Out of step
    // is no damage.
    WriteTextLines(positions, { "Door", "1", "2", "3", "Hidden", "4", "5", "6" });
    WriteTextLines(titles, { "Door", "Lost" });
    CameraBookmarks b;
    EXPECT_EQ(b.Load(positions, titles).error, QString());
    EXPECT_EQ(b.FindBookmark("Lost"), std::nullopt);
    EXPECT_EQ(b.FindBookmark("Hidden"), 4);
    b.RemoveBookmarkAt(*b.FindBookmark("Door"));
    // The title is taken out of Titles by a call of its own, so that the titles file written next
    // keeps only "Lost".
    b.Titles.removeAll("Door");
    b.Write(positions, titles);
    EXPECT_EQ(*ReadTextLines(positions), QStringList({ "Hidden", "4", "5", "6" }));
    EXPECT_EQ(*ReadTextLines(titles), QStringList({ "Lost" }));
}

TEST(CameraBookmarks, DamageIsSaidWhenTheFilesAreReadAndTheDamagedFileKeptAside)
{
    const QStringList door = { "Door", "1", "2", "3" };
    struct Case {
        const char* what;
        QStringList positions;
        qint64 titleBytes; // a titles file of that many bytes of short lines
        const char* error; // "%P" the positions file, "%T" the titles file
        // Reading stops at the first damage: the sound Door after "Bad" or after "Far" is not in
        // this list, only what stood before the damage.
        QStringList kept;  // the positions read
    } cases[] = {
        { "a coordinate that is no number", door + QStringList { "Bad", "1", "north", "3" } + door, 10,
          "%P, line 7: 'north' is not a valid floating point value\nThe file was kept as \"%P.damaged\".", door },
        { "a coordinate out of range",
          QStringList { "Far", "1e39", "0", "0" } + door,
          10,
          "%P, line 2: '1e39' does not fit a 32-bit floating point value\nThe file was kept as \"%P.damaged\".",
          {} },
        { "a bookmark cut short", door + QStringList { "Cut", "7" }, 10,
          "%P, line 5: the bookmark \"Cut\" is cut short (the file ends at line 6)\n"
          "The file was kept as \"%P.damaged\".",
          door },
        { "a titles file larger than such a file may hold", door, StateFileLimit + 3,
          "%T: the file holds 4194307 bytes, more than the 4194304 such a file may hold\n"
          "The file was kept as \"%T.damaged\".",
          door },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString positions = dir.filePath("EngPersp.dll"), titles = dir.filePath("cm_bmrk.dll");
        WriteTextLines(positions, c.positions);
        QFile file(titles);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Ten line ends make a small titles file of empty lines; StateFileLimit + 3 of them go
        // past the limit by size alone.
        file.write(QByteArray(c.titleBytes, '\n'));
        file.close();
        const QByteArray before = bytesOf(positions);
        CameraBookmarks b;
        const CameraBookmarks::LoadResult read = b.Load(positions, titles);
        EXPECT_EQ(read.error, QString::fromUtf8(c.error).replace("%P", positions).replace("%T", titles));
        EXPECT_TRUE(read.keptAside);
        EXPECT_EQ(b.Lines, c.kept);
        const bool positionsDamaged = QString::fromUtf8(c.error).startsWith("%P");
        EXPECT_EQ(QFileInfo::exists(positions + ".damaged"), positionsDamaged);
        if (positionsDamaged)
            EXPECT_EQ(bytesOf(positions + ".damaged"), before);
        // A damaged titles file is gone from its own name after Load, while one beside damaged
        // positions stays where it was.
        EXPECT_EQ(QFileInfo::exists(titles), positionsDamaged);
        if (!positionsDamaged)
            EXPECT_TRUE(b.Titles.isEmpty());
    }
}

TEST(CameraBookmarks, ABadCoordinateNamesFileLineAndValue)
{
    CameraBookmarks b;
    b.Lines = { "Door", "1", "2", "3", "Bad", "1", "north", "3" };
    try {
        b.PositionAt(4, "/u/EngPersp.dll");
        FAIL() << "no error";
    } catch (const FileFormatError& error) {
        EXPECT_EQ(error.message(), "/u/EngPersp.dll, line 7: 'north' is not a valid floating point value");
    }
}

TEST(CameraBookmarks, TitleRules)
{
    EXPECT_EQ(BookmarkTitleProblem(""), QStringLiteral("\"\" is invalid name."));
    EXPECT_EQ(BookmarkTitleProblem("position_x"), std::nullopt);
    // Of these, only "damn" and "Damn" as the whole title count as a joke.
    const std::pair<const char*, bool> jokes[] = { { "damn", true },  { "Damn", true },    { "DAMN", false },
                                                   { "dAmn", false }, { "damned", false }, { "position_x", false } };
    for (auto [title, joke] : jokes) {
        SCOPED_TRACE(title);
        const std::optional<QString> message = BookmarkTitleJoke(title);
        EXPECT_EQ(message.has_value(), joke);
        if (message) {
            EXPECT_TRUE(message->contains(QLatin1String(title)));
        }
    }
}

TEST(CameraBookmarks, BothFilesReadBackAsWritten)
{
    QTemporaryDir dir;
    const QString positions = dir.filePath("EngPersp.dll"), titles = dir.filePath("cm_bmrk.dll");
    CameraBookmarks b;
    b.Save("position_x", { -0.1211f, 3.6882f, 3.8533f });
    // A large and a very small value test the text form: reading back must give the same 32-bit
    // floats, as QVector3D compares exactly.
    b.Save("Far", { 1e6f, -1e-6f, 0 });
    b.Write(positions, titles);
    // The bytes are compared because the line ends matter: each title closes with CR LF, the last
    // one too.
    EXPECT_EQ(bytesOf(titles), "position_x\r\nFar\r\n");
    CameraBookmarks read;
    read.Load(positions, titles);
    EXPECT_EQ(read.Lines, b.Lines);
    EXPECT_EQ(read.Titles, b.Titles);
    EXPECT_EQ(read.PositionAt(4, positions), QVector3D(1e6f, -1e-6f, 0));
    EXPECT_EQ(read.PositionAt(0, positions), QVector3D(-0.1211f, 3.6882f, 3.8533f));
}
