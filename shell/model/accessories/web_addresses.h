#pragma once
// The web browser's rules without a browser: the address history kept in "web_history.txt", the
// tab caption made from an address, and how a typed address reaches the browser control.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

// The most addresses the history keeps; beyond it the oldest go, so the file cannot grow for ever.
inline constexpr qsizetype WebHistoryLimit = 1000;

// The history in a file, in the file's order: the most recent WebHistoryLimit lines that can be
// an address (not blank, no control characters, at most 64 Ki characters), once each ignoring
// letter case (where it was last used). Read from the file's end: it stops at the last address it
// keeps, its time grows at most in proportion to the file and its memory not with the file. A damaged or binary file gives what is readable; a missing
// one, or one that is no regular file, gives none.
QStringList ReadWebHistory(const QString& fileName);

// Writes the most recent WebHistoryLimit addresses, one a line, replacing the file atomically.
// Raises FileCreateError when the file cannot be written; the old file then stays as it was.
void WriteWebHistory(const QString& fileName, const QStringList& history);

// Appends the address unless the history holds it already, compared without regard to letter
// case, and drops the oldest beyond WebHistoryLimit. True when it was appended.
bool AddToWebHistory(QStringList& history, const QString& address);

// Whether the history holds the address, compared without regard to letter case.
bool WebHistoryHolds(const QStringList& history, const QString& address);

// The longest tab caption; a longer address is shortened to it.
inline constexpr qsizetype PageCaptionLimit = 20;

// The tab caption for an address. Up to PageCaptionLimit characters: the address; after the
// first "." when it holds "www."; after the first "/" and the character after it when it holds
// "http://" (this rule wins). A longer address gets the same rules, loses any "<scheme>://" left
// in front, and is cut to PageCaptionLimit characters ending in "…".
QString PageCaption(const QString& address);

// The address as the browser control takes it: an absolute local path ("/...") is that file,
// anything else is read as written (no scheme is guessed or added).
QUrl BrowserUrl(const QString& address);

// Why the browser control cannot open the address as written, or nothing when it can: it names
// no scheme ("www.example.org"), or it is no valid address.
std::optional<QString> BrowserAddressProblem(const QString& address);

// The page shown in place of an address the browser control refuses: the address and why.
QString AddressProblemPage(const QString& address, const QString& problem);

// The file a download is saved to in folder (no "/" at its end): the name the site suggests, only
// its last part ("../x" is "x", none is "download"), made unique while taken(path) holds by
// " (1)", " (2)", ... before its extension ("report (1).pdf"), so no file is ever overwritten.
QString UniqueDownloadPath(const QString& folder, const QString& suggestedName,
                           const std::function<bool(const QString& path)>& taken);

// The status bar's text for a download: its name and how far it has come, then where it was
// saved or why it failed.
QString DownloadStatusText(const QString& file, qint64 received, qint64 total, bool finished, const QString& failure);
