#pragma once
// The shell started as a user starts it: from a copy of its program folder, with a
// "settings.dat" written by the settings program.
#include "test_support.h"
#include "x11_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// Whether the window is mapped (viewable), from xwininfo.
inline bool isViewable(const QString& window)
{
    return runCommand("xwininfo", { "-id", window }).contains("IsViewable");
}

// A program folder with both programs and the data files, and settings written by the settings
// program closed with its close box.
struct ProgramFolder {
    QTemporaryDir dir;
    QString shell() const { return dir.filePath("halvorn3d"); }
    QString file(const char* name) const { return dir.filePath(QLatin1String(name)); }

    ProgramFolder()
    {
        const QDir bin = QFileInfo(QStringLiteral(HV_SHELL_EXE)).dir();
        for (const QFileInfo& entry : bin.entryInfoList(QDir::Files))
            QFile::copy(entry.filePath(), dir.filePath(entry.fileName()));
        for (const QString& sub : bin.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            copyTree(bin.filePath(sub), dir.filePath(sub));
        QFile::remove(file("settings.dat"));
        QFile::remove(file("ld"));
        QFile::remove(file("Log.txt"));

        QProcess settings;
        settings.start(file("hv3dsettings"), {});
        settings.waitForStarted();
        closeWithCloseBox(waitForWindow("^Halvorn 3D Settings$"), settings);
    }

    static void copyTree(const QString& from, const QString& to)
    {
        QDir().mkpath(to);
        const QDir source(from);
        for (const QFileInfo& entry : source.entryInfoList(QDir::Files))
            QFile::copy(entry.filePath(), to + u'/' + entry.fileName());
        for (const QString& sub : source.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            copyTree(source.filePath(sub), to + u'/' + sub);
    }
};

// Starts the shell and waits (up to 20 s) until its window shows; its id, empty when it never
// does. Only this process's window counts: the window of a shell that has just ended lingers a
// moment in the server, and a search that meets it as it goes fails.
inline QString startShell(QProcess& shell, const ProgramFolder& folder)
{
    shell.setWorkingDirectory(QDir::rootPath());
    // Nobody reads the shell's output here: a full pipe must not stop it.
    shell.setStandardOutputFile(QProcess::nullDevice());
    shell.setStandardErrorFile(QProcess::nullDevice());
    shell.start(folder.shell(), {});
    EXPECT_TRUE(shell.waitForStarted());
    const QString pid = QString::number(shell.processId());
    QString window;
    (void)QTest::qWaitFor( // an empty id tells the caller
        [&] {
            window = runCommand("xdotool", { "search", "--onlyvisible", "--pid", pid, "--name", "^Halvorn 3D$" })
                         .section(u'\n', 0, 0);
            return !window.isEmpty();
        },
        20000);
    return window;
}

// A window of our test client, kept open for the life of this object.
struct TestClient {
    QProcess process;
    QString window; // its id as the client prints it ("0x..."), empty when it never showed

    explicit TestClient(const QStringList& arguments)
    {
        process.start(QStringLiteral(HV_TEST_CLIENT), arguments);
        process.waitForReadyRead(10000);
        window = QString::fromLatin1(process.readLine()).trimmed();
    }
    ~TestClient()
    {
        process.kill();
        process.waitForFinished();
    }
};
