/*
 * Passes the showing and hiding of panels on to the window system, and works out the window's
 * place beside a taskbar from the bar's bounds and the screen size alone.
 */
#include "shell/tasks/taskbar.h"

#include "platform/window_system.h"

void ShowSystemTaskbar(platform::WindowSystem& windows) { windows.showPanels(); }

void HideSystemTaskbar(platform::WindowSystem& windows) { windows.hidePanels(); }

QRect TaskbarBounds(platform::WindowSystem& windows)
{
    const QList<platform::PanelInfo> panels = windows.panels();
    return panels.isEmpty() ? QRect() : panels.first().bounds;
}

QRect FitToTaskbar(QRect window, QRect taskbar, QSize screen)
{
    if (taskbar.isEmpty())
        return window;
    const int left = taskbar.left(), top = taskbar.top();
    const int barWidth = taskbar.width(), barHeight = taskbar.height();
    const int screenWidth = screen.width(), screenHeight = screen.height();
    if (left <= 0 && top > screenHeight / 2) { // at the bottom
        // setTop moves the top edge and so changes the height, which is why setHeight follows. A
        // 1920 x 40 bar at (0, 1040) on a 1920 x 1080 screen leaves a height of 1040.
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
        // moveLeft keeps the width, so it is set separately: a bar 60 wide at x = 1860 leaves
        // 1860.
        window.moveLeft(0);
        window.setWidth(screenWidth - barWidth);
    }
    return window;
}
