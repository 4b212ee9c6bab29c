// The process snapshot from /proc: a fixture tree for the parsing, the live /proc for the rest.
#include "platform/processes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Waits (up to 3 s) until the process has ended: left to be reaped (a zombie), or gone. Runs no
// event loop, where QProcess would reap its child.
bool hasEnded(qint64 processId)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 3000) {
        QFile file(QStringLiteral("/proc/%1/stat").arg(processId));
        if (!file.open(QIODevice::ReadOnly))
            return true;
        const QByteArray stat = file.readAll();
        const qsizetype end = stat.lastIndexOf(')');
        if (end >= 0 && stat.mid(end + 2, 1) == "Z")
            return true;
        QThread::msleep(1);
    }
    return false;
}

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

TEST(ProcessSnapshot, ParsesStatFieldsInProcessOrder)
{
    QTemporaryDir proc;
    // A command name with a space and a parenthesis, as the kernel allows.
    writeFile(proc.filePath("42/stat"),
              "42 (my (odd) prog) S 1 42 42 0 -1 4194560 100 0 0 0 5 3 0 0 20 0 3 0 100 1000 50\n");
    writeFile(proc.filePath("7/stat"), "7 (kworker/0:1) I 2 0 0 0 -1 69238880 0 0 0 0 0 0 0 0 25 5 1 0 10 0 0\n");
    writeFile(proc.filePath("9/stat"), "9 (truncated"); // ended while being read
    writeFile(proc.filePath("self/stat"), "1 (self) S 0 0 0 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 1 0 0\n");
    QDir().mkpath(proc.filePath("sys"));

    const QList<ProcessEntry> entries = processSnapshot(proc.path());
    const QList<ProcessEntry> expected = {
        { "kworker/0:1", 7, 2, 1, 25, 0, 0 },
        { "my (odd) prog", 42, 1, 3, 20, 0, 0 },
    };
    EXPECT_EQ(entries, expected);
    EXPECT_TRUE(processSnapshot(proc.filePath("missing")).isEmpty());
}

TEST(ProcessSnapshot, FindsALiveChildByItsExecutableName)
{
    QProcess child;
    child.start("sleep", { "30" });
    ASSERT_TRUE(child.waitForStarted());
    const QList<ProcessEntry> entries = processSnapshot();
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const ProcessEntry& e) { return e.processId == child.processId(); });
    ASSERT_NE(it, entries.end());
    EXPECT_EQ(it->exeName, "sleep");
    EXPECT_EQ(it->parentProcessId, ownProcessId());
    EXPECT_EQ(it->threadCount, 1);
    EXPECT_TRUE(processRunning(child.processId()));

    child.kill();
    // Until it is reaped the child is a zombie: ended all the same. The wait runs no event loop,
    // which would reap it.
    ASSERT_TRUE(hasEnded(child.processId())) << "the killed child never ended";
    EXPECT_FALSE(processRunning(child.processId()));
    child.waitForFinished();
    EXPECT_FALSE(processRunning(0));
}

} // namespace
