/*
 * Builds groups of startable programs from the desktop files below the data directories.
 * loadApplicationsMenu walks the directories in order of importance, gives each file an id and
 * hands it to readDesktopEntry, which turns away entries that must not show and fills in the rest.
 * Values stay raw in the key table until they are used, because lists, plain strings and commands
 * undo their escapes differently. The options carry the directories, locale and desktop names, so
 * a caller can replace the environment with its own. launchEntry later passes the finished
 * argument list to the WindowSystem.
 */
#include "platform/applications_menu.h"

#include "platform/window_system.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

namespace platform {

namespace {

// The registered main categories with the titles the menu shows. Audio and Video belong under
// AudioVideo, as the registry requires entries of either to name AudioVideo too.
struct MainCategory {
    const char* name;
    const char* title;
};
constexpr MainCategory kMainCategories[] = {
    {"AudioVideo", "Multimedia"}, {"Audio", "Multimedia"},    {"Video", "Multimedia"},
    {"Development", "Development"}, {"Education", "Education"}, {"Game", "Games"},
    {"Graphics", "Graphics"},      {"Network", "Internet"},    {"Office", "Office"},
    {"Science", "Science"},        {"Settings", "Settings"},   {"System", "System"},
    {"Utility", "Accessories"},
};

// The entry's own order decides, not the table's: "Qt;Video;Network" gives "AudioVideo", since
// "Qt" is not in the table and "Video" comes before "Network". Audio and Video are folded into
// AudioVideo so that the three share one group.
QString mainCategoryOf(const QStringList& categories)
{
    for (const QString& category : categories)
        for (const MainCategory& main : kMainCategories)
            if (category == QLatin1String(main.name))
                return category == QLatin1String("Audio") || category == QLatin1String("Video")
                    ? QStringLiteral("AudioVideo") : category;
    return QStringLiteral("Other");
}

// "Other" has no row in the table and gets its title from the fallback.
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
        // A backslash that ends the value has nothing to escape and is kept as it is.
        if (ch != QLatin1Char('\\') || i + 1 >= raw.size()) {
            out += ch;
            continue;
        }
        // Stepping over the escaped character keeps it from being read again: two backslashes
        // followed by "s" become one backslash and "s", not a backslash and a space.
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

// Splits at semicolons that have no backslash before them, then unescapes each item on its own.
// For example a\;b;c; gives "a;b" and "c".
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
    // The closing semicolon is optional, so text left after the last one is still an item.
    if (!item.isEmpty())
        items.append(unescapeValue(item));
    // Drops empty items, so "A;;B" gives two. A value of nothing but semicolons becomes an empty
    // list, which readDesktopEntry treats like a missing key.
    items.removeAll(QString());
    return items;
}

// The keys of the [Desktop Entry] group, values raw.
QHash<QString, QString> readMainGroup(const QString& filePath, bool* ok)
{
    QHash<QString, QString> keys;
    QFile file(filePath);
    *ok = file.open(QIODevice::ReadOnly);
    // The flag tells a file that cannot be opened from one that merely has no keys.
    if (!*ok)
        return keys;
    bool inMain = false;
    while (!file.atEnd()) {
        // Trimming also removes the line ending that readLine leaves on, which would otherwise
        // spoil the comparison with the group header.
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (inMain)
                break; // the group ends where the next begins
            // Groups that stand before the main one are passed over; their keys must not be mixed
            // in.
            inMain = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMain)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Skips a line without an equals sign (-1) and one with nothing before it (0).
        if (equals <= 0)
            continue;
        // The locale suffix stays part of the key, as in "Name[de]"; localised() looks it up in
        // that form.
        const QString key = line.left(equals).trimmed();
        if (!keys.contains(key)) // the first of duplicate keys counts
            keys.insert(key, line.mid(equals + 1).trimmed());
    }
    return keys;
}

// Locale keys to try, most specific first: lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER, lang.
QStringList localeSuffixes(const QString& locale)
{
    QString lang = locale;
    QString modifier;
    // The parts are cut off from the end of the string forwards. "de_CH.UTF-8@euro" loses "euro",
    // then "UTF-8", then "CH", leaving "de", and gives de_CH@euro, de_CH, de@euro, de.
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
    // These locales mean untranslated text, and the empty list sends localised() straight to the
    // plain key. "C.UTF-8" ends here too, because its encoding is already cut off.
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

// The first suffix whose key is present wins, even if its value is empty. An empty translated Name
// therefore makes readDesktopEntry drop the entry instead of falling back to the plain one.
QString localised(const QHash<QString, QString>& keys, const QString& key, const QStringList& suffixes)
{
    for (const QString& suffix : suffixes) {
        const QString localisedKey = key + QLatin1Char('[') + suffix + QLatin1Char(']');
        if (keys.contains(localisedKey))
            return unescapeValue(keys.value(localisedKey));
    }
    return unescapeValue(keys.value(key));
}

// The comparison is exact: "True", "1" and a missing key, which reads as an empty string, are
// false.
bool isTrue(const QString& value)
{
    return value == QLatin1String("true");
}

// False when either list is empty. With no current desktop, an entry with OnlyShowIn is therefore
// hidden and NotShowIn hides nothing.
bool intersects(const QStringList& a, const QStringList& b)
{
    return std::any_of(a.begin(), a.end(), [&](const QString& item) { return b.contains(item); });
}

// The percent sign is not among the codes, as removeFieldCodes turns "%%" into text itself.
bool isFieldCode(QChar code)
{
    return QStringLiteral("fFuUickdDnNvm").contains(code);
}

// Removes the codes inside an argument and keeps the text around them: "--file=%f" becomes
// "--file=", "100%%" becomes "100%" and "%z" stays. A single percent sign at the end is copied.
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
            // Both characters are used up together, so "%%f" gives the text "%f" and its second
            // percent sign does not start a field code.
            ++i;
            continue;
        }
        out += argument[i];
    }
    return out;
}

} // namespace

// The user's own directory goes first, and loadApplicationsMenu lets the first file with an id
// win, so a user's file replaces the system's file of the same id.
ApplicationsMenuOptions ApplicationsMenuOptions::fromEnvironment()
{
    ApplicationsMenuOptions options;
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // A variable that is set but empty counts as unset, here and for the directories below.
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    options.dataDirs << dataHome;
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        options.dataDirs << dir;
    // The first variable that is not empty decides. If none is, the locale stays empty and names
    // come untranslated.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        options.locale = qEnvironmentVariable(variable);
        if (!options.locale.isEmpty())
            break;
    }
    options.currentDesktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return options;
}

// Works in two passes: the first splits the text and notes which arguments had quotes, the second
// removes field codes. Codes cannot be judged while splitting, because an argument is known to be
// a lone code only once it is complete.
std::optional<QStringList> splitExec(const QString& exec)
{
    QStringList arguments;
    QString current;
    // Kept apart from the text in current, so that a pair of quotes with nothing between them
    // still yields an empty argument, while repeated spaces yield none.
    bool inArgument = false;
    bool quoted = false;
    bool wasQuoted = false;
    // Runs parallel to arguments, one flag for each; the two lists must be appended to together.
    QList<bool> quotedFlags;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar ch = exec[i];
        if (quoted) {
            // Before any other character the backslash is ordinary text, and so it is outside
            // quotes.
            if (ch == QLatin1Char('\\') && i + 1 < exec.size()
                && QStringLiteral("\"`$\\").contains(exec[i + 1])) {
                current += exec[++i];
            } else if (ch == QLatin1Char('"')) {
                quoted = false;
            } else {
                current += ch;
            }
        } else if (ch == QLatin1Char(' ') || ch == QLatin1Char('\t')) {
            if (inArgument) {
                arguments.append(current);
                quotedFlags.append(wasQuoted);
                current.clear();
                inArgument = wasQuoted = false;
            }
        } else if (ch == QLatin1Char('"')) {
            // A quote may also open in the middle of an argument: a"b c"d becomes the single
            // argument "ab cd", marked as quoted.
            quoted = inArgument = wasQuoted = true;
        } else {
            current += ch;
            inArgument = true;
        }
    }
    if (quoted)
        return std::nullopt;
    // The last argument usually has no space after it to close it.
    if (inArgument) {
        arguments.append(current);
        quotedFlags.append(wasQuoted);
    }

    QStringList result;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // A field code standing alone expands to nothing here: the menu starts programs without
        // files, and the icon, name and file location codes have nothing to say to a program.
        if (!quotedFlags[i] && argument.size() == 2 && argument[0] == QLatin1Char('%') && isFieldCode(argument[1]))
            continue;
        // A quoted "%f" gets here as well and becomes an empty argument instead of vanishing.
        result.append(removeFieldCodes(argument));
    }
    return result;
}

// The tests that hide an entry come first, so translations and the command are worked out only for
// entries that may show. Values compared with fixed words are used raw.
std::optional<DesktopEntry> readDesktopEntry(const QString& filePath, const QString& id,
                                             const ApplicationsMenuOptions& options)
{
    bool ok = false;
    const QHash<QString, QString> keys = readMainGroup(filePath, &ok);
    if (!ok || keys.value(QStringLiteral("Type")) != QLatin1String("Application"))
        return std::nullopt;
    if (isTrue(keys.value(QStringLiteral("Hidden"))) || isTrue(keys.value(QStringLiteral("NoDisplay"))))
        return std::nullopt;
    // An absent or empty OnlyShowIn sets no condition, hence the test for emptiness before the
    // comparison.
    const QStringList onlyShowIn = splitList(keys.value(QStringLiteral("OnlyShowIn")));
    if (!onlyShowIn.isEmpty() && !intersects(onlyShowIn, options.currentDesktops))
        return std::nullopt;
    if (intersects(splitList(keys.value(QStringLiteral("NotShowIn"))), options.currentDesktops))
        return std::nullopt;
    const QString tryExec = unescapeValue(keys.value(QStringLiteral("TryExec")));
    if (!tryExec.isEmpty()) {
        // A bare program name is searched for in PATH; an absolute path must itself be executable.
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
    entry.mainCategory = mainCategoryOf(entry.categories);
    // Two layers of escaping are undone in this order. Within quotes, \\$ in the file becomes \$
    // as a string value, and splitExec then makes it a plain $.
    const std::optional<QStringList> argv = splitExec(unescapeValue(keys.value(QStringLiteral("Exec"))));
    // The argument list is empty when Exec is missing or holds just a field code such as "%U";
    // there would be nothing to start.
    if (entry.name.isEmpty() || !argv || argv->isEmpty())
        return std::nullopt;
    entry.argv = *argv;
    return entry;
}

QList<ApplicationsGroup> loadApplicationsMenu(const ApplicationsMenuOptions& options)
{
    QSet<QString> seenIds;
    QHash<QString, ApplicationsGroup> groups;
    for (const QString& dataDir : options.dataDirs) {
        const QString applications = QDir(dataDir).filePath(QStringLiteral("applications"));
        QStringList files;
        QDirIterator it(applications, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        files.sort(); // the same menu whatever order the file system lists
        for (const QString& file : files) {
            // A file kde/foo.desktop below applications/ gets the id "kde-foo.desktop".
            const QString id = QDir(applications).relativeFilePath(file).replace(QLatin1Char('/'), QLatin1Char('-'));
            if (seenIds.contains(id))
                continue;
            // Marked before the file is read, so that an entry which is hidden or cannot be read
            // still blocks files of the same id in less important directories.
            seenIds.insert(id);
            if (std::optional<DesktopEntry> entry = readDesktopEntry(file, id, options)) {
                // The group comes into being with its first visible entry, which is why no empty
                // group can appear.
                ApplicationsGroup& group = groups[entry->mainCategory];
                group.category = entry->mainCategory;
                group.title = titleOf(entry->mainCategory);
                group.entries.append(std::move(*entry));
            }
        }
    }
    // A hash returns its groups in no fixed order; the sorting below gives the menu a stable one.
    QList<ApplicationsGroup> result = groups.values();
    for (ApplicationsGroup& group : result)
        std::sort(group.entries.begin(), group.entries.end(), [](const DesktopEntry& a, const DesktopEntry& b) {
            // Names that differ at most in letter case are ordered by id. Ids are unique here, so
            // the order is the same on every run.
            const int byName = a.name.compare(b.name, Qt::CaseInsensitive);
            return byName != 0 ? byName < 0 : a.id < b.id;
        });
    std::sort(result.begin(), result.end(), [](const ApplicationsGroup& a, const ApplicationsGroup& b) {
        const bool aOther = a.category == QLatin1String("Other");
        const bool bOther = b.category == QLatin1String("Other");
        // If exactly one of the two is "Other", a goes first just when b is that one, which puts
        // "Other" last whatever its title would sort to.
        if (aOther != bOther)
            return bOther;
        return a.title.compare(b.title, Qt::CaseInsensitive) < 0;
    });
    return result;
}

// Works on a copy of the arguments, so the entry can be launched again without a second terminal
// prefix.
bool launchEntry(const DesktopEntry& entry, WindowSystem& system)
{
    QStringList argv = entry.argv;
    if (entry.terminal)
        argv = QStringList{QStringLiteral("x-terminal-emulator"), QStringLiteral("-e")} + argv;
    return system.startProgram(argv, entry.workingDirectory);
}

} // namespace platform
