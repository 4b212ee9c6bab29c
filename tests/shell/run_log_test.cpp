#include "shell/ui/run_log.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {} // namespace

TEST(RunLog, EveryLineReachesTheFileAndANewRunReplacesIt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Log.txt");
    {
        RunLog first(file);
        first.WriteLog("Enable Scn...");
        first.WriteLog("Set Main Form...");
        EXPECT_EQ(bytesOf(file), "Enable Scn...\r\nSet Main Form...\r\n");
    }
    RunLog second(file);
    second.WriteLog("------Error :: SysTimer------");
    EXPECT_EQ(bytesOf(file), "------Error :: SysTimer------\r\n");
}

TEST(RunLog, AnUnwritableLogNeverStopsTheCallerAndCatchesUpLater)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Log.txt");
    // A folder of the same name makes opening the file for writing fail.
    QDir(dir.path()).mkdir("Log.txt"); // a folder where the file belongs
    RunLog log(file);
    EXPECT_NO_THROW(log.WriteLog("Enable Scn..."));
    EXPECT_FALSE(log.FileWritten());
    QDir(dir.path()).rmdir("Log.txt");
    log.WriteLog("Set Main Form...");
    EXPECT_TRUE(log.FileWritten());
    EXPECT_EQ(bytesOf(file), "Enable Scn...\r\nSet Main Form...\r\n");
}

// Each line is appended to the file the run wrote (the log of a start that logs thousands of lines
// is not written again for each); a file that went is written whole again.
TEST(RunLog, LinesAreAppendedAndAFileThatWentIsWrittenWholeAgain)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Log.txt");
    RunLog log(file);
    log.WriteLog("first");
    // Held open: a file replaced by a new one keeps showing the old bytes here.
    QFile held(file);
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    log.WriteLog("second");
    log.WriteLog("third");
    EXPECT_EQ(held.readAll(), "first\r\nsecond\r\nthird\r\n") << "the file was replaced, not appended to";
    EXPECT_EQ(bytesOf(file), "first\r\nsecond\r\nthird\r\n");

    ASSERT_TRUE(QFile::remove(file));
    log.WriteLog("fourth");
    EXPECT_TRUE(log.FileWritten());
    EXPECT_EQ(bytesOf(file), "first\r\nsecond\r\nthird\r\nfourth\r\n");

    // Made unwritable mid-run: kept in memory, and all of it written once the file can be.
    ASSERT_TRUE(QFile::remove(file));
    QDir(dir.path()).mkdir("Log.txt");
    log.WriteLog("fifth");
    EXPECT_FALSE(log.FileWritten());
    QDir(dir.path()).rmdir("Log.txt");
    log.WriteLog("sixth");
    EXPECT_TRUE(log.FileWritten());
    EXPECT_EQ(bytesOf(file), "first\r\nsecond\r\nthird\r\nfourth\r\nfifth\r\nsixth\r\n");
    EXPECT_EQ(log.Lines().size(), 6);
}
