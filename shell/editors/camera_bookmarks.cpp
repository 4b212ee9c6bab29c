/*
 * Keeps camera bookmarks as two flat lists of text lines and finds, reads and removes them by line
 * index. Load fills both lists, Save appends to both, and Write puts them on disk; until then
 * changes live in memory only. FindBookmark yields the index that PositionAt and RemoveBookmarkAt
 * take, so an index found before a removal may be stale after it.
 */
#include "shell/editors/camera_bookmarks.h"

#include "common/atomic_file.h"
#include "common/conversions.h"
#include "common/errors.h"

#include <cmath>

namespace {

const QString rudeWord = QStringLiteral("damn");

} // namespace

std::optional<QString> BookmarkTitleProblem(const QString& title)
{
    if (title.isEmpty())
        return QStringLiteral("\"\" is invalid name.");
    return std::nullopt;
}

std::optional<QString> BookmarkTitleJoke(const QString& title)
{
    QString capitalised = rudeWord;
    capitalised[0] = capitalised[0].toUpper();
    if (title != rudeWord && title != capitalised)
        return std::nullopt;
    return QStringLiteral("\"%1\" ? :-) That is not a very nice name for a camera position, but it does not "
                          "matter :-)")
        .arg(title);
}

void CameraBookmarks::Save(const QString& title, const std::array<double, 3>& position)
{
    // The lookups step by BookmarkLength, so a title that took two lines would shift the bookmarks
    // after it; hence OneLine.
    Lines << OneLine(title) << FloatToStr(position[0]) << FloatToStr(position[1]) << FloatToStr(position[2]);
    Titles << OneLine(title);
}

std::optional<int> CameraBookmarks::FindBookmark(const QString& title) const
{
    // The bound skips a cut-off last bookmark: with 10 lines, 0 and 4 are tried, but 8 + 4 exceeds
    // 10.
    for (int line = 0; line + BookmarkLength <= Lines.size(); line += BookmarkLength)
        if (Lines[line].compare(title, Qt::CaseInsensitive) == 0)
            return line;
    return std::nullopt;
}

QVector3D CameraBookmarks::PositionAt(int line, const QString& fileName) const
{
    float xyz[3];
    for (int axis = 0; axis < 3; ++axis) {
        const int at = line + 1 + axis;
        if (at < 0 || at >= Lines.size())
            throw FileFormatError(QStringLiteral("%1, line %2: the line is missing").arg(fileName).arg(at + 1));
        try {
            xyz[axis] = float(StrToFloat(Lines[at]));
        } catch (const ConvertError& error) {
            throw FileFormatError(QStringLiteral("%1, line %2: %3").arg(fileName).arg(at + 1).arg(error.message()));
        }
        // Tested after narrowing: 1e39 is finite as a double but not as a float.
        if (!std::isfinite(xyz[axis]))
            throw FileFormatError(QStringLiteral("%1, line %2: '%3' does not fit a 32-bit floating point value")
                                      .arg(fileName).arg(at + 1).arg(Lines[at]));
    }
    return { xyz[0], xyz[1], xyz[2] };
}

void CameraBookmarks::RemoveBookmarkAt(int line)
{
    if (line < 0 || line + BookmarkLength > Lines.size())
        return;
    Lines.remove(line, BookmarkLength);
}

void CameraBookmarks::Load(const QString& positionsFile, const QString& titlesFile)
{
    Lines = ReadTextLines(positionsFile).value_or(QStringList());
    Titles = ReadTextLines(titlesFile).value_or(QStringList());
}

void CameraBookmarks::Write(const QString& positionsFile, const QString& titlesFile) const
{
    WriteTextLines(positionsFile, Lines);
    WriteTextLines(titlesFile, Titles);
}
