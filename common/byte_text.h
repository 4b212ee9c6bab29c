#pragma once
// Text that keeps every byte it was read from. File names on Linux are bytes, and so are the
// lines of the programs' files that hold them: a name such as "caf\xe9.txt" (Latin-1) is no UTF-8.
// Bytes are read as UTF-8; a byte that is not part of valid UTF-8 is kept as the lone surrogate
// U+DC80..U+DCFF (no UTF-8 text decodes to one) and turns back into the same byte when the text is
// written or handed to the system. Valid UTF-8 reads and writes as it always did.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

class QFile;

// The text of the bytes: UTF-8, with each byte outside valid UTF-8 kept as U+DC00 + byte.
QString TextFromBytes(QByteArrayView bytes);

// The bytes of the text: UTF-8, with each kept byte (a lone U+DC80..U+DCFF) written as itself;
// any other lone surrogate becomes U+FFFD. BytesFromText(TextFromBytes(b)) == b for all bytes.
QByteArray BytesFromText(QStringView text);

// The name of a file as the system takes it.
inline QByteArray FileNameBytes(const QString& fileName)
{
    return BytesFromText(fileName);
}

// The content of a regular file named by text that may hold kept bytes. Nothing when there is no
// such file, it is not a regular file (a FIFO is never waited for) or it cannot be read.
std::optional<QByteArray> ReadRegularFile(const QString& fileName);
// Opens the file named by fileName's bytes for reading into file, only when it is a regular file:
// opened without waiting (a FIFO or a device in its place would block the open or the read) and
// then checked. False, with file closed, for anything else.
bool OpenRegularFile(const QString& fileName, QFile& file);
