#pragma once
// Camera bookmarks: named camera positions. "EngPersp.dll" holds four lines a bookmark (title,
// X, Y, Z), "cm_bmrk.dll" the titles as the camera editor lists them, one a line, in the order
// saved. The two files are separate and may be out of step (a title without its position, or a
// position without its title); nothing here ever touches another bookmark than the one asked
// for. No widget: tested without a display.
#include <QString>
#include <QStringList>
#include <QVector3D>

#include <array>
#include <optional>

inline constexpr int BookmarkLength = 4; // title, X, Y, Z

// The message for a title the bookmark cannot be saved under, or nothing.
std::optional<QString> BookmarkTitleProblem(const QString& title);
// The friendly joke for the one rude word (all lower case, or with only its first letter upper
// case), or nothing; the bookmark is saved either way.
std::optional<QString> BookmarkTitleJoke(const QString& title);

class CameraBookmarks {
public:
    // The lines of "EngPersp.dll" and of "cm_bmrk.dll" (the listed titles).
    QStringList Lines;
    QStringList Titles;

    // Appends a bookmark: its four lines and its listed title (titles may repeat). The position
    // is written as given, in double precision, so typed decimals (1.1) stay as typed.
    void Save(const QString& title, const std::array<double, 3>& position);
    // The first line of the first whole bookmark whose title equals the text, letter case
    // ignored, or nothing. Only title lines are compared: a title that reads like a coordinate
    // never finds a coordinate line.
    std::optional<int> FindBookmark(const QString& title) const;
    // The position of the bookmark at that line. All three lines are converted before anything
    // is returned; a line that does not convert raises FileFormatError
    // "<fileName>, line <n>: <what is wrong>".
    QVector3D PositionAt(int line, const QString& fileName) const;
    // Removes the four lines of the bookmark at that line.
    void RemoveBookmarkAt(int line);

    // Reads both files; a missing file is an empty list. A damaged file is said when it is read:
    // positions whose coordinate does not convert or whose last bookmark is cut short (the
    // bookmarks before that one are kept), or a file larger than StateFileLimit (not read). A
    // damaged file is moved aside ("<file>.damaged", its bytes as they were). The error names
    // each damaged file and its line; KeptAside says whether every damaged file moved, so that
    // writing the lists anew loses nothing.
    struct LoadResult {
        QString error; // empty when both files are sound
        bool keptAside = true;
    };
    LoadResult Load(const QString& positionsFile, const QString& titlesFile);
    // Writes both files whole (FileCreateError when one cannot be written; the old one stays).
    void Write(const QString& positionsFile, const QString& titlesFile) const;
};
