#pragma once
// Facts about this machine that the computer information report shows: memory and processor from
// /proc, the user's account, the font configuration, the system's folders and the keyboard's
// lock keys. Each is missing (std::nullopt) when the system does not tell it. The parsers take
// the files' text, so they are tested on any text.
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

struct MemoryStatus {
    std::optional<qint64> totalKiB; // MemTotal
    std::optional<int> loadPercent; // the share of MemTotal not available, rounded
};

// From the text of /proc/meminfo. The load is MemTotal less MemAvailable; a kernel without
// MemAvailable counts MemFree, Buffers and Cached as available.
MemoryStatus parseMemInfo(QByteArrayView text);
MemoryStatus readMemoryStatus();

struct ProcessorFacts {
    std::optional<QString> name;                               // "model name" of the first processor
    std::optional<bool> amd3DNow, modelSpecificRegisters, mmx; // flags "3dnow", "msr", "mmx"
};

// From the text of /proc/cpuinfo: the first processor's entry. Without a "flags" line the flags
// are missing, not false (processors of other families list "Features" instead).
ProcessorFacts parseCpuInfo(QByteArrayView text);
ProcessorFacts readProcessorFacts();

// The owner of this session: the full name of the user's account (the first field of its GECOS
// entry), else its login name.
std::optional<QString> accountOwnerName();

// Whether the font configuration smooths (antialiases) fonts by default.
std::optional<bool> fontSmoothing();

// The folders the font configuration takes fonts from, in its order, without the folders
// under them and without those missing or empty ("/usr/share/fonts", "~/.local/share/fonts").
QStringList systemFontFolders();

// The folder of the system's shared libraries: where the running C library was loaded from,
// its links resolved ("/usr/lib/x86_64-linux-gnu").
std::optional<QString> systemLibraryFolder();

// The folder the system's programs and libraries are installed under: the folder above the
// "lib" of systemLibraryFolder ("/usr").
std::optional<QString> systemRootFolder();

struct LockKeys {
    bool capsLock = false;
    bool numLock = false;
};

// Caps Lock and Num Lock as the application's X server holds them; nothing when the application
// does not run on X11 or the server does not answer.
std::optional<LockKeys> readLockKeys();

} // namespace platform
