#pragma once
// The run-time log "Log.txt": every line logged in this run, in order, each appended as it comes.
// A new run starts empty, so its first line replaces the last run's file.
#include <QString>
#include <QStringList>

class RunLog {
public:
    // Logs to the given file (the program folder's "Log.txt").
    explicit RunLog(QString fileName);

    // Appends the message as a line, to the file too. A file that cannot be written never stops
    // the caller: the line stays in memory and the next write writes the file whole again.
    void WriteLog(const QString& message);

    const QStringList& Lines() const { return m_lines; }
    // False after the last write failed.
    bool FileWritten() const { return m_fileWritten; }

private:
    QString m_fileName;
    QStringList m_lines;
    bool m_fileWritten = true;
    // How many of the lines the file holds; 0 when it must be written whole (the run's first
    // line, after a failure). Rewriting the whole log for each line made a start that logs
    // thousands of lines quadratic.
    qsizetype m_linesInFile = 0;
};
