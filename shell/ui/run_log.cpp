#include "shell/ui/run_log.h"

#include "common/atomic_file.h"
#include "common/errors.h"

#include <QDebug>

RunLog::RunLog(QString fileName) : m_fileName(std::move(fileName)) {}

void RunLog::WriteLog(const QString& message)
{
    m_lines.append(message);
    try {
        bool appended = false;
        if (m_linesInFile > 0) {
            try {
                AppendTextLines(m_fileName, m_lines.mid(m_linesInFile));
                appended = true;
            } catch (const Error&) {
                // The file gone, or only part of the lines written: the whole log puts it right.
                m_linesInFile = 0;
            }
        }
        if (!appended)
            WriteTextLines(m_fileName, m_lines);
        m_linesInFile = m_lines.size();
        m_fileWritten = true;
    } catch (const Error& error) {
        // The log only reports; losing it must not stop the shell. Say so once on stderr.
        if (m_fileWritten)
            qWarning().noquote() << "RunLog::WriteLog():" << error.message();
        m_fileWritten = false;
    }
}
