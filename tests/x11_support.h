#pragma once
// Driving real windows in x11 tests with xdotool, as a user would.
#include "test_support.h"

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVector3D>

// Runs a command and returns its standard output, trimmed.
inline QString runCommand(const QString& program, const QStringList& arguments, int timeoutMs = 20000)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(timeoutMs);
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// The id of the first window whose title matches the pattern, waiting up to 20 s for it.
inline QString waitForWindow(const QString& titlePattern)
{
    return runCommand("timeout", { "20", "xdotool", "search", "--sync", "--limit", "1", "--name", titlePattern });
}

// Closes the program's window the way its close box does (Alt+F4 through the window manager),
// again until the program ends: a key sent while the window manager is busy may be lost.
inline bool closeWithCloseBox(const QString& window, QProcess& program)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        // Real key presses (XTEST) to the active window: keys sent to one window with
        // "--window" can leave Alt held in the server, and every later Esc becomes Alt+Esc.
        runCommand("xdotool", { "windowactivate", "--sync", window });
        runCommand("xdotool", { "key", "alt+F4" });
        runCommand("xdotool", { "keyup", "alt" });
        if (program.waitForFinished(1500))
            return true;
    }
    return false;
}

// The distance from the camera to its target that a desktop file records (its first six lines).
inline double cameraDistance(const QString& fileName)
{
    const QList<QByteArray> lines = bytesOf(fileName).split('\n');
    if (lines.size() < 6)
        return 0.;
    const auto point = [&](int first) {
        return QVector3D(lines[first].trimmed().toFloat(), lines[first + 1].trimmed().toFloat(),
                         lines[first + 2].trimmed().toFloat());
    };
    return double((point(0) - point(3)).length());
}
