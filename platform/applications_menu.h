// The applications menu: the programs the desktop offers, read from the freedesktop desktop entries
// (applications/ under XDG_DATA_HOME and XDG_DATA_DIRS), grouped by their main category. This is
// the model; platform/ui shows it as a popup menu.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

class WindowSystem;

// One program of the menu.
struct DesktopEntry {
    QString id; // desktop file id: path below applications/ with '/' as '-'
    QString filePath;
    QString name;             // Name in the user's language
    QString comment;          // Comment in the user's language
    QString icon;             // Icon: a theme icon name or an absolute file
    QString exec;             // Exec with its string escapes undone, field codes kept
    QStringList argv;         // Exec split into arguments, started without files
    QString workingDirectory; // Path
    bool terminal = false;    // Terminal: runs in a terminal window
    QStringList categories;
    QStringList mimeTypes;  // MimeType: the file types it opens
    QString mainCategory;   // the first registered main category of categories, else "Other"
    QString startupWMClass; // StartupWMClass: the WM_CLASS class its windows carry

    bool operator==(const DesktopEntry&) const = default;
};

// The entries of one main category, sorted by name (letter case ignored).
struct ApplicationsGroup {
    QString category; // "AudioVideo", "Development", ..., "Other"
    QString title;    // what the menu shows: "Multimedia", "Development", ..., "Other"
    QList<DesktopEntry> entries;

    bool operator==(const ApplicationsGroup&) const = default;
};

// Where and how the entries are read.
struct ApplicationsMenuOptions {
    QStringList dataDirs;        // most important first; each holds an applications/ folder
    QStringList configDirs;      // most important first; each may hold a mimeapps.list
    QString locale;              // "de_CH.UTF-8@euro" style; empty: untranslated names
    QStringList currentDesktops; // XDG_CURRENT_DESKTOP split at ':', for OnlyShowIn / NotShowIn

    // From the environment: XDG_DATA_HOME (~/.local/share) then XDG_DATA_DIRS
    // (/usr/local/share:/usr/share), the message locale (LC_ALL, LC_MESSAGES, LANG) and
    // XDG_CURRENT_DESKTOP; XDG_CONFIG_HOME (~/.config) then XDG_CONFIG_DIRS (/etc/xdg).
    static ApplicationsMenuOptions fromEnvironment();
};

// The menu: groups ordered by title with "Other" last, empty groups left out. An entry is shown
// when its type is Application, it has a name and a command, its TryExec program exists, it is
// neither Hidden nor NoDisplay, and OnlyShowIn / NotShowIn let it show on the current desktop. A
// desktop file id found in several folders counts only in the most important one, also when that
// one hides it. Files that cannot be read or whose Exec is malformed are skipped.
QList<ApplicationsGroup> loadApplicationsMenu(const ApplicationsMenuOptions& options);

// The applications that open files of mimeType, for "Open With": the defaults of the
// mimeapps.list files first (in their order, the most important file first), then the added
// associations, then every other shown entry whose MimeType names the type, then those naming a
// type it inherits from ("text/plain" for a C source); each once, the removed associations left out.
QList<DesktopEntry> applicationsFor(const QString& mimeType, const ApplicationsMenuOptions& options);

// The Icon= of the entry that a window of this WM_CLASS class belongs to: the entry whose
// StartupWMClass is the class, else the one whose desktop file id without ".desktop" (or its last
// dotted part, "App" of "org.example.App.desktop") is the class, letter case ignored everywhere.
// Empty for an empty class, when no entry matches, or when the matching entry names no icon.
QString iconForWindowClass(const QString& className, const QList<DesktopEntry>& entries);

// Every program's entry of the data folders, shown in the menu or not (NoDisplay, OnlyShowIn):
// the Application entries with a name and a command, not Hidden, whose TryExec program exists;
// a desktop file id counts only in the most important folder that has it.
QList<DesktopEntry> loadApplicationEntries(const ApplicationsMenuOptions& options);

// Reads one desktop file as the menu does; nothing when the entry is not to be shown.
std::optional<DesktopEntry> readDesktopEntry(const QString& filePath, const QString& id,
                                             const ApplicationsMenuOptions& options);

// The Name of a desktop file's [Desktop Entry] group in the user's language (options.locale),
// whatever the entry's type; empty when it has none or is no regular file that can be read.
QString readDesktopEntryName(const QString& filePath, const ApplicationsMenuOptions& options);

// Reads a desktop file that stands on the desktop as a launcher: an Application entry with a name
// and a command, whatever its menu keys (NoDisplay, OnlyShowIn) say. Nothing for other files, a
// Hidden (deleted) entry, or one whose TryExec program is missing.
std::optional<DesktopEntry> readLauncher(const QString& filePath, const ApplicationsMenuOptions& options);

// The launcher a target names, when the desktop may run it on a double-click: a desktop file the
// user has marked as trusted by making it executable (as file managers ask), or one installed in
// an applications/ folder of options.dataDirs. Nothing for any other target, which is a document.
std::optional<DesktopEntry> trustedLauncher(const QString& target, const ApplicationsMenuOptions& options);

// Why a target cannot be opened, told before any opener is asked; empty when nothing stands in
// the way. An absolute path that does not exist; a launcher the desktop would run (trustedLauncher)
// whose program (TryExec, else the first word of Exec) is not installed, by the program's name.
QString whyTargetCannotOpen(const QString& target, const ApplicationsMenuOptions& options);

// Splits an Exec value (string escapes already undone) into arguments by the desktop entry quoting
// rules: arguments are separated by spaces; a double-quoted argument may hold spaces, and in it a
// backslash escapes '"', '`', '$' and '\'. Field codes (%f, %U, %i, ...) are removed: a field code
// alone drops its argument; "%%" is a literal '%'. Nothing when a quote is left open.
std::optional<QStringList> splitExec(const QString& exec);

// What the field codes of an Exec value stand for when its program starts.
struct ExecFields {
    QStringList files; // local files, for %f %F and (as paths, which the rules allow) %u %U
    QString icon;      // %i: "--icon" and this, when it is not empty
    QString name;      // %c: the entry's name in the user's language
    QString location;  // %k: the desktop file
};

// The command lines an Exec value runs with these fields. %F and %U stand alone and give every
// file, each its own argument; %f and %u give one file, so several files start the program once
// each; %c, %k, %f and %u may stand inside an argument; a code with nothing to give drops an
// argument it stands alone in; codes inside quotes are removed. Nothing when a quote is open.
std::optional<QList<QStringList>> expandExec(const QString& exec, const ExecFields& fields);

// Starts the entry's program with files through system (a terminal entry inside
// x-terminal-emulator), never through a shell, in the entry's Path or else the user's home.
// False when a command could not be started or the entry has none.
bool launchEntry(const DesktopEntry& entry, WindowSystem& system, const QStringList& files = {});

} // namespace platform
