#include "shell/ui/run_log.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {} // namespace

TEST(RunLog, EveryLineRewritesTheWholeFileAndANewRunReplacesIt)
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
    QDir(dir.path()).mkdir("Log.txt"); // a folder where the file belongs
    RunLog log(file);
    EXPECT_NO_THROW(log.WriteLog("Enable Scn..."));
    EXPECT_FALSE(log.FileWritten());
    QDir(dir.path()).rmdir("Log.txt");
    log.WriteLog("Set Main Form...");
    EXPECT_TRUE(log.FileWritten());
    EXPECT_EQ(bytesOf(file), "Enable Scn...\r\nSet Main Form...\r\n");
}
