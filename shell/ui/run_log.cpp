#include "shell/ui/run_log.h"

#include "common/atomic_file.h"
#include "common/errors.h"

#include <QDebug>

RunLog::RunLog(QString fileName) : m_fileName(std::move(fileName)) {}

void RunLog::WriteLog(const QString& message)
{
    m_lines.append(message);
    try {
        WriteTextLines(m_fileName, m_lines);
        m_fileWritten = true;
    } catch (const Error& error) {
        // The log only reports; losing it must not stop the shell. Say so once on stderr.
        if (m_fileWritten)
            qWarning().noquote() << "RunLog::WriteLog():" << error.message();
        m_fileWritten = false;
    }
}
