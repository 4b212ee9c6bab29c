/*
 * Formats a desktop and passes it, its companion and the files alongside to a single
 * WriteTextFilesTogether call, on the caller's thread or on m_thread. Both ways in join the
 * previous thread first, which keeps the writes in order. Exceptions from Write reach its caller,
 * while the background path turns them into a message posted to the context.
 */
#include "shell/model/scene/desktop_writer.h"

#include "common/atomic_file.h"
#include "common/errors.h"

#include <QMetaObject>
#include <QObject>

namespace {
void writeTogether(const QString& fileName, const DesktopFile& desktop, const QStringList& companion,
                   const DesktopWriter::Alongside& alongside)
{
    QList<std::pair<QString, QStringList>> files { { fileName, FormatDesktopFile(desktop) },
                                                   { fileName + u'd', companion } };
    files += alongside;
    WriteTextFilesTogether(files);
}
} // namespace

DesktopWriter::~DesktopWriter()
{
    Wait();
}

void DesktopWriter::Wait()
{
    // False before the first background write and after a join, so repeated calls return at once.
    if (m_thread.joinable())
        m_thread.join();
}

void DesktopWriter::Write(const QString& fileName, const DesktopFile& desktop, const QStringList& companion,
                          const Alongside& alongside)
{
    Wait();
    writeTogether(fileName, desktop, companion, alongside);
}

void DesktopWriter::WriteInBackground(const QString& fileName, DesktopFile desktop, QStringList companion,
                                      Alongside alongside, QObject* context, std::function<void(const QString&)> failed)
{
    // Needed even when the old thread has finished: assigning to a std::thread that is still
    // joinable ends the program.
    Wait();
    m_thread = std::thread([fileName, desktop = std::move(desktop), companion = std::move(companion),
                            alongside = std::move(alongside), context, failed = std::move(failed)] {
        QString message;
        // An exception leaving the thread's function would also end the program.
        try {
            writeTogether(fileName, desktop, companion, alongside);
            return;
        } catch (const Error& error) {
            message = error.message();
        } catch (const std::exception& error) {
            message = QStringLiteral("%1: %2").arg(fileName, QString::fromLocal8Bit(error.what()));
        }
        // Posted: the context's thread runs it; the writer is joined before the context goes.
        QMetaObject::invokeMethod(
            context, [failed, message] { failed(message); }, Qt::QueuedConnection);
    });
}
