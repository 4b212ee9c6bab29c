#pragma once
// DesktopWriter: writes a desktop file and its companion as a pair, formatted and written either
// on the caller's thread or on a thread of the writer's own, so that the autosave of a desktop of
// many thousand icons does not hold up the interface. One write at a time, in the order asked: a
// write waits for the one before it, so an older desktop never lands over a newer one.
#include "shell/model/scene/desktop_file.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <thread>
#include <utility>

class QObject;

class DesktopWriter {
public:
    DesktopWriter() = default;
    // Waits for a write still running.
    ~DesktopWriter();
    DesktopWriter(const DesktopWriter&) = delete;
    DesktopWriter& operator=(const DesktopWriter&) = delete;

    // Files written with a desktop, put in place together with it: (file name, lines).
    using Alongside = QList<std::pair<QString, QStringList>>;
    // Writes the desktop to fileName and the companion lines to fileName + "d" (and the files
    // alongside), all put in place together, after any write in the background has ended. Raises
    // FileCreateError naming the file (the old files then stay).
    void Write(const QString& fileName, const DesktopFile& desktop, const QStringList& companion,
               const Alongside& alongside = {});
    // The same on the writer's thread; returns once the write before it has ended. A failure's
    // message goes to failed, run on context's thread; context must outlive the writer.
    void WriteInBackground(const QString& fileName, DesktopFile desktop, QStringList companion, Alongside alongside,
                           QObject* context, std::function<void(const QString&)> failed);
    // Returns when no write runs.
    void Wait();

private:
    std::thread m_thread;
};
