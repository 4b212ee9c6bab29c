// The monitors of the test display through RandR 1.5: listed as xrandr defines them, and told
// after a RandR change that leaves them different.
#include "x11_test_support.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

using namespace platform;

namespace {

QString xrandr(const QStringList& arguments)
{
    QProcess p;
    p.start(QStringLiteral("xrandr"), arguments);
    p.waitForFinished(20000);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

} // namespace

TEST(X11Monitors, ListsTheMonitorsAndTellsWhenTheyChange)
{
    auto windows = X11WindowSystem::connect();
    ASSERT_TRUE(windows);
    const QSize root = windows->screenSize();
    const QString output = QRegularExpression(QStringLiteral("^(\\S+) connected"), QRegularExpression::MultilineOption)
                               .match(xrandr({ "--query" }))
                               .captured(1);
    ASSERT_FALSE(output.isEmpty());
    const QList<MonitorInfo> before = windows->monitors();
    ASSERT_EQ(before.size(), 1) << "the test display starts with one monitor";
    EXPECT_EQ(before[0].bounds, QRect(QPoint(0, 0), root));

    int told = 0;
    windows->setMonitorsChanged([&] { ++told; });
    const int half = root.width() / 2;
    xrandr({ "--setmonitor", "HvA", QStringLiteral("%1/100x%2/100+0+0").arg(half).arg(root.height()), output });
    xrandr({ "--setmonitor", "HvB", QStringLiteral("%1/100x%2/100+%1+0").arg(half).arg(root.height()), "none" });
    // Listed at once; told at the next RandR change (the server tells none for --setmonitor).
    QList<MonitorInfo> split = windows->monitors();
    std::sort(split.begin(), split.end(), [](const MonitorInfo& a, const MonitorInfo& b) { return a.name < b.name; });
    ASSERT_EQ(split.size(), 2);
    EXPECT_EQ(split[0].name, "HvA");
    EXPECT_EQ(split[0].bounds, QRect(0, 0, half, root.height()));
    EXPECT_EQ(split[1].name, "HvB");
    EXPECT_EQ(split[1].bounds, QRect(half, 0, half, root.height()));
    xrandr({ "--noprimary" });
    xrandr({ "--output", output, "--primary" });
    EXPECT_TRUE(QTest::qWaitFor([&] { return told >= 1; }, 5000)) << "no change told";
    const int afterSplit = told;

    // Removed again: told, and one monitor listed.
    xrandr({ "--delmonitor", "HvB" });
    xrandr({ "--delmonitor", "HvA" });
    xrandr({ "--noprimary" });
    xrandr({ "--output", output, "--primary" });
    EXPECT_TRUE(QTest::qWaitFor([&] { return told > afterSplit && windows->monitors().size() == 1; }, 5000));
    windows->setMonitorsChanged({});
}
