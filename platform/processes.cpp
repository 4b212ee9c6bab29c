#include "platform/processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace platform {

namespace {

QByteArray readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(64 * 1024);
}

// /proc/<pid>/stat is "pid (comm) state ppid ..."; comm may hold spaces and parentheses, so the
// fields after it are found from the last ')'.
struct StatFields {
    QString comm;
    char state = '?';
    qint64 parentPid = 0;
    int priority = 0;
    int threads = 0;
    bool valid = false;
};

StatFields parseStat(const QByteArray& stat)
{
    StatFields fields;
    const qsizetype open = stat.indexOf('(');
    const qsizetype close = stat.lastIndexOf(')');
    if (open < 0 || close < open)
        return fields;
    fields.comm = QString::fromUtf8(stat.mid(open + 1, close - open - 1));
    const QList<QByteArray> rest = stat.mid(close + 1).simplified().split(' ');
    // rest[0] is field 3 (state); field n is rest[n - 3].
    if (rest.size() < 18)
        return fields;
    fields.state = rest[0].isEmpty() ? '?' : rest[0].at(0);
    fields.parentPid = rest[1].toLongLong();
    fields.priority = rest[15].toInt();
    fields.threads = rest[17].toInt();
    fields.valid = true;
    return fields;
}

} // namespace

QList<ProcessEntry> processSnapshot(const QString& procRoot)
{
    QList<ProcessEntry> entries;
    const QDir root(procRoot);
    const QStringList names = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        bool isNumber = false;
        const qint64 pid = name.toLongLong(&isNumber);
        if (!isNumber || pid <= 0)
            continue;
        const QString dir = root.filePath(name);
        const StatFields stat = parseStat(readSmallFile(dir + QStringLiteral("/stat")));
        if (!stat.valid)
            continue; // ended while we read it
        ProcessEntry entry;
        entry.processId = pid;
        entry.parentProcessId = stat.parentPid;
        entry.priority = stat.priority;
        entry.threadCount = stat.threads;
        // The executable's own file name is whole, where the kernel's command name is cut to 15
        // bytes; it is readable only for our own processes (and kernel threads have none).
        const QString exe = QFileInfo(dir + QStringLiteral("/exe")).symLinkTarget();
        entry.exeName = exe.isEmpty() ? stat.comm : QFileInfo(exe).fileName();
        entries.append(entry);
    }
    std::sort(entries.begin(), entries.end(),
              [](const ProcessEntry& a, const ProcessEntry& b) { return a.processId < b.processId; });
    return entries;
}

bool processRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return false;
    const StatFields stat = parseStat(readSmallFile(QStringLiteral("/proc/%1/stat").arg(pid)));
    return stat.valid && stat.state != 'Z' && stat.state != 'X';
}

qint64 ownProcessId()
{
    return static_cast<qint64>(::getpid());
}

} // namespace platform
