#include "common/atomic_file.h"
#include "common/errors.h"
#include "example_desktop.h"
#include "shell/model/scene/desktop_writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace {

DesktopFile desktopWithTitles(int icons, const QString& title)
{
    DesktopFile d = ParseDesktopFile(exampleDesktop, "ld");
    const DesktopIconRecord icon = d.icons.last();
    for (int i = 0; i < icons; ++i) {
        d.icons << icon;
        d.icons.last().title = QStringLiteral("%1 %2").arg(title).arg(i);
    }
    return d;
}

} // namespace

// The autosave's pair is written on the writer's thread; what lands is what the same write on
// the caller's thread gives, and a write asked after it (the exit's) waits for it and comes last,
// so an older desktop never lands over a newer one.
TEST(DesktopWriter, WritesInTheOrderAskedWhicheverThreadWrites)
{
    QTemporaryDir dir;
    const QString ld = dir.filePath("ld"), other = dir.filePath("other");
    const DesktopFile older = desktopWithTitles(20000, "Older"), newer = desktopWithTitles(3, "Newer");
    DesktopWriter writer;
    writer.Write(other, older, { "companion", "lines" });
    QObject context;
    bool failed = false;
    writer.WriteInBackground(ld, older, { "companion", "lines" }, {}, &context, [&](const QString&) { failed = true; });
    writer.Wait();
    EXPECT_EQ(ReadTextLines(ld), ReadTextLines(other));
    EXPECT_EQ(ReadTextLines(ld + u'd'), QStringList({ "companion", "lines" }));

    writer.WriteInBackground(ld, older, { "older" }, {}, &context, [&](const QString&) { failed = true; });
    writer.Write(ld, newer, { "newer" });
    writer.Wait(); // nothing may land after it
    EXPECT_EQ(ReadTextLines(ld), FormatDesktopFile(newer));
    EXPECT_EQ(ReadTextLines(ld + u'd'), QStringList({ "newer" }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(failed);
}

// A background write that cannot be done says so on the context's thread, naming the file, and
// leaves the pair that was there; the same write on the caller's thread raises.
TEST(DesktopWriter, AFailedWriteIsToldOnTheContextsThreadAndLeavesTheOldPair)
{
    QTemporaryDir dir;
    const QString ld = dir.filePath("ld");
    const DesktopFile desktop = desktopWithTitles(2, "Doc");
    DesktopWriter writer;
    writer.Write(ld, desktop, { "old" });
    const QString blocked = dir.filePath("blocked");
    ASSERT_TRUE(QDir(dir.path()).mkpath("blocked/ld")); // a folder where the file would go
    QObject context;
    QString message;
    QThread* toldOn = nullptr;
    writer.WriteInBackground(blocked + "/ld", desktopWithTitles(5, "New"), { "new" }, {}, &context,
                             [&](const QString& m) {
                                 message = m;
                                 toldOn = QThread::currentThread();
                             });
    EXPECT_TRUE(QTest::qWaitFor([&] { return !message.isEmpty(); }, 10000));
    EXPECT_EQ(toldOn, QThread::currentThread());
    EXPECT_TRUE(message.contains(blocked + "/ld")) << message.toStdString();
    EXPECT_FALSE(QFile::exists(blocked + "/ldd"));
    EXPECT_THROW(writer.Write(blocked + "/ld", desktop, { "new" }), FileCreateError);
    EXPECT_EQ(ReadTextLines(ld + u'd'), QStringList({ "old" }));
}
