/*
 * Reads desktop files from the data folders and turns them into menu groups, launchable commands
 * and lists of programs for a file type. The raw keys of a file's main group go through
 * entryFromKeys, which unescapes them and tests the command, so an entry that comes out of it has
 * a name and at least one argument. The options hold the folders in order of importance, and that
 * order decides which of several files with the same id counts. Exec values are handled in two
 * passes, first cut into arguments by the quoting rules and then filled with files, icon and name,
 * so a file name with spaces is never cut apart. launchEntry repeats the second pass with the real
 * files, as the stored argv was made without any.
 */
#include "platform/applications_menu.h"

#include "platform/window_system.h"

#include "common/byte_text.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <sys/stat.h>

namespace platform {

namespace {

// The registered main categories with the titles the menu shows. Audio and Video belong under
// AudioVideo, as the registry requires entries of either to name AudioVideo too.
struct MainCategory {
    const char* name;
    const char* title;
};
// The table is searched by name, so the order of its rows does not affect the result. "Other" is
// deliberately no row: mainCategoryOf and titleOf both fall back to that word, and the two must
// stay the same because the group sort looks for it.
constexpr MainCategory kMainCategories[] = {
    { "AudioVideo", "Multimedia" },   { "Audio", "Multimedia" },    { "Video", "Multimedia" },
    { "Development", "Development" }, { "Education", "Education" }, { "Game", "Games" },
    { "Graphics", "Graphics" },       { "Network", "Internet" },    { "Office", "Office" },
    { "Science", "Science" },         { "Settings", "Settings" },   { "System", "System" },
    { "Utility", "Accessories" },
};

// The entry's own order decides, not the table's: "Qt;Graphics;Office" gives Graphics, since Qt is
// not in the table and Graphics comes before Office. Audio and Video are folded into AudioVideo so
// that one Multimedia group is made instead of three with the same title.
QString mainCategoryOf(const QStringList& categories)
{
    for (const QString& category : categories)
        for (const MainCategory& main : kMainCategories)
            if (category == QLatin1String(main.name))
                return category == QLatin1String("Audio") || category == QLatin1String("Video")
                           ? QStringLiteral("AudioVideo")
                           : category;
    return QStringLiteral("Other");
}

QString titleOf(const QString& category)
{
    for (const MainCategory& main : kMainCategories)
        if (category == QLatin1String(main.name))
            return QLatin1String(main.title);
    return QStringLiteral("Other");
}

// Undoes the string escapes of a desktop file value: \s \n \t \r \\ (and \; inside lists, which
// the list splitter handles itself).
QString unescapeValue(const QString& raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar ch = raw[i];
        // A backslash at the very end has nothing to escape and is kept as it stands, which also
        // keeps the read of the next character within the string.
        if (ch != QLatin1Char('\\') || i + 1 >= raw.size()) {
            out += ch;
            continue;
        }
        const QChar next = raw[++i];
        switch (next.unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case '\\': out += QLatin1Char('\\'); break;
        default: out += QLatin1Char('\\'); out += next; // kept for the next rule (\; or Exec's quoting)
        }
    }
    return out;
}

// Splits at each ";" that has no backslash before it, then unescapes each item by itself.
// Splitting has to come first, as unescapeValue leaves "\;" as two characters. So "a\;b;c;" gives
// "a;b" and "c".
QStringList splitList(const QString& raw)
{
    QStringList items;
    QString item;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == QLatin1Char('\\') && i + 1 < raw.size() && raw[i + 1] == QLatin1Char(';')) {
            item += QLatin1Char(';');
            ++i;
        } else if (raw[i] == QLatin1Char(';')) {
            items.append(unescapeValue(item));
            item.clear();
        } else {
            item += raw[i];
        }
    }
    // The closing ";" is optional: text after the last one still counts as an item.
    if (!item.isEmpty())
        items.append(unescapeValue(item));
    // Empty items, as from ";;", are dropped, so callers can take an empty list to mean that the
    // key is missing or says nothing.
    items.removeAll(QString());
    return items;
}

// The keys of the [Desktop Entry] group, values raw.
QHash<QString, QString> readMainGroup(const QString& filePath, bool* ok)
{
    QHash<QString, QString> keys;
    QFile file(filePath);
    // A named pipe or a device in place of a desktop file would never give an end.
    *ok = QFileInfo(filePath).isFile() && file.open(QIODevice::ReadOnly);
    if (!*ok)
        return keys;
    // Lines ahead of the main group are passed over, and reading stops at the next group header,
    // so keys of later groups such as actions cannot be mistaken for the entry's own Name or Exec.
    bool inMain = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (inMain)
                break; // the group ends where the next begins
            inMain = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMain)
            continue;
        // Only the first "=" separates, so "Exec=env A=1 prog" keeps "env A=1 prog" as its value.
        // A line without "=" or with nothing before it is skipped.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (!keys.contains(key)) // the first of duplicate keys counts
            keys.insert(key, line.mid(equals + 1).trimmed());
    }
    return keys;
}

// Locale keys to try, most specific first: lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER, lang.
QStringList localeSuffixes(const QString& locale)
{
    // The parts are cut off from the end: modifier, then encoding, then country. The modifier has
    // to go first, because cutting at the dot would lose it too. "sr_RS.UTF-8@latin" gives
    // sr_RS@latin, sr_RS, sr@latin and sr.
    QString lang = locale;
    QString modifier;
    if (const qsizetype at = lang.indexOf(QLatin1Char('@')); at >= 0) {
        modifier = lang.mid(at + 1);
        lang.truncate(at);
    }
    if (const qsizetype dot = lang.indexOf(QLatin1Char('.')); dot >= 0)
        lang.truncate(dot);
    QString country;
    if (const qsizetype underscore = lang.indexOf(QLatin1Char('_')); underscore >= 0) {
        country = lang.mid(underscore + 1);
        lang.truncate(underscore);
    }
    // The test comes after the encoding is cut, so "C.UTF-8" counts as C as well. With no suffixes
    // localised goes straight to the plain key.
    if (lang.isEmpty() || lang == QLatin1String("C") || lang == QLatin1String("POSIX"))
        return {};
    QStringList suffixes;
    if (!country.isEmpty() && !modifier.isEmpty())
        suffixes << lang + QLatin1Char('_') + country + QLatin1Char('@') + modifier;
    if (!country.isEmpty())
        suffixes << lang + QLatin1Char('_') + country;
    if (!modifier.isEmpty())
        suffixes << lang + QLatin1Char('@') + modifier;
    suffixes << lang;
    return suffixes;
}

// Takes the first suffix that has a key, even if its value is empty, and otherwise the key without
// a locale. A key that is missing altogether gives an empty string.
QString localised(const QHash<QString, QString>& keys, const QString& key, const QStringList& suffixes)
{
    for (const QString& suffix : suffixes) {
        const QString localisedKey = key + QLatin1Char('[') + suffix + QLatin1Char(']');
        if (keys.contains(localisedKey))
            return unescapeValue(keys.value(localisedKey));
    }
    return unescapeValue(keys.value(key));
}

// Only the exact word counts: "True", "1" and a missing key are all false.
bool isTrue(const QString& value)
{
    return value == QLatin1String("true");
}

bool intersects(const QStringList& a, const QStringList& b)
{
    return std::any_of(a.begin(), a.end(), [&](const QString& item) { return b.contains(item); });
}

// Includes the deprecated codes, which have to be recognised so that they vanish instead of
// reaching the program as text.
bool isFieldCode(QChar code)
{
    return QStringLiteral("fFuUickdDnNvm").contains(code);
}

// Used for quoted arguments, where no field code is filled in: "%f" vanishes, "%%" becomes "%",
// and an unknown pair such as "%z" stays whole. A lone "%" at the end is copied, as no code
// follows it.
QString removeFieldCodes(const QString& argument)
{
    QString out;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        if (argument[i] == QLatin1Char('%') && i + 1 < argument.size()) {
            const QChar code = argument[i + 1];
            if (code == QLatin1Char('%'))
                out += QLatin1Char('%');
            else if (!isFieldCode(code))
                out += argument.mid(i, 2); // not a field code: the text stays
            ++i;
            continue;
        }
        out += argument[i];
    }
    return out;
}

} // namespace

ApplicationsMenuOptions ApplicationsMenuOptions::fromEnvironment()
{
    // An empty variable is treated like an unset one, so the default folders apply in both cases.
    // The user's own folder goes in first, because readEntries and mimeAppsLists take the lists as
    // running from most to least important.
    ApplicationsMenuOptions options;
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    options.dataDirs << dataHome;
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        options.dataDirs << dir;
    // The first variable that is not empty wins. If all three are empty the locale stays empty,
    // and names are then read from the keys without a locale.
    for (const char* variable : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        options.locale = qEnvironmentVariable(variable);
        if (!options.locale.isEmpty())
            break;
    }
    options.currentDesktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty())
        configHome = QDir::homePath() + QStringLiteral("/.config");
    options.configDirs << configHome;
    QString configDirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    if (configDirs.isEmpty())
        configDirs = QStringLiteral("/etc/xdg");
    for (const QString& dir : configDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        options.configDirs << dir;
    return options;
}

namespace {

// One argument of an Exec value, and whether it was written in quotes.
struct ExecArgument {
    QString text;
    // Covers the whole argument even if only part of it was in quotes, and keeps expandArguments
    // from filling in its field codes.
    bool quoted = false;
};

// The arguments of an Exec value by the quoting rules; nothing when a quote is left open.
std::optional<QList<ExecArgument>> tokenizeExec(const QString& exec)
{
    QList<ExecArgument> arguments;
    QString current;
    // Kept apart from the text so that "" still counts as an argument, an empty one, while a run
    // of blanks adds none.
    bool inArgument = false;
    bool quoted = false;
    bool wasQuoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar ch = exec[i];
        if (quoted) {
            // Inside quotes a backslash escapes only these four characters; before any other it is
            // kept as text. The value has already been through unescapeValue, so a file that needs
            // "\$" here has it written as "\\$".
            if (ch == QLatin1Char('\\') && i + 1 < exec.size() && QStringLiteral("\"`$\\").contains(exec[i + 1])) {
                current += exec[++i];
            } else if (ch == QLatin1Char('"')) {
                quoted = false;
            } else {
                current += ch;
            }
        } else if (ch == QLatin1Char(' ') || ch == QLatin1Char('\t')) {
            if (inArgument) {
                arguments.append({ current, wasQuoted });
                current.clear();
                inArgument = wasQuoted = false;
            }
        } else if (ch == QLatin1Char('"')) {
            // A quote may open in the middle of an argument without starting a new one: a"b c"d is
            // the single argument "ab cd", marked as quoted.
            quoted = inArgument = wasQuoted = true;
        } else {
            current += ch;
            inArgument = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArgument)
        arguments.append({ current, wasQuoted });
    return arguments;
}

// Codes that stand for several arguments, or for none, can only do so when they are the whole
// argument. That is why expandArguments treats them apart from codes inside other text.
bool isStandaloneCode(const ExecArgument& argument)
{
    return !argument.quoted && argument.text.size() == 2 && argument.text[0] == QLatin1Char('%')
           && isFieldCode(argument.text[1]);
}

// One command line of the arguments, with file as what %f and %u give.
QStringList expandArguments(const QList<ExecArgument>& arguments, const ExecFields& fields, const QString& file)
{
    QStringList argv;
    for (const ExecArgument& argument : arguments) {
        // A quoted argument stays exactly one argument, even when removing its codes leaves it
        // empty.
        if (argument.quoted) {
            argv.append(removeFieldCodes(argument.text));
            continue;
        }
        if (isStandaloneCode(argument)) {
            switch (argument.text[1].unicode()) {
            // The list codes append one argument per file and ignore the file parameter. With no
            // files they append nothing, so the program gets no empty argument.
            case 'F':
            case 'U': argv.append(fields.files); break;
            case 'f':
            case 'u':
                if (!file.isEmpty())
                    argv.append(file);
                break;
            case 'i':
                if (!fields.icon.isEmpty())
                    argv << QStringLiteral("--icon") << fields.icon;
                break;
            case 'c':
                if (!fields.name.isEmpty())
                    argv.append(fields.name);
                break;
            case 'k':
                if (!fields.location.isEmpty())
                    argv.append(fields.location);
                break;
            default: break; // the deprecated codes give nothing
            }
            continue;
        }
        // A code within other text is replaced in place, and the result remains one argument:
        // "--in=%f" with "/tmp/a b" gives "--in=/tmp/a b". Without a file the argument is still
        // passed, as "--in=".
        QString out;
        const QString& text = argument.text;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] != QLatin1Char('%') || i + 1 >= text.size()) {
                out += text[i];
                continue;
            }
            const QChar code = text[++i];
            switch (code.unicode()) {
            case '%': out += QLatin1Char('%'); break;
            case 'f':
            case 'u': out += file; break;
            case 'c': out += fields.name; break;
            case 'k': out += fields.location; break;
            default:
                if (!isFieldCode(code))
                    out += QLatin1Char('%') + QString(code); // not a field code: the text stays
                // a list or the icon has no place inside another argument: it gives nothing there
            }
        }
        argv.append(out);
    }
    return argv;
}

} // namespace

// Expands with no files, icon or name, so "viewer %f" gives just "viewer". Nothing comes back if a
// quote is left open; an empty Exec gives an empty list.
std::optional<QStringList> splitExec(const QString& exec)
{
    std::optional<QList<QStringList>> commands = expandExec(exec, {});
    if (!commands)
        return std::nullopt;
    return commands->value(0);
}

std::optional<QList<QStringList>> expandExec(const QString& exec, const ExecFields& fields)
{
    const std::optional<QList<ExecArgument>> arguments = tokenizeExec(exec);
    if (!arguments)
        return std::nullopt;
    // These two decide how several files are handed over. With three files "viewer %U" makes one
    // command with all three, while "viewer %f" makes three commands with one each. A list code
    // takes precedence when both kinds are there.
    bool takesList = false;
    bool takesOne = false;
    for (const ExecArgument& argument : *arguments) {
        if (argument.quoted)
            continue;
        if (isStandaloneCode(argument)
            && (argument.text[1] == QLatin1Char('F') || argument.text[1] == QLatin1Char('U')))
            takesList = true;
        else if (argument.text.contains(QLatin1String("%f")) || argument.text.contains(QLatin1String("%u")))
            takesOne = true;
    }
    QList<QStringList> commands;
    if (takesOne && !takesList && fields.files.size() > 1) {
        for (const QString& file : fields.files)
            commands.append(expandArguments(*arguments, fields, file));
    } else {
        // Also the path for no files, where value(0) gives an empty string, and for an Exec
        // without file codes, where the files are not passed on. A successful result therefore
        // holds at least one command, though its argument list may be empty.
        commands.append(expandArguments(*arguments, fields, fields.files.value(0)));
    }
    return commands;
}

namespace {

// The entry's facts from the keys of its main group; nothing without a name or a command.
std::optional<DesktopEntry> entryFromKeys(const QHash<QString, QString>& keys, const QString& filePath,
                                          const QString& id, const ApplicationsMenuOptions& options)
{
    // The checks common to menu, launchers and file associations. NoDisplay, OnlyShowIn and
    // NotShowIn are left out on purpose: they concern the menu alone and are tested in
    // readDesktopEntry.
    if (keys.value(QStringLiteral("Type")) != QLatin1String("Application")
        || isTrue(keys.value(QStringLiteral("Hidden"))))
        return std::nullopt;
    // TryExec names a program that must be present for the entry to count. An absolute path is
    // tested itself, and a bare name is looked up in the search path.
    const QString tryExec = unescapeValue(keys.value(QStringLiteral("TryExec")));
    if (!tryExec.isEmpty()) {
        const bool found = QDir::isAbsolutePath(tryExec) ? QFileInfo(tryExec).isExecutable()
                                                         : !QStandardPaths::findExecutable(tryExec).isEmpty();
        if (!found)
            return std::nullopt;
    }

    const QStringList suffixes = localeSuffixes(options.locale);
    DesktopEntry entry;
    entry.id = id;
    entry.filePath = filePath;
    entry.name = localised(keys, QStringLiteral("Name"), suffixes);
    entry.comment = localised(keys, QStringLiteral("Comment"), suffixes);
    entry.icon = localised(keys, QStringLiteral("Icon"), suffixes);
    entry.workingDirectory = unescapeValue(keys.value(QStringLiteral("Path")));
    entry.terminal = isTrue(keys.value(QStringLiteral("Terminal")));
    entry.categories = splitList(keys.value(QStringLiteral("Categories")));
    entry.mimeTypes = splitList(keys.value(QStringLiteral("MimeType")));
    entry.mainCategory = mainCategoryOf(entry.categories);
    entry.startupWMClass = unescapeValue(keys.value(QStringLiteral("StartupWMClass")));
    entry.exec = unescapeValue(keys.value(QStringLiteral("Exec")));
    // A trial expansion without files, which must come after icon, name and path are set because
    // the codes may use them. It refuses an open quote and an Exec that leaves no argument, such
    // as a lone "%f". The exec text is kept beside argv so that launchEntry can expand it again
    // with files.
    const std::optional<QList<QStringList>> commands = expandExec(entry.exec,
                                                                  { {}, entry.icon, entry.name, entry.filePath });
    if (entry.name.isEmpty() || !commands || commands->value(0).isEmpty())
        return std::nullopt;
    entry.argv = commands->value(0);
    return entry;
}

} // namespace

std::optional<DesktopEntry> readDesktopEntry(const QString& filePath, const QString& id,
                                             const ApplicationsMenuOptions& options)
{
    bool ok = false;
    const QHash<QString, QString> keys = readMainGroup(filePath, &ok);
    if (!ok || isTrue(keys.value(QStringLiteral("NoDisplay"))))
        return std::nullopt;
    // An entry with OnlyShowIn needs at least one of its desktops among the current ones. If the
    // environment names no desktop, such an entry is left out, while NotShowIn then excludes
    // nothing.
    const QStringList onlyShowIn = splitList(keys.value(QStringLiteral("OnlyShowIn")));
    if (!onlyShowIn.isEmpty() && !intersects(onlyShowIn, options.currentDesktops))
        return std::nullopt;
    if (intersects(splitList(keys.value(QStringLiteral("NotShowIn"))), options.currentDesktops))
        return std::nullopt;
    return entryFromKeys(keys, filePath, id, options);
}

// Gives the name even if entryFromKeys would refuse the file, so that whyTargetCannotOpen can name
// a launcher whose program is missing. An unreadable file gives an empty string.
QString readDesktopEntryName(const QString& filePath, const ApplicationsMenuOptions& options)
{
    bool ok = false;
    const QHash<QString, QString> keys = readMainGroup(filePath, &ok);
    return ok ? localised(keys, QStringLiteral("Name"), localeSuffixes(options.locale)) : QString();
}

// For a launcher named by its path: the menu's visibility keys are not consulted, and the id is
// the bare file name, without the subfolder part that readEntries adds.
std::optional<DesktopEntry> readLauncher(const QString& filePath, const ApplicationsMenuOptions& options)
{
    bool ok = false;
    const QHash<QString, QString> keys = readMainGroup(filePath, &ok);
    if (!ok)
        return std::nullopt;
    return entryFromKeys(keys, filePath, QFileInfo(filePath).fileName(), options);
}

namespace {

// Every desktop file of the data folders that read gives an entry for, by desktop file id: an id
// found in several folders counts only in the most important one, also when that one hides it.
QList<DesktopEntry> readEntries(const ApplicationsMenuOptions& options,
                                const std::function<std::optional<DesktopEntry>(const QString&, const QString&)>& read)
{
    QSet<QString> seenIds;
    QList<DesktopEntry> entries;
    for (const QString& dataDir : options.dataDirs) {
        const QString applications = QDir(dataDir).filePath(QStringLiteral("applications"));
        QStringList files;
        QDirIterator it(applications, { QStringLiteral("*.desktop") }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        files.sort(); // the same menu whatever order the file system lists
        for (const QString& file : files) {
            // Subfolders become part of the id: "applications/tools/viewer.desktop" has the id
            // "tools-viewer.desktop".
            const QString id = QDir(applications).relativeFilePath(file).replace(QLatin1Char('/'), QLatin1Char('-'));
            if (seenIds.contains(id))
                continue;
            // Noted before the file is read, so a file that is refused still hides the same id in
            // less important folders. This is how a user's copy with Hidden=true removes an
            // installed program.
            seenIds.insert(id);
            if (std::optional<DesktopEntry> entry = read(file, id))
                entries.append(std::move(*entry));
        }
    }
    return entries;
}

} // namespace

QList<ApplicationsGroup> loadApplicationsMenu(const ApplicationsMenuOptions& options)
{
    QHash<QString, ApplicationsGroup> groups;
    const auto read = [&](const QString& file, const QString& id) { return readDesktopEntry(file, id, options); };
    for (DesktopEntry& entry : readEntries(options, read)) {
        ApplicationsGroup& group = groups[entry.mainCategory];
        group.category = entry.mainCategory;
        group.title = titleOf(entry.mainCategory);
        group.entries.append(std::move(entry));
    }
    // A hash gives its values in no fixed order, so both the entries and the groups are sorted
    // below. The id settles equal names, which keeps the menu the same from one run to the next.
    QList<ApplicationsGroup> result = groups.values();
    for (ApplicationsGroup& group : result)
        std::sort(group.entries.begin(), group.entries.end(), [](const DesktopEntry& a, const DesktopEntry& b) {
            const int byName = a.name.compare(b.name, Qt::CaseInsensitive);
            return byName != 0 ? byName < 0 : a.id < b.id;
        });
    std::sort(result.begin(), result.end(), [](const ApplicationsGroup& a, const ApplicationsGroup& b) {
        const bool aOther = a.category == QLatin1String("Other");
        const bool bOther = b.category == QLatin1String("Other");
        // Puts "Other" behind all the titled groups: if only one of the two is "Other", the first
        // sorts earlier exactly when it is the second that is "Other".
        if (aOther != bOther)
            return bOther;
        return a.title.compare(b.title, Qt::CaseInsensitive) < 0;
    });
    return result;
}

QString iconForWindowClass(const QString& className, const QList<DesktopEntry>& entries)
{
    if (className.isEmpty())
        return {};
    const auto matches = [&](const QString& text) { return text.compare(className, Qt::CaseInsensitive) == 0; };
    // The program's own claim first: ids are often not the class ("debian-xterm" for "XTerm").
    for (const DesktopEntry& entry : entries)
        if (matches(entry.startupWMClass))
            return entry.icon;
    // A second pass over the whole list, so that a matching StartupWMClass anywhere beats a
    // matching id further up. The id is tried without its ending, then by its last dotted part:
    // "org.example.Viewer.desktop" matches the class "viewer".
    for (const DesktopEntry& entry : entries) {
        QString stem = entry.id;
        if (stem.endsWith(QLatin1String(".desktop")))
            stem.chop(8);
        if (matches(stem) || matches(stem.section(QLatin1Char('.'), -1)))
            return entry.icon;
    }
    return {};
}

// Unlike loadApplicationsMenu this keeps entries that the menu leaves out by NoDisplay, OnlyShowIn
// or NotShowIn. They come in folder and path order, not sorted by name.
QList<DesktopEntry> loadApplicationEntries(const ApplicationsMenuOptions& options)
{
    return readEntries(options, [&](const QString& file, const QString& id) -> std::optional<DesktopEntry> {
        bool ok = false;
        const QHash<QString, QString> keys = readMainGroup(file, &ok);
        return ok ? entryFromKeys(keys, file, id, options) : std::nullopt;
    });
}

namespace {

// A desktop file the desktop may run: marked as trusted by being executable, or installed.
bool isTrustedDesktopFile(const QString& target, const ApplicationsMenuOptions& options)
{
    if (!target.endsWith(QLatin1String(".desktop")))
        return false;
    const QFileInfo file(target);
    if (!file.isFile())
        return false;
    // A launcher that only arrived in a folder (a download, an archive) runs no command unasked.
    if (file.isExecutable())
        return true;
    // Both paths are resolved first, so a link on the desktop to an installed file counts as
    // installed, and a link inside an applications folder that leads elsewhere does not.
    const QString canonical = file.canonicalFilePath();
    for (const QString& dataDir : options.dataDirs) {
        const QString applications = QDir(dataDir).filePath(QStringLiteral("applications"));
        const QString root = QFileInfo(applications).canonicalFilePath();
        // A missing folder resolves to an empty root, which would otherwise make "/" the prefix
        // and match every file. The added slash keeps a sibling such as "applications-old" from
        // matching "applications".
        if (!root.isEmpty() && canonical.startsWith(root + QLatin1Char('/')))
            return true;
    }
    return false;
}

bool programFound(const QString& program)
{
    return QDir::isAbsolutePath(program) ? QFileInfo(program).isExecutable()
                                         : !QStandardPaths::findExecutable(program).isEmpty();
}

} // namespace

// The permission check comes before any reading. An empty result may mean that the file may not be
// run or that it gives no usable entry; whyTargetCannotOpen can explain some of these cases.
std::optional<DesktopEntry> trustedLauncher(const QString& target, const ApplicationsMenuOptions& options)
{
    if (!isTrustedDesktopFile(target, options))
        return std::nullopt;
    return readLauncher(target, options);
}

// Returns a sentence for the user, or an empty string when no reason is found. An empty answer is
// no promise that opening will work: the checks here cover only a missing target and a launcher's
// missing program.
QString whyTargetCannotOpen(const QString& target, const ApplicationsMenuOptions& options)
{
    if (target.isEmpty())
        return QStringLiteral("There is nothing to open.");
    // A local file is named by its bytes (the name may be no UTF-8); an address is the opener's.
    if (target.startsWith(QLatin1Char('/'))) {
        struct stat status {};
        // Only a missing file or path part is reported, and a link to nothing counts as missing
        // too. Other failures, such as a folder that may not be searched, do not show that the
        // file is gone and are left to the opener.
        if (::stat(FileNameBytes(target).constData(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR))
            return QStringLiteral("It is not there: it was removed or renamed, or its drive is not mounted.");
    }
    if (!isTrustedDesktopFile(target, options))
        return QString();
    bool ok = false;
    const QHash<QString, QString> keys = readMainGroup(target, &ok);
    if (!ok || keys.value(QStringLiteral("Type")) != QLatin1String("Application")
        || isTrue(keys.value(QStringLiteral("Hidden"))))
        return QString();
    // TryExec is asked first, as it is what entryFromKeys tests; without it the first word of Exec
    // names the program.
    QString program = unescapeValue(keys.value(QStringLiteral("TryExec")));
    if (program.isEmpty())
        program = splitExec(unescapeValue(keys.value(QStringLiteral("Exec")))).value_or(QStringList()).value(0);
    if (program.isEmpty() || programFound(program))
        return QString();
    const QString name = readDesktopEntryName(target, options);
    return QStringLiteral("The program \"%1\" of the launcher \"%2\" is not installed (%3).")
        .arg(program, name.isEmpty() ? QFileInfo(target).fileName() : name, target);
}

namespace {

// The desktop file ids a group of a mimeapps.list gives for a type, in order.
QStringList associationsIn(const QString& file, const QString& group, const QString& mimeType)
{
    // A missing or unreadable list gives no associations, which is the ordinary case for most of
    // the folders. The first line for the type within the group counts, and later ones are not
    // read.
    QFile list(file);
    if (!QFileInfo(file).isFile() || !list.open(QIODevice::ReadOnly))
        return {};
    bool inGroup = false;
    while (!list.atEnd()) {
        const QString line = QString::fromUtf8(list.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1Char('[') + group + QLatin1Char(']');
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (inGroup && equals > 0 && line.left(equals).trimmed() == mimeType)
            return splitList(line.mid(equals + 1).trimmed());
    }
    return {};
}

// The mimeapps.list files, most important first.
QStringList mimeAppsLists(const ApplicationsMenuOptions& options)
{
    // Configuration folders come before data folders, so a user's choice is ahead of the system's
    // when applicationsFor collects the ids.
    QStringList files;
    for (const QString& dir : options.configDirs)
        files << QDir(dir).filePath(QStringLiteral("mimeapps.list"));
    for (const QString& dir : options.dataDirs)
        files << QDir(dir).filePath(QStringLiteral("applications/mimeapps.list"));
    return files;
}

} // namespace

QList<DesktopEntry> applicationsFor(const QString& mimeType, const ApplicationsMenuOptions& options)
{
    // Entries kept out of the menu (NoDisplay) still open files: that is what many are for.
    const auto read = [&](const QString& file, const QString& id) -> std::optional<DesktopEntry> {
        bool ok = false;
        const QHash<QString, QString> keys = readMainGroup(file, &ok);
        return ok ? entryFromKeys(keys, file, id, options) : std::nullopt;
    };
    QList<DesktopEntry> all = readEntries(options, read);
    std::sort(all.begin(), all.end(), [](const DesktopEntry& a, const DesktopEntry& b) {
        const int byName = a.name.compare(b.name, Qt::CaseInsensitive);
        return byName != 0 ? byName < 0 : a.id < b.id;
    });
    // Holds pointers into the list above, so that list must not be sorted, extended or otherwise
    // changed from here on.
    QHash<QString, const DesktopEntry*> byId;
    for (const DesktopEntry& entry : all)
        byId.insert(entry.id, &entry);

    QStringList removed;
    QStringList wanted;
    // The defaults of all lists are collected before any added association, hence the second loop.
    // A default from the least important list still comes ahead of an association added in the
    // most important one.
    for (const QString& file : mimeAppsLists(options)) {
        removed += associationsIn(file, QStringLiteral("Removed Associations"), mimeType);
        wanted += associationsIn(file, QStringLiteral("Default Applications"), mimeType);
    }
    for (const QString& file : mimeAppsLists(options))
        wanted += associationsIn(file, QStringLiteral("Added Associations"), mimeType);

    QList<DesktopEntry> result;
    QSet<QString> taken;
    // Keeps the first place an entry gets and skips later ones. A removal in any list applies to
    // every source, even to a default named in another list, so the removed ids must be complete
    // before the first call.
    auto take = [&](const DesktopEntry& entry) {
        if (!taken.contains(entry.id) && !removed.contains(entry.id)) {
            taken.insert(entry.id);
            result.append(entry);
        }
    };
    // An id in a list may belong to a program that is no longer installed; the lookup then gives
    // null and the id is passed over.
    for (const QString& id : wanted)
        if (const DesktopEntry* entry = byId.value(id))
            take(*entry);
    // After the listed programs come those that declare the type themselves, by name, and then
    // those that declare only a more general one, as a text/plain editor does for text/x-csrc.
    QStringList types { mimeType };
    types += QMimeDatabase().mimeTypeForName(mimeType).allAncestors();
    for (const QString& type : types)
        for (const DesktopEntry& entry : all)
            if (entry.mimeTypes.contains(type))
                take(entry);
    return result;
}

bool launchEntry(const DesktopEntry& entry, WindowSystem& system, const QStringList& files)
{
    // An entry made in code may carry only its arguments.
    std::optional<QList<QStringList>> commands =
        entry.exec.isEmpty() ? std::optional<QList<QStringList>>(QList<QStringList> { entry.argv })
                             : expandExec(entry.exec, { files, entry.icon, entry.name, entry.filePath });
    if (!commands || commands->isEmpty())
        return false;
    // Never the shell's own folder: a program expects to start where its entry says, else at home.
    const QString folder = entry.workingDirectory.isEmpty() ? QDir::homePath() : entry.workingDirectory;
    bool started = true;
    // Copied for each round because the terminal words may be put in front. One command is started
    // per round, so an entry that takes a single file is started once for each file.
    for (QStringList argv : *commands) {
        if (argv.isEmpty())
            return false;
        if (entry.terminal)
            argv = QStringList { QStringLiteral("x-terminal-emulator"), QStringLiteral("-e") } + argv;
        // The call stands before the && so that the remaining files are still started after one
        // has failed. The result is true only if every start succeeded.
        started = system.startProgram(argv, folder) && started;
    }
    return started;
}

} // namespace platform
