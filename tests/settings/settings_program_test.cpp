// The settings program started from its own folder, closed with the window's close box.
#include "test_support.h"
#include "x11_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(SettingsProgramWindow, ClosingWithTheCloseBoxWritesTheSevenDefaultLines)
{
    QTemporaryDir dir;
    const QString exe = dir.filePath("hv3dsettings");
    ASSERT_TRUE(QFile::copy(QStringLiteral(HV_SETTINGS_EXE), exe));

    QProcess program;
    program.setWorkingDirectory(QDir::rootPath()); // the program uses its own folder, not this one
    program.start(exe, {});
    ASSERT_TRUE(program.waitForStarted());
    const QString window = waitForWindow("^Halvorn 3D Settings$");
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(closeWithCloseBox(window, program));

    QFile file(dir.filePath("settings.dat"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "1=0\r\n2=-1\r\n3=0\r\n4=\r\n5=\r\n6=\r\n7=\r\n");
}
