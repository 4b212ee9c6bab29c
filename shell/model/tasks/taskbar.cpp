/*
 * Passes the showing and hiding of panels on to the window system, and works out where a window
 * fits beside them. TaskbarBounds gathers rectangles in the form FitToTaskbars takes. Both fit
 * functions only compute on the rectangles given and return the result; they move no window
 * themselves.
 */
#include "shell/model/tasks/taskbar.h"

#include "platform/window_system.h"

#include <algorithm>

void ShowSystemTaskbar(platform::WindowSystem& windows)
{
    windows.showPanels();
}

void HideSystemTaskbar(platform::WindowSystem& windows)
{
    windows.hidePanels();
}

QList<QRect> TaskbarBounds(platform::WindowSystem& windows)
{
    QList<QRect> bounds;
    for (const platform::PanelInfo& panel : windows.panels())
        if (!panel.bounds.isEmpty())
            bounds << panel.bounds;
    return bounds;
}

QRect FitToTaskbar(QRect window, QRect taskbar, QSize screen)
{
    if (taskbar.isEmpty())
        return window;
    const int left = taskbar.left(), top = taskbar.top();
    const int barWidth = taskbar.width(), barHeight = taskbar.height();
    const int screenWidth = screen.width(), screenHeight = screen.height();
    if (left <= 0 && top > screenHeight / 2) { // at the bottom
        // setTop keeps the bottom edge and so changes the height, which is why the height is set
        // after it: a 40 high bar on a 1080 high screen gives top 0, height 1040.
        window.setTop(0);
        window.setHeight(screenHeight - barHeight);
    }
    if (left <= 0 && top <= 0 && barWidth >= screenWidth) { // at the top
        window.moveTop(barHeight);
        window.setHeight(screenHeight - barHeight);
    }
    if (left <= 0 && barWidth < screenWidth) { // at the left
        window.moveLeft(barWidth);
        window.setWidth(screenWidth - barWidth);
    }
    if (top <= 0 && left > 0) { // at the right
        window.moveLeft(0);
        window.setWidth(screenWidth - barWidth);
    }
    return window;
}

QRect FitToTaskbars(QRect window, const QList<QRect>& taskbars, QSize screen)
{
    const int screenWidth = screen.width(), screenHeight = screen.height();
    int top = -1, bottom = -1, left = -1, right = -1; // the space each edge's bars take; -1: none
    // Bars on the same edge overlap rather than add up: 40 and 60 high bars at the bottom take 60.
    for (const QRect& bar : taskbars) {
        if (bar.isEmpty())
            continue;
        const int barLeft = bar.left(), barTop = bar.top();
        if (barLeft <= 0 && barTop > screenHeight / 2)
            bottom = std::max(bottom, bar.height());
        if (barLeft <= 0 && barTop <= 0 && bar.width() >= screenWidth)
            top = std::max(top, bar.height());
        if (barLeft <= 0 && bar.width() < screenWidth)
            left = std::max(left, bar.width());
        if (barTop <= 0 && barLeft > 0)
            right = std::max(right, bar.width());
    }
    // With no bar on either edge the window keeps its own top and bottom. QRect's bottom is top +
    // height - 1, hence the - 1: bars of 30 above and 40 below on 1080 give 30 to 1039, height
    // 1010.
    if (top >= 0 || bottom >= 0) {
        window.setTop(std::max(top, 0));
        window.setBottom(screenHeight - std::max(bottom, 0) - 1);
    }
    if (left >= 0 || right >= 0) {
        window.setLeft(std::max(left, 0));
        window.setRight(screenWidth - std::max(right, 0) - 1);
    }
    return window;
}
