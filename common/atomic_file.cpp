#include "common/atomic_file.h"

#include "common/byte_text.h"
#include "common/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

bool HasLineBreak(const QString& text) { return text.contains(u'\n') || text.contains(u'\r'); }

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

void WriteTextLines(const QString& fileName, const QStringList& lines)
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
    if (text.startsWith(QChar(0xFEFF)))
        text.prepend(QChar(0xFEFF));
    const QByteArray bytes = BytesFromText(text);

    QSaveFile file(fileName);
    // Without a writable folder QSaveFile would fall back to writing in place; refuse instead.
    file.setDirectWriteFallback(false);
    const auto fail = [&](const QString& reason) {
        return FileCreateError(QStringLiteral("Cannot create file \"%1\". %2")
                                   .arg(QFileInfo(fileName).absoluteFilePath(), reason));
    };
    if (!file.open(QIODevice::WriteOnly))
        throw fail(file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw fail(reason);
    }
    if (!file.commit())
        throw fail(file.errorString());
}

QString KeepDamagedFileAside(const QString& fileName)
{
    const QString base = fileName + QLatin1String(".damaged");
    QString kept = base;
    for (int n = 1; QFileInfo::exists(kept) || QFileInfo(kept).isSymLink(); ++n)
        kept = base + QString::number(n);
    return QFile::rename(fileName, kept) ? kept : QString();
}
