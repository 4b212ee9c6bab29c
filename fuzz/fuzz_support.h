#pragma once
// What every reader's fuzz target shares: a Qt application on the offscreen platform (readers
// that fill windows need one), a scratch folder per target, the input bytes written there as the
// file the reader takes, and the verdict for a save-then-read mismatch, which stops the run as a
// crash does so that libFuzzer keeps the input.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

// Starts the application once per process; call it from LLVMFuzzerInitialize.
inline void StartApplication(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(*argc, *argv);
    QLocale::setDefault(QLocale::c());
    // The readers' own complaints are what is tested; Qt's warnings would only flood the log.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

// A folder of the process's own, ending in "/", emptied for every input. In memory when the
// system has a memory file system: every save is synced to disk, which would make each input slow.
inline QString CleanFolder()
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/hv-fuzz-XXXXXX")
                                 : QDir::tempPath() + QLatin1String("/hv-fuzz-XXXXXX"));
    QDir folder(dir.path() + QLatin1String("/case"));
    folder.removeRecursively();
    QDir().mkpath(folder.path());
    return folder.path() + u'/';
}

// Writes the input as the named file and returns its path.
inline QString WriteInput(const QString& fileName, const uint8_t* data, size_t size)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size)) {
        std::fprintf(stderr, "cannot write the input to %s\n", qPrintable(fileName));
        std::abort();
    }
    return fileName;
}

// Ends the run: what the reader accepted was written back and read otherwise, or refused.
[[noreturn]] inline void Mismatch(const QString& what)
{
    std::fprintf(stderr, "\n==== save-then-read mismatch ====\n%s\n", qPrintable(what));
    std::abort();
}

// The first line where the two differ, both shown.
inline QString FirstDifference(const QStringList& first, const QStringList& second)
{
    for (qsizetype i = 0; i < std::max(first.size(), second.size()); ++i) {
        const QString a = i < first.size() ? first[i] : QStringLiteral("<none>");
        const QString b = i < second.size() ? second[i] : QStringLiteral("<none>");
        if (a != b)
            return QStringLiteral("line %1: first read \"%2\", read again \"%3\"").arg(i + 1).arg(a, b);
    }
    return QStringLiteral("no line differs");
}

} // namespace fuzz
