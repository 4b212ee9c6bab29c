#pragma once
// The run-time log "Log.txt": every line logged in this run, in order, rewritten whole after
// each line. A new run starts empty, so its first line replaces the last run's file.
#include <QString>
#include <QStringList>

class RunLog {
public:
    // Logs to the given file (the program folder's "Log.txt").
    explicit RunLog(QString fileName);

    // Appends the message as a line and rewrites the file. A file that cannot be written never
    // stops the caller: the line stays in memory and the next write tries again.
    void WriteLog(const QString& message);

    const QStringList& Lines() const { return m_lines; }
    // False after the last write failed.
    bool FileWritten() const { return m_fileWritten; }

private:
    QString m_fileName;
    QStringList m_lines;
    bool m_fileWritten = true;
};
