// Where the view and its bars go on a screen of several monitors, in logical pixels.
#include "shell/model/screen_layout.h"

#include "platform/fake_window_system.h"

#include <gtest/gtest.h>

using platform::MonitorInfo;

TEST(ScreenLayout, TheViewTakesThePrimaryMonitorRoundedInwards)
{
    const QSize wide(2560, 1024);
    const MonitorInfo left { "A", { 0, 0, 1280, 1024 }, false };
    const MonitorInfo right { "B", { 1280, 0, 1280, 1024 }, false };
    struct Case {
        const char* what;
        QList<MonitorInfo> monitors;
        QSize root;
        qreal ratio;
        QRect area;
    };
    const Case cases[] = {
        { "no monitor listed: the whole root", {}, wide, 1., { 0, 0, 2560, 1024 } },
        { "one monitor", { { "S", { 0, 0, 2560, 1024 }, true } }, wide, 1., { 0, 0, 2560, 1024 } },
        { "none primary: the one at the origin", { right, left }, wide, 1., { 0, 0, 1280, 1024 } },
        { "the primary on the right", { left, { "B", right.bounds, true } }, wide, 1., { 1280, 0, 1280, 1024 } },
        { "none at the origin: the first on the root",
          { { "B", { 1280, 0, 1280, 1024 }, false } },
          wide,
          1.,
          { 1280, 0, 1280, 1024 } },
        { "a monitor off the root counts for nothing",
          { { "X", { 5000, 0, 800, 600 }, true }, left },
          wide,
          1.,
          { 0, 0, 1280, 1024 } },
        { "a monitor reaching past the root is cut",
          { { "S", { 0, 0, 3000, 1024 }, true } },
          wide,
          1.,
          { 0, 0, 2560, 1024 } },
        { "ratio 2", { left, { "B", right.bounds, true } }, wide, 2., { 640, 0, 640, 512 } },
        // 1281 / 1.5 = 854: the primary starts at the first logical pixel wholly on it, and the
        // left one ends at the last wholly on it, so neither reaches across the seam.
        { "ratio 1.5, right",
          { { "A", { 0, 0, 1281, 1024 }, false }, { "B", { 1281, 0, 1279, 1024 }, true } },
          wide,
          1.5,
          { 854, 0, 852, 682 } },
        { "ratio 1.5, left",
          { { "A", { 0, 0, 1282, 1024 }, true }, { "B", { 1282, 0, 1278, 1024 }, false } },
          wide,
          1.5,
          { 0, 0, 854, 682 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PrimaryMonitorArea(c.monitors, c.root, c.ratio), c.area);
    }
    // A panel's bounds cover every device pixel of it.
    EXPECT_EQ(LogicalRect({ 0, 2000, 2560, 48 }, 2.), QRect(0, 1000, 1280, 24));
    EXPECT_EQ(LogicalRect({ 0, 1001, 2560, 23 }, 1.5), QRect(0, 667, 1707, 16));
    EXPECT_EQ(LogicalRect({ 10, 20, 30, 40 }, 1.), QRect(10, 20, 30, 40));
    // The window covers every device pixel of the root.
    EXPECT_EQ(RootArea({ 2560, 1024 }, 1.5), QRect(0, 0, 1707, 683));
    EXPECT_EQ(RootArea({ 2560, 1024 }, 2.), QRect(0, 0, 1280, 512));
}

TEST(ScreenLayout, TheDesktopAreaIsThePrimarysPartOfTheWindowInItsOwnCoordinates)
{
    platform::FakeWindowSystem windows;
    windows.setScreenSize({ 2560, 1024 });
    // Without monitors, and over one monitor: the whole window.
    EXPECT_EQ(DesktopArea(windows, { 0, 0, 2560, 1024 }, 1.), QRect(0, 0, 2560, 1024));
    windows.setMonitors({ { "A", { 0, 0, 1280, 1024 }, false }, { "B", { 1280, 0, 1280, 1024 }, true } });
    EXPECT_EQ(DesktopArea(windows, { 0, 0, 2560, 1024 }, 1.), QRect(1280, 0, 1280, 1024));
    // A framed window partly on the primary: its part there, from the window's corner.
    EXPECT_EQ(DesktopArea(windows, { 1000, 100, 800, 600 }, 1.), QRect(280, 0, 520, 600));
    // A framed window wholly off the primary: all of it.
    EXPECT_EQ(DesktopArea(windows, { 10, 20, 800, 600 }, 1.), QRect(0, 0, 800, 600));
}

TEST(ScreenLayout, EveryMonitorButThePrimaryGetsAnAreaOfItsOwn)
{
    const QSize wide(2560, 1024);
    const MonitorInfo left { "A", { 0, 0, 1280, 1024 }, false };
    const MonitorInfo right { "B", { 1280, 0, 1280, 1024 }, false };
    struct Case {
        const char* what;
        QList<MonitorInfo> monitors;
        qreal ratio;
        QList<QRect> areas;
    };
    const Case cases[] = {
        { "no monitor listed: none", {}, 1., {} },
        { "one monitor: none", { { "S", { 0, 0, 2560, 1024 }, true } }, 1., {} },
        { "the right one beside the primary", { left, right }, 1., { { 1280, 0, 1280, 1024 } } },
        { "the primary on the right: the left one",
          { left, { "B", right.bounds, true } },
          1.,
          { { 0, 0, 1280, 1024 } } },
        { "a clone of the primary shows its picture already",
          { left, { "C", left.bounds, false }, right },
          1.,
          { { 1280, 0, 1280, 1024 } } },
        { "a monitor off the root: none", { left, { "X", { 5000, 0, 800, 600 }, false } }, 1., {} },
        // 1281 / 1.5 = 854: the other monitor starts at the first logical pixel wholly on it.
        { "ratio 1.5, rounded inwards",
          { { "A", { 0, 0, 1281, 1024 }, true }, { "B", { 1281, 0, 1279, 1024 }, false } },
          1.5,
          { { 854, 0, 852, 682 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<QRect> areas = OtherMonitorAreas(c.monitors, wide, c.ratio);
        EXPECT_EQ(areas, c.areas);
        // Never across the primary's area: no view lies over the main one.
        for (const QRect& area : areas)
            EXPECT_FALSE(area.intersects(PrimaryMonitorArea(c.monitors, wide, c.ratio)));
    }
}
