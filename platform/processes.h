// The processes of the system, read from /proc: the snapshot the task manager lists, and the few
// facts the window actions need about one process.
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace platform {

// One process of the snapshot. Two columns the task manager shows have no Linux counterpart and
// are always 0: the usage count (a reference count the old system kept per process) and the
// default heap id (a Linux process has no numbered heaps).
struct ProcessEntry {
    QString exeName; // file name of the executable; the kernel's command name when unreadable
    qint64 processId = 0;
    qint64 parentProcessId = 0;
    int threadCount = 0; // threads of the process (num_threads of /proc/<pid>/stat)
    int priority = 0;    // scheduling priority as the kernel reports it (20 + nice for normal tasks)
    quint32 usageCount = 0;
    quint32 defaultHeapId = 0;

    bool operator==(const ProcessEntry&) const = default;
};

// Every process under procRoot ("/proc"), in ascending process number. A process that ends while
// it is read is left out; a missing procRoot gives an empty list.
QList<ProcessEntry> processSnapshot(const QString& procRoot = QStringLiteral("/proc"));

// Whether process pid still runs: it exists and is not a zombie waiting for its parent.
bool processRunning(qint64 pid);

// This process's number.
qint64 ownProcessId();

} // namespace platform
