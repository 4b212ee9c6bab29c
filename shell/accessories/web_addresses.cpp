/*
 * Keeps the address history and turns a typed address into a tab caption, a URL or an error page,
 * without needing a window or an engine. The history is a plain list, oldest first: ReadWebHistory
 * filters a file into it, AddToWebHistory extends it and WriteWebHistory stores it.
 * BrowserAddressProblem tests the URL that BrowserUrl makes, so the check and the navigation judge
 * the same one.
 */
#include "shell/accessories/web_addresses.h"

#include "common/atomic_file.h"

#include <QRegularExpression>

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

QStringList mostRecent(const QStringList& history)
{
    // New addresses are appended, so the oldest stand in front: of 1003 entries mid(3) skips the
    // first three.
    return history.size() <= WebHistoryLimit ? history : history.mid(history.size() - WebHistoryLimit);
}

} // namespace

QStringList ReadWebHistory(const QString& fileName)
{
    const std::optional<QStringList> lines = ReadTextLines(fileName);
    if (!lines)
        return {};
    QStringList history;
    for (const QString& line : *lines)
        if (canBeAddress(line) && !WebHistoryHolds(history, line))
            history.append(line);
    // Cutting comes after filtering, so blank, damaged or repeated lines use up none of the limit.
    return mostRecent(history);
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
    // An address already held keeps its place; opening it again does not make it more recent.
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
    // Both texts are escaped because they land inside markup. The two-argument arg() fills both
    // places in one pass, so a "%2" within the address stays as it is.
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                          "<body style=\"font-family: sans-serif\"><h2>Cannot open \"%1\"</h2><p>%2</p></body></html>")
        .arg(address.toHtmlEscaped(), problem.toHtmlEscaped());
}
