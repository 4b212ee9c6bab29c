/*
 * Writes a desktop file and its companion list as a pair, in the calling thread or in one
 * background thread. Both ways first join the thread before, so a later write of the same object
 * starts after the earlier one has ended. A background failure becomes a message for the callback.
 */
#include "shell/persistence/desktop_writer.h"

#include "common/atomic_file.h"
#include "common/errors.h"

#include <QMetaObject>
#include <QObject>

namespace {
void writePair(const QString& fileName, const DesktopFile& desktop, const QStringList& companion)
{
    // The companion's name is the file's with a "d" added: "a.txt" goes with "a.txtd".
    WriteTextFilesTogether({ { fileName, FormatDesktopFile(desktop) }, { fileName + u'd', companion } });
}
} // namespace

DesktopWriter::~DesktopWriter() { Wait(); }

void DesktopWriter::Wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

void DesktopWriter::Write(const QString& fileName, const DesktopFile& desktop, const QStringList& companion)
{
    Wait();
    writePair(fileName, desktop, companion);
}

void DesktopWriter::WriteInBackground(const QString& fileName, DesktopFile desktop, QStringList companion,
                                      QObject* context, std::function<void(const QString&)> failed)
{
    // Assigning to a std::thread that is still joinable ends the program, so the join must come
    // first.
    Wait();
    m_thread = std::thread([fileName, desktop = std::move(desktop), companion = std::move(companion), context,
                            failed = std::move(failed)] {
        QString message;
        try {
            writePair(fileName, desktop, companion);
            return;
        } catch (const Error& error) {
            message = error.message();
        } catch (const std::exception& error) {
            message = QStringLiteral("%1: %2").arg(fileName, QString::fromLocal8Bit(error.what()));
        }
        // Posted: the context's thread runs it; the writer is joined before the context goes.
        QMetaObject::invokeMethod(context, [failed, message] { failed(message); }, Qt::QueuedConnection);
    });
}
