/*
 * Gathers facts about the machine from /proc, the account database, fontconfig and the dynamic
 * loader. For memory and processor, a read function fetches the text, procFields cuts it into key
 * and value pairs, and a parse function picks out the keys it knows, so parsing works without the
 * real files. The folder lookups build on each other: systemRootFolder derives its answer from
 * systemLibraryFolder. A fact that cannot be determined comes back as an empty optional or list,
 * not as a guessed value.
 */
#include "platform/system_facts.h"

#include "common/byte_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <algorithm>
#include <cmath>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <pwd.h>
#include <unistd.h>

namespace platform {

namespace {

// The "<key>: <value>" lines of a /proc file, up to the first empty line (the first processor).
QList<std::pair<QByteArray, QByteArray>> procFields(QByteArrayView text, bool firstBlockOnly)
{
    QList<std::pair<QByteArray, QByteArray>> fields;
    for (const QByteArray& line : QByteArray(text.data(), text.size()).split('\n')) {
        if (line.trimmed().isEmpty()) {
            // Blank lines ahead of the first field do not end the block, since fields is still
            // empty then.
            if (firstBlockOnly && !fields.isEmpty())
                break;
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        // Splits at the first colon, so a value may contain more of them; a line with no key
        // before its colon is dropped.
        if (colon > 0)
            fields.append({ line.left(colon).trimmed(), line.mid(colon + 1).trimmed() });
    }
    return fields;
}

// "16318080 kB" as a number of KiB.
std::optional<qint64> kibValue(const QByteArray& value)
{
    const QList<QByteArray> parts = value.simplified().split(' ');
    bool ok = false;
    const qint64 number = parts.value(0).toLongLong(&ok);
    // A bare number without a unit is accepted as it stands, but a unit other than kB makes the
    // value missing rather than wrongly scaled.
    if (!ok || number < 0 || (parts.size() > 1 && parts[1] != "kB"))
        return std::nullopt;
    return number;
}

std::optional<QByteArray> procFile(const char* name)
{
    // /proc files report a size of 0, so they are read to their end rather than by size.
    QFile file(QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

MemoryStatus parseMemInfo(QByteArrayView text)
{
    std::optional<qint64> total, available, free, buffers, cached;
    for (const auto& [key, value] : procFields(text, false)) {
        if (key == "MemTotal")
            total = kibValue(value);
        else if (key == "MemAvailable")
            available = kibValue(value);
        else if (key == "MemFree")
            free = kibValue(value);
        else if (key == "Buffers")
            buffers = kibValue(value);
        else if (key == "Cached")
            cached = kibValue(value);
    }
    MemoryStatus status;
    status.totalKiB = total;
    if (!available && free && buffers && cached)
        available = *free + *buffers + *cached;
    // With a total of 16000000 and 4000000 available this gives 100 * 12000000 / 16000000 = 75. A
    // zero total would divide by zero, and more available than total would give a negative load;
    // both leave the percentage missing while totalKiB is still reported.
    if (total && *total > 0 && available && *available <= *total)
        status.loadPercent = int(std::lround(100.0 * double(*total - *available) / double(*total)));
    return status;
}

MemoryStatus readMemoryStatus()
{
    const std::optional<QByteArray> text = procFile("/proc/meminfo");
    return text ? parseMemInfo(*text) : MemoryStatus {};
}

ProcessorFacts parseCpuInfo(QByteArrayView text)
{
    ProcessorFacts facts;
    for (const auto& [key, value] : procFields(text, true)) {
        if (key == "model name" && !value.isEmpty())
            facts.name = QString::fromUtf8(value.simplified());
        else if (key == "flags") {
            // Split into words so that flags match whole: "mmxext" alone does not set mmx.
            // Assigning here turns the three optionals from missing into a definite true or false.
            const QList<QByteArray> flags = value.simplified().split(' ');
            facts.amd3DNow = flags.contains("3dnow");
            facts.modelSpecificRegisters = flags.contains("msr");
            facts.mmx = flags.contains("mmx");
        }
    }
    return facts;
}

ProcessorFacts readProcessorFacts()
{
    const std::optional<QByteArray> text = procFile("/proc/cpuinfo");
    return text ? parseCpuInfo(*text) : ProcessorFacts {};
}

std::optional<QString> accountOwnerName()
{
    passwd entry {};
    passwd* found = nullptr;
    QByteArray buffer(16384, Qt::Uninitialized);
    // The strings that found points to lie in buffer, so it must live until they are converted
    // below. A return of 0 with found still null means that the user id has no entry.
    if (getpwuid_r(getuid(), &entry, buffer.data(), size_t(buffer.size()), &found) != 0 || !found)
        return std::nullopt;
    // "Full Name,Room 4,," yields "Full Name"; ",Room 4" yields an empty string and falls back to
    // the login name.
    const QString fullName =
        TextFromBytes(QByteArrayView(found->pw_gecos ? found->pw_gecos : "")).section(u',', 0, 0).trimmed();
    if (!fullName.isEmpty())
        return fullName;
    const QString login = TextFromBytes(QByteArrayView(found->pw_name ? found->pw_name : ""));
    return login.isEmpty() ? std::nullopt : std::optional<QString>(login);
}

std::optional<bool> fontSmoothing()
{
    if (!FcInit())
        return std::nullopt;
    // What a program asking for no font in particular gets: the configuration's default.
    FcPattern* pattern = FcPatternCreate();
    // The configuration's rules run first, and the default substitution then fills in what they
    // left unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcBool antialias = FcFalse;
    const bool known = FcPatternGetBool(pattern, FC_ANTIALIAS, 0, &antialias) == FcResultMatch;
    FcPatternDestroy(pattern);
    return known ? std::optional<bool>(antialias == FcTrue) : std::nullopt;
}

QStringList systemFontFolders()
{
    if (!FcInit())
        return {};
    // The folders the configuration names, then the folders under them that fontconfig scanned:
    // only the first are the font folders. Some are configured but missing or empty.
    QStringList all;
    if (FcStrList* dirs = FcConfigGetFontDirs(nullptr)) {
        while (FcChar8* dir = FcStrListNext(dirs))
            all << QDir::cleanPath(TextFromBytes(QByteArrayView(reinterpret_cast<const char*>(dir))));
        FcStrListDone(dirs);
    }
    QStringList folders;
    for (const QString& path : all) {
        // The added slash keeps "/usr/share/fonts2" from counting as inside "/usr/share/fonts";
        // the root already ends in one. Equal paths are not inside each other, so a folder listed
        // twice passes here and contains() drops the second.
        const bool inside = std::any_of(all.begin(), all.end(), [&](const QString& other) {
            return other != path && path.startsWith(other == u'/' ? other : other + u'/');
        });
        const QDir folder(path);
        if (!inside && folder.exists() && !folder.isEmpty() && !folders.contains(path))
            folders << path;
    }
    return folders;
}

std::optional<QString> systemLibraryFolder()
{
    Dl_info info {};
    // Any function of the C library tells where the C library was loaded from.
    if (!dladdr(reinterpret_cast<void*>(&getpid), &info) || !info.dli_fname)
        return std::nullopt;
    // canonicalPath leaves out the file name and is empty when the file does not exist, for which
    // the next line returns nothing.
    const QString folder = QFileInfo(TextFromBytes(QByteArrayView(info.dli_fname))).canonicalPath();
    return folder.isEmpty() ? std::nullopt : std::optional<QString>(folder);
}

std::optional<QString> systemRootFolder()
{
    const std::optional<QString> libraries = systemLibraryFolder();
    if (!libraries)
        return std::nullopt;
    // "/usr/lib/x86_64-linux-gnu" matches at 4 and gives "/usr", as does "/usr/lib64". A match at
    // 0, as in "/lib64", would leave an empty string, hence the separate case for "/".
    const qsizetype lib = libraries->lastIndexOf(QLatin1String("/lib"));
    if (lib < 0)
        return std::nullopt;
    return lib == 0 ? QStringLiteral("/") : libraries->left(lib);
}

} // namespace platform
