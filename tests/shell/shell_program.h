#pragma once
// The shell started as a user starts it: from a copy of its program folder, with a
// "settings.dat" written by the settings program.
#include "test_support.h"
#include "x11_support.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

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

// The windows the window manager lists as its clients (_NET_CLIENT_LIST), as numbers.
inline QList<quint64> managedWindows()
{
    QList<quint64> windows;
    const QString list = runCommand("xprop", { "-root", "_NET_CLIENT_LIST" });
    for (const QString& id : list.section(u'#', 1).split(u',', Qt::SkipEmptyParts))
        windows << id.trimmed().toULongLong(nullptr, 16);
    return windows;
}

// Starts the shell and waits (up to 20 s) until its window shows; its id, empty when it never
// does. Only this process's window counts: the window of a shell that has just ended lingers a
// moment in the server, and a search that meets it as it goes fails. And only the window the
// window manager manages: the view's own windows inside it bear the program's name too, and the
// search may meet one of them first (1280 x 984 at 20, where the whole window is 1280 x 1024).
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
            // --all: xdotool joins its conditions with "or" by default, and the shell's native
            // child windows (the view, the overlays) carry its pid; of what it finds, only the
            // window the window manager manages is the main window (a child would pass for it,
            // 20 pixels lower and 40 shorter).
            window.clear();
            const QList<quint64> managed = managedWindows();
            for (const QString& id :
                 runCommand("xdotool", { "search", "--all", "--onlyvisible", "--pid", pid, "--name", "^Halvorn 3D$" })
                     .split(u'\n', Qt::SkipEmptyParts))
                if (managed.contains(id.toULongLong()))
                    window = id;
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

// The whole screen as the user sees it, saved under name in the tests' output folder.
inline QImage screenshot(const char* name)
{
    const QString file = QStringLiteral(HV_TEST_OUTPUT "/") + QLatin1String(name);
    runCommand("import", { "-window", "root", file });
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

// The shell's windows on screen, its popup menus included.
inline int shownWindowsOf(const QProcess& shell)
{
    return int(runCommand("xdotool", { "search", "--onlyvisible", "--pid", QString::number(shell.processId()) })
                   .split(u'\n', Qt::SkipEmptyParts)
                   .size());
}

// Clicks a mouse button (xdotool's number) where the pointer is, and waits (up to 5 s) until the
// shell shows one window more than before: the popup menu the click opened. False when none did.
inline bool clickForMenu(const QProcess& shell, const char* button = "3")
{
    const int before = shownWindowsOf(shell);
    runCommand("xdotool", { "click", QLatin1String(button) });
    return QTest::qWaitFor([&] { return shownWindowsOf(shell) > before; }, 5000);
}

// Opens the main menu at the view's corner square, presses keys (xdotool's key names) to reach
// an entry and waits for the window titled titlePattern; its id, empty when it never showed.
inline QString openFromMainMenu(const QProcess& shell, const QStringList& keys, const QString& titlePattern)
{
    // No Esc to close a menu a lost key left open: Esc asks the shell to exit. A click outside
    // a menu closes it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        runCommand("xdotool", { "mousemove", "35", "55" });
        if (!clickForMenu(shell, "1"))
            continue;
        runCommand("xdotool", QStringList { "key" } + keys);
        const QString window = runCommand(
            "timeout", { "5", "xdotool", "search", "--sync", "--onlyvisible", "--name", titlePattern });
        if (!window.isEmpty())
            return window.section(u'\n', 0, 0);
    }
    return {};
}
