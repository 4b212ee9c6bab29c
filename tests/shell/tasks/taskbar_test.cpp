/*
 * Checks that a window rectangle is cut down to the area taskbars leave free, with plain rectangle
 * arithmetic for the fitting cases, and that hiding and showing panels leaves its mark in a fake
 * window system.
 */
#include "platform/fake_window_system.h"
#include "shell/model/tasks/taskbar.h"
#include "test_support.h"

#include <gtest/gtest.h>

TEST(Taskbar, TheMainWindowGoesBesideTheTaskbar)
{
    const QSize screen(1024, 768);
    const QRect full(0, 0, 1024, 768);
    const struct {
        const char* where;
        QRect bar;
        QRect expected;
    } cases[] = {
        { "bottom", { 0, 738, 1024, 30 }, { 0, 0, 1024, 738 } },
        { "top", { 0, 0, 1024, 30 }, { 0, 30, 1024, 738 } },
        { "left", { 0, 0, 60, 768 }, { 60, 0, 964, 768 } },
        { "right", { 964, 0, 60, 768 }, { 0, 0, 964, 768 } },
        { "none", {}, full },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FitToTaskbar(full, c.bar, screen), c.expected) << c.where;
        // A list of one bar must give the same result, even when that bar is the null rectangle of
        // "none".
        EXPECT_EQ(FitToTaskbars(full, { c.bar }, screen), c.expected) << c.where;
    }
}

TEST(Taskbar, TheMainWindowKeepsClearOfEveryTaskbar)
{
    const QSize screen(1024, 768);
    const QRect full(0, 0, 1024, 768);
    // Top and bottom leave 728 - 30 = 698 rows, left and right 964 - 60 = 904 columns; the left
    // bar spans only the rows between top and bottom.
    const QRect top(0, 0, 1024, 30), bottom(0, 728, 1024, 40), left(0, 30, 60, 698), right(964, 0, 60, 768);
    const struct {
        const char* where;
        QList<QRect> bars;
        QRect expected;
    } cases[] = {
        { "top and bottom", { top, bottom }, { 0, 30, 1024, 698 } },
        { "bottom and top", { bottom, top }, { 0, 30, 1024, 698 } },
        { "left and right", { left, right }, { 60, 0, 904, 768 } },
        { "all four", { top, bottom, left, right }, { 60, 30, 904, 698 } },
        { "none", {}, full },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitToTaskbars(full, c.bars, screen), c.expected) << c.where;
}

TEST(Taskbar, PanelsAreHiddenAndShownThroughTheWindowSystem)
{
    platform::FakeWindowSystem windows;
    windows.addPanel(0x500, QRect(0, 738, 1024, 30));
    HideSystemTaskbar(windows);
    // Stops the test here on an empty list, since first() below needs an element.
    ASSERT_EQ(windows.panels().size(), 1);
    EXPECT_TRUE(windows.panels().first().hiddenByUs);
    // A hidden panel still reports its bounds.
    EXPECT_EQ(TaskbarBounds(windows), QList<QRect>({ QRect(0, 738, 1024, 30) }));
    ShowSystemTaskbar(windows);
    EXPECT_FALSE(windows.panels().first().hiddenByUs);
}
