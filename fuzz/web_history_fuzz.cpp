// The web browser's address history "web_history.txt": read from its end when the browser first
// shows, written when it closes, read again by the next run; the addresses must come back in
// their order, at most the most recent WebHistoryLimit, each once.
#include "fuzz_support.h"

#include "shell/model/accessories/web_addresses.h"

#include <QSet>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::StartApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = fuzz::CleanFolder();
    const QString file = folder + QLatin1String("web_history.txt");
    fuzz::WriteInput(file, data, size);
    const QStringList history = ReadWebHistory(file);
    if (history.size() > WebHistoryLimit)
        fuzz::Mismatch(QStringLiteral("%1 addresses kept").arg(history.size()));
    QSet<QString> seen;
    for (const QString& address : history) {
        if (seen.contains(address.toCaseFolded()))
            fuzz::Mismatch(QStringLiteral("\"%1\" kept twice").arg(address));
        seen.insert(address.toCaseFolded());
    }
    WriteWebHistory(file, history);
    const QStringList again = ReadWebHistory(file);
    if (again != history)
        fuzz::Mismatch(fuzz::FirstDifference(history, again));
    return 0;
}
