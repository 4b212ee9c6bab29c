/*
 * Keeps named camera positions as plain text lines in memory and moves them to and from two files.
 * Lines holds one block per bookmark, its title followed by three coordinates, while Titles holds
 * the titles on their own. FindBookmark turns a title into the index of its block's first line,
 * the index that PositionAt and RemoveBookmarkAt expect. Load runs PositionAt over the blocks to
 * find damage early, and changes reach the disk only through Write.
 */
#include "shell/model/editors/camera_bookmarks.h"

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

// Matches exactly two spellings, "damn" and "Damn"; "DAMN" gets no joke.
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

// OneLine keeps the title to a single line: a line break in it would shift every later block.
// Nothing checks for a title already there, and FindBookmark returns the first match, so a title
// saved twice is found at its older block.
void CameraBookmarks::Save(const QString& title, const std::array<double, 3>& position)
{
    Lines << OneLine(title) << FloatToStr(position[0]) << FloatToStr(position[1]) << FloatToStr(position[2]);
    Titles << OneLine(title);
}

std::optional<int> CameraBookmarks::FindBookmark(const QString& title) const
{
    // Steps by whole blocks, so a coordinate is never taken for a title, and a last block that is
    // cut short is not found.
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
        // Checked after narrowing: "1e39" is a finite double but becomes infinite as a float.
        if (!std::isfinite(xyz[axis]))
            throw FileFormatError(QStringLiteral("%1, line %2: '%3' does not fit a 32-bit floating point value")
                                      .arg(fileName)
                                      .arg(at + 1)
                                      .arg(Lines[at]));
    }
    return { xyz[0], xyz[1], xyz[2] };
}

// Takes the block out of Lines only; Titles is left as it is. Later blocks move up, so indexes
// found earlier are no longer valid for them.
void CameraBookmarks::RemoveBookmarkAt(int line)
{
    if (line < 0 || line + BookmarkLength > Lines.size())
        return;
    Lines.remove(line, BookmarkLength);
}

CameraBookmarks::LoadResult CameraBookmarks::Load(const QString& positionsFile, const QString& titlesFile)
{
    LoadResult result;
    QStringList errors;
    const auto keepAside = [&](const QString& fileName, const QString& error) {
        const QString kept = KeepDamagedFileAside(fileName);
        // One file that cannot be moved aside makes this false for the whole load, whatever
        // happens to the other.
        result.keptAside = result.keptAside && !kept.isEmpty();
        errors << (kept.isEmpty() ? QStringLiteral("%1\nThe file could not be moved aside.").arg(error)
                                  : QStringLiteral("%1\nThe file was kept as \"%2\".").arg(error, kept));
    };
    const auto read = [&](const QString& fileName) {
        // Tested before reading, so an oversized file is never loaded into memory; it counts as
        // empty.
        if (const std::optional<QString> problem = OversizedFileProblem(fileName)) {
            keepAside(fileName, *problem);
            return QStringList();
        }
        return ReadTextLines(fileName).value_or(QStringList());
    };
    Lines = read(positionsFile);
    Titles = read(titlesFile);
    // Every bookmark is checked as applying it would check it, so the fault is said now.
    for (int line = 0; line < Lines.size(); line += BookmarkLength) {
        try {
            PositionAt(line, positionsFile);
        } catch (const FileFormatError& error) {
            const QString what = line + BookmarkLength > Lines.size()
                                     ? QStringLiteral(
                                           "%1, line %2: the bookmark \"%3\" is cut short (the file ends at line %4)")
                                           .arg(positionsFile)
                                           .arg(line + 1)
                                           .arg(Lines[line])
                                           .arg(Lines.size())
                                     : error.message();
            Lines = Lines.mid(0, line);
            keepAside(positionsFile, what);
            break;
        }
    }
    result.error = errors.join(u'\n');
    return result;
}

void CameraBookmarks::Write(const QString& positionsFile, const QString& titlesFile) const
{
    WriteTextLines(positionsFile, Lines);
    WriteTextLines(titlesFile, Titles);
}
