/*
 * Converts between raw bytes and QString so that no byte is lost, and opens files by names
 * converted this way. TextFromBytes advances by one validSequence at a time and turns a byte that
 * starts none into a lone low surrogate; BytesFromText undoes this, looking for real surrogate
 * pairs first. ReadRegularFile relies on OpenRegularFile, which hands QFile a descriptor that is
 * already checked.
 */
#include "common/byte_text.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only bytes from 0x80 up are ever added to it, since a byte below 0x80 is a valid sequence by
// itself.
constexpr char16_t keptByteBase = 0xDC00;

bool continuation(uchar byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at the start of bytes (overlong forms, surrogates and
// values past U+10FFFF are not valid), and its code point; 0 when there is none.
int validSequence(const uchar* bytes, qsizetype available, char32_t& codePoint)
{
    const uchar lead = bytes[0];
    int length = 0;
    // Four leads narrow it: E0 A0 starts at U+0800, the first value that needs three bytes; ED 9F
    // ends at U+D7FF, just below the surrogates; F0 90 starts at U+10000; F4 8F ends at U+10FFFF.
    uchar low = 0x80, high = 0xBF; // the range of the second byte
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // The length test comes first, so that a sequence cut off by the end of the input is never
    // read past it.
    if (available < length || bytes[1] < low || bytes[1] > high)
        return 0;
    for (int i = 1; i < length; ++i) {
        if (!continuation(bytes[i]))
            return 0;
        // For C3 A9 the lead leaves 0x03, and (0x03 << 6) | 0x29 gives U+00E9.
        codePoint = (codePoint << 6) | (bytes[i] & 0x3F);
    }
    return length;
}

// Does not check for surrogates and would encode one as three bytes; the caller has to filter them
// out.
void appendUtf8(QByteArray& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

QString TextFromBytes(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    const auto* data = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        char32_t codePoint = 0;
        const int length = validSequence(data + i, n - i, codePoint);
        if (length == 0) {
            // Only one byte is consumed, and the next is tried afresh as a lead: E2 82 41 becomes
            // U+DCE2, U+DC82, "A".
            text += QChar(char16_t(keptByteBase + data[i]));
            ++i;
            continue;
        }
        if (codePoint >= 0x10000) {
            text += QChar(QChar::highSurrogate(codePoint));
            text += QChar(QChar::lowSurrogate(codePoint));
        } else {
            text += QChar(char16_t(codePoint));
        }
        i += length;
    }
    return text;
}

QByteArray BytesFromText(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t unit = text[i].unicode();
        // Pairs must be tested before kept bytes, because the low half of a real pair can lie in
        // the same range: U+10080 is D800 DC80.
        if (QChar::isHighSurrogate(unit) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            appendUtf8(bytes, QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
            ++i;
        } else if (unit >= keptByteBase + 0x80 && unit <= keptByteBase + 0xFF) {
            bytes += char(unit - keptByteBase);
        } else if (QChar::isSurrogate(unit)) {
            appendUtf8(bytes, 0xFFFD);
        } else {
            appendUtf8(bytes, unit);
        }
    }
    return bytes;
}

bool OpenRegularFile(const QString& fileName, QFile& file)
{
    const QByteArray name = FileNameBytes(fileName);
    if (name.isEmpty())
        return false;
    // Opened without waiting (a FIFO would block the open), then checked to be a regular file.
    int fd = -1;
    do
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    struct stat facts {};
    // The checks use the descriptor, not the name, so the file checked is the file read even if
    // the name is replaced meanwhile. Once open succeeds, QFile owns the descriptor and closes it.
    if (::fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode)
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

std::optional<QByteArray> ReadRegularFile(const QString& fileName)
{
    QFile file;
    if (!OpenRegularFile(fileName, file))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // readAll reports no failure itself, so a partial read shows only here; an empty file still
    // gives an empty array, not nullopt.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}
