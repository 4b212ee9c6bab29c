#include "common/atomic_file.h"

#include "common/byte_text.h"
#include "common/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>
#include <vector>

std::optional<QStringList> ReadTextLines(const QString& fileName)
{
    // Only a regular file: a FIFO or a device in a file's place would block the read for ever.
    const std::optional<QByteArray> bytes = ReadRegularFile(fileName);
    if (!bytes)
        return std::nullopt;
    // A leading byte order mark is no text (it never was).
    QByteArrayView text(*bytes);
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    return SplitTextLines(TextFromBytes(text));
}

QString OneLine(const QString& text)
{
    if (!HasLineBreak(text))
        return text;
    QString line = text;
    line.replace(u'\r', u' ').replace(u'\n', u' ');
    return line;
}

bool HasLineBreak(const QString& text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

QStringList SplitTextLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

namespace {

// The bytes of lines as WriteTextLines writes them, at the start of a file or after other lines.
QByteArray textFileBytes(const QStringList& lines, bool atStart = true)
{
    QString text;
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + 2;
    text.reserve(size);
    for (const QString& line : lines) {
        // A line break inside a line would make two of it and shift every line after it.
        text += OneLine(line);
        text += QLatin1String("\r\n");
    }
    // Reading drops a byte order mark at the start of a file: a first line that begins with one
    // keeps it behind a second.
    if (atStart && text.startsWith(QChar(0xFEFF)))
        text.prepend(QChar(0xFEFF));
    return BytesFromText(text);
}

FileCreateError createError(const QString& fileName, const QString& reason)
{
    return FileCreateError(
        QStringLiteral("Cannot create file \"%1\". %2").arg(QFileInfo(fileName).absoluteFilePath(), reason));
}

// Writes the file's new bytes beside it; nothing is in place until commit().
std::unique_ptr<QSaveFile> writeBeside(const QString& fileName, const QStringList& lines)
{
    const QByteArray bytes = textFileBytes(lines);
    auto file = std::make_unique<QSaveFile>(fileName);
    // Without a writable folder QSaveFile would fall back to writing in place; refuse instead.
    file->setDirectWriteFallback(false);
    if (!file->open(QIODevice::WriteOnly))
        throw createError(fileName, file->errorString());
    if (file->write(bytes) != bytes.size()) {
        const QString reason = file->errorString();
        file->cancelWriting();
        throw createError(fileName, reason);
    }
    return file;
}

} // namespace

void WriteTextLines(const QString& fileName, const QStringList& lines)
{
    const std::unique_ptr<QSaveFile> file = writeBeside(fileName, lines);
    if (!file->commit())
        throw createError(fileName, file->errorString());
}

void AppendTextLines(const QString& fileName, const QStringList& lines)
{
    QFile file(fileName);
    // Only where the file is: a new one would lack the lines before these.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly))
        throw createError(fileName, file.errorString());
    const QByteArray bytes = textFileBytes(lines, file.size() == 0);
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw createError(fileName, file.errorString());
}

void WriteTextFilesTogether(const QList<std::pair<QString, QStringList>>& files)
{
    std::vector<std::unique_ptr<QSaveFile>> written;
    for (const auto& [fileName, lines] : files)
        written.push_back(writeBeside(fileName, lines)); // a failure discards those written so far
    for (const std::unique_ptr<QSaveFile>& file : written)
        if (!file->commit())
            throw createError(file->fileName(), file->errorString()); // the rest are discarded
}

QString KeepDamagedFileAside(const QString& fileName)
{
    const QString base = fileName + QLatin1String(".damaged");
    QString kept = base;
    for (int n = 1; QFileInfo::exists(kept) || QFileInfo(kept).isSymLink(); ++n)
        kept = base + QString::number(n);
    return QFile::rename(fileName, kept) ? kept : QString();
}

std::optional<QString> OversizedFileProblem(const QString& fileName, qint64 limit)
{
    const QFileInfo info(fileName);
    if (!info.isFile() || info.size() <= limit)
        return std::nullopt;
    return QStringLiteral("%1: the file holds %2 bytes, more than the %3 such a file may hold")
        .arg(fileName)
        .arg(info.size())
        .arg(limit);
}
