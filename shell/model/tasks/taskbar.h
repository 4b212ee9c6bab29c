#pragma once
// The system's panels (taskbars, docks) while the shell runs: hidden at start-up, shown again at
// exit, on F10 and by "Show Windows TaskBar"; and where the main window goes beside them.
#include <QList>
#include <QRect>
#include <QSize>

namespace platform {
class WindowSystem;
}

// Shows the panels the shell hid, as they were.
void ShowSystemTaskbar(platform::WindowSystem& windows);
// Hides every panel (remembered, so that ShowSystemTaskbar and an abnormal end bring them back).
void HideSystemTaskbar(platform::WindowSystem& windows);
// The bounds of every panel, those the shell hid included (with the bounds they had then).
QList<QRect> TaskbarBounds(platform::WindowSystem& windows);

// The main window's place beside a taskbar with the given bounds on a screen of the given size:
// at the bottom it ends above the bar, at the top it starts below it, at the left it starts to its
// right, at the right it ends before it. The four tests run in that order, each on its own; the
// window's other bounds stay. An empty taskbar leaves the window as it is.
QRect FitToTaskbar(QRect window, QRect taskbar, QSize screen);

// The main window's place beside several taskbars: each bar is placed on its edge by the tests of
// FitToTaskbar, and the window keeps clear of all of them (a top and a bottom bar leave the
// window between them). One bar gives what FitToTaskbar gives; none leaves the window as it is.
QRect FitToTaskbars(QRect window, const QList<QRect>& taskbars, QSize screen);
