#include "shell/model/accessories/web_addresses.h"

#include "common/atomic_file.h"
#include "common/byte_text.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Longer lines are no address anyone typed or loaded: they come from a damaged or foreign file.
constexpr qsizetype longestAddress = 64 * 1024;

bool canBeAddress(const QString& line)
{
    if (line.trimmed().isEmpty() || line.size() > longestAddress)
        return false;
    for (const QChar c : line) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F)
            return false;
    }
    return true;
}

// The bytes of a line that can hold longestAddress characters (UTF-8 takes at most 4 a character).
constexpr qsizetype longestLineBytes = 4 * longestAddress;
// How much of the file is read at a time, from its end backwards.
constexpr qint64 blockBytes = 64 * 1024;

// Walks a file's lines from the last to the first, reading it in blocks from its end, so that
// the most recent lines are found without reading (or holding) the rest. A line longer than
// longestLineBytes is passed over whole, never gathered.
class LinesFromTheEnd {
public:
    explicit LinesFromTheEnd(QFile& file) : m_file(file), m_position(file.size()) {}

    // The next line towards the start of the file, without its line break; false at the start.
    bool previous(QByteArray& line)
    {
        for (;;) {
            // A break in what is held ends the line after it.
            const qsizetype at = lastBreak();
            if (at >= 0) {
                line = m_held.sliced(at + 1);
                m_held.truncate(at);
                const bool overlong = std::exchange(m_overlong, false);
                if (!overlong)
                    return true;
                continue;
            }
            if (m_position == 0 || m_file.error() != QFileDevice::NoError) {
                if (m_done)
                    return false;
                m_done = true;
                line = m_held;
                m_held.clear();
                if (line.startsWith("\xEF\xBB\xBF")) // a byte order mark is no text
                    line.remove(0, 3);
                return !std::exchange(m_overlong, false);
            }
            // A line that runs on past the bound is dropped; its start is still to be found.
            if (m_held.size() > longestLineBytes) {
                m_held.clear();
                m_overlong = true;
            }
            const qint64 size = std::min(blockBytes, m_position);
            m_position -= size;
            QByteArray block(size, Qt::Uninitialized);
            if (!m_file.seek(m_position) || m_file.read(block.data(), size) != size) {
                m_position = 0;
                continue;
            }
            m_held.prepend(block);
        }
    }

private:
    qsizetype lastBreak() const
    {
        for (qsizetype i = m_held.size() - 1; i >= 0; --i)
            if (m_held[i] == '\n' || m_held[i] == '\r')
                return i;
        return -1;
    }

    QFile& m_file;
    qint64 m_position; // where the part not yet read ends
    QByteArray m_held; // read, not yet handed out: the end of a line whose start is not read
    bool m_overlong = false;
    bool m_done = false;
};

QStringList mostRecent(const QStringList& history)
{
    return history.size() <= WebHistoryLimit ? history : history.mid(history.size() - WebHistoryLimit);
}

} // namespace

QStringList ReadWebHistory(const QString& fileName)
{
    QFile file;
    if (!OpenRegularFile(fileName, file))
        return {};
    // From the end: the first time an address is met is its most recent use, and the read ends
    // with the WebHistoryLimit-th address, however long the file.
    LinesFromTheEnd lines(file);
    QStringList newestFirst;
    QSet<QString> held; // letter case folded
    QByteArray bytes;
    while (newestFirst.size() < WebHistoryLimit && lines.previous(bytes)) {
        const QString line = TextFromBytes(bytes);
        if (canBeAddress(line) && !held.contains(line.toCaseFolded())) {
            held.insert(line.toCaseFolded());
            newestFirst.append(line);
        }
    }
    std::reverse(newestFirst.begin(), newestFirst.end());
    return newestFirst;
}

void WriteWebHistory(const QString& fileName, const QStringList& history)
{
    WriteTextLines(fileName, mostRecent(history));
}

bool WebHistoryHolds(const QStringList& history, const QString& address)
{
    return history.contains(address, Qt::CaseInsensitive);
}

bool AddToWebHistory(QStringList& history, const QString& address)
{
    if (WebHistoryHolds(history, address))
        return false;
    history.append(address);
    while (history.size() > WebHistoryLimit)
        history.removeFirst();
    return true;
}

QString PageCaption(const QString& address)
{
    QString caption = address;
    if (address.contains(QLatin1String("www.")))
        caption = address.mid(address.indexOf(u'.') + 1);
    if (address.contains(QLatin1String("http://")))
        caption = address.mid(address.indexOf(u'/') + 2);
    if (address.size() <= PageCaptionLimit)
        return caption;
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    caption.remove(scheme);
    if (caption.size() > PageCaptionLimit)
        caption = caption.left(PageCaptionLimit - 1) + QChar(0x2026);
    return caption;
}

QUrl BrowserUrl(const QString& address)
{
    if (address.startsWith(u'/'))
        return QUrl::fromLocalFile(address);
    return QUrl(address, QUrl::TolerantMode);
}

std::optional<QString> BrowserAddressProblem(const QString& address)
{
    const QUrl url = BrowserUrl(address);
    if (!url.isValid())
        return QStringLiteral("This is no valid address: %1").arg(url.errorString());
    if (url.scheme().isEmpty())
        return QStringLiteral("The address names no scheme. Write it in full, as "
                              "\"https://%1\", or give a file as \"/folder/file.html\".")
            .arg(address);
    return std::nullopt;
}

QString AddressProblemPage(const QString& address, const QString& problem)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                          "<body style=\"font-family: sans-serif\"><h2>Cannot open \"%1\"</h2><p>%2</p></body></html>")
        .arg(address.toHtmlEscaped(), problem.toHtmlEscaped());
}

QString UniqueDownloadPath(const QString& folder, const QString& suggestedName,
                           const std::function<bool(const QString& path)>& taken)
{
    QString name = suggestedName.section(u'/', -1).trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("download");
    // The extension starts at the last dot that does not lead the name (".bashrc" has none).
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    QString path = folder + u'/' + name;
    for (int n = 1; taken(path); ++n)
        path = QStringLiteral("%1/%2 (%3)%4").arg(folder, stem).arg(n).arg(extension);
    return path;
}

namespace {

QString byteSize(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 bytes").arg(bytes);
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg(double(bytes) / 1024.0, 0, 'f', 1);
    return QStringLiteral("%1 MB").arg(double(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
}

} // namespace

QString DownloadStatusText(const QString& file, qint64 received, qint64 total, bool finished, const QString& failure)
{
    const QString name = file.section(u'/', -1);
    if (!failure.isEmpty())
        return QStringLiteral("Download of \"%1\" failed: %2").arg(name, failure);
    if (finished)
        return QStringLiteral("Downloaded \"%1\" (%2)").arg(file, byteSize(received));
    if (total > 0)
        return QStringLiteral("Downloading \"%1\": %2 % of %3")
            .arg(name)
            .arg(received * 100 / total)
            .arg(byteSize(total));
    return QStringLiteral("Downloading \"%1\": %2").arg(name, byteSize(received));
}
