#pragma once
// Reading and writing the programs' line-based text files: UTF-8 text whose other bytes (file
// names that are not UTF-8) are kept as they are (see byte_text.h), lines ended by CR LF when
// written and by CR LF, LF or CR when read.
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// The lines of a text file; a last line without an ending is still a line, empty lines count.
// Returns nothing when the file does not exist, is no regular file or cannot be read.
std::optional<QStringList> ReadTextLines(const QString& fileName);

// The text with every line break (CR, LF) replaced by a space, so that it stays one line of a
// line-based file.
QString OneLine(const QString& text);
// Whether the text holds a line break.
bool HasLineBreak(const QString& text);

// Splits text into lines as ReadTextLines does.
QStringList SplitTextLines(const QString& text);

// Writes every line followed by CR LF, replacing the file whole and atomically: on failure the
// old file stays as it was and FileCreateError "Cannot create file "<name>". <reason>" is raised.
// Every line reads back as written, except that a line break inside a line becomes a blank.
void WriteTextLines(const QString& fileName, const QStringList& lines);
// Appends the lines to an existing file as WriteTextLines writes them. A file that does not exist
// or cannot be written raises FileCreateError (as above); it may then hold part of the lines.
void AppendTextLines(const QString& fileName, const QStringList& lines);
// Writes files that belong together as WriteTextLines writes each: every file's new text is
// written beside it first, and only when all were written are they put in place, in order.
// A failure raises FileCreateError naming the file, and leaves the files not yet put in place as
// they were (so a failure on the first leaves all of them).
void WriteTextFilesTogether(const QList<std::pair<QString, QStringList>>& files);

// Moves a damaged file aside as "<name>.damaged" ("<name>.damaged1", ... when that is taken),
// its bytes as they were, so that the next save cannot replace what the user had. The name it
// was kept under; empty when it could not be moved.
QString KeepDamagedFileAside(const QString& fileName);

// The most a state file of the programs' own (camera bookmarks, a form's state) may hold: no
// run writes one near it, and a larger one is refused unread rather than taken into memory.
inline constexpr qint64 StateFileLimit = 4 << 20;
// "<file>: the file holds <n> bytes, more than the <limit> such a file may hold" when the file
// is larger than the limit; nothing otherwise (no file included).
std::optional<QString> OversizedFileProblem(const QString& fileName, qint64 limit = StateFileLimit);
