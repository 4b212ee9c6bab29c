#pragma once
// Driving real windows in x11 tests with xdotool, as a user would.
#include "test_support.h"

#include <QColor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVector3D>
#include <cmath>
#include <limits>
#include <utility>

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

// The mean difference of two pictures over the three colours inside a rectangle. Pictures that
// cannot be compared (a screenshot missing, sizes differing) give NaN, which fails any bound.
inline double difference(const QImage& a, const QImage& b, QRect area)
{
    if (a.isNull() || a.size() != b.size())
        return std::numeric_limits<double>::quiet_NaN();
    area &= a.rect();
    double sum = 0.;
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            sum += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue());
            ++n;
        }
    return n ? sum / (3. * n) : 0.;
}

// The same in a 9 x 9 box around a point.
inline double difference(const QImage& a, const QImage& b, QPoint at)
{
    return difference(a, b, QRect(at - QPoint(4, 4), QSize(9, 9)));
}

// The display this test program itself is connected to: $DISPLAY as it was when the program
// started (a test may point its programs elsewhere later).
inline const QByteArray ownDisplay = qgetenv("DISPLAY");

// The whole screen of the display the test's programs use ($DISPLAY), as the user sees it; null
// when it cannot be read. Read straight from the server when that is this program's own display
// (a few milliseconds), else through ImageMagick's import.
inline QImage screenImage()
{
    if (qgetenv("DISPLAY") == ownDisplay && QGuiApplication::platformName() == QLatin1String("xcb"))
        if (QScreen* screen = QGuiApplication::primaryScreen())
            return screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    QProcess import;
    import.start("import", { "-window", "root", "ppm:-" });
    if (!import.waitForFinished(20000)) {
        import.kill();
        import.waitForFinished();
        return {};
    }
    return QImage::fromData(import.readAllStandardOutput(), "PPM").convertToFormat(QImage::Format_RGB32);
}

// Waits (up to timeoutMs) until the screen shows a drawn picture that holds still inside area:
// more than a few colours there (not a window still blank), and alike in two screenshots a fifth
// of a second apart. A program started here gives no sign of its first frames outside its
// process: this is what the user sees of them. False when the picture never settled.
inline bool waitUntilScreenSettles(QRect area = QRect(0, 20, 1280, 984), int timeoutMs = 15000)
{
    QImage last;
    QElapsedTimer sinceLast;
    return QTest::qWaitFor(
        [&] {
            if (!last.isNull() && sinceLast.elapsed() < 200)
                return false;
            const QImage now = screenImage();
            sinceLast.start();
            const QImage before = std::exchange(last, now);
            if (now.isNull() || before.isNull() || now.size() != before.size())
                return false;
            const QRect inside = area & now.rect();
            QSet<QRgb> colours;
            double changed = 0.;
            int samples = 0;
            for (int y = inside.top(); y <= inside.bottom(); y += 4)
                for (int x = inside.left(); x <= inside.right(); x += 4) {
                    const QRgb p = now.pixel(x, y), q = before.pixel(x, y);
                    colours.insert(p);
                    changed += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q))
                               + std::abs(qBlue(p) - qBlue(q));
                    ++samples;
                }
            return colours.size() > 8 && samples && changed / (3. * samples) < 0.5;
        },
        timeoutMs);
}
