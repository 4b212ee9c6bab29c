#pragma once
// The system's panels (taskbars, docks) while the shell runs: hidden at start-up, shown again at
// exit, on F10 and by "Show Windows TaskBar"; and where the main window goes beside them.
#include <QRect>
#include <QSize>

namespace platform { class WindowSystem; }

// Shows the panels the shell hid, as they were.
void ShowSystemTaskbar(platform::WindowSystem& windows);
// Hides every panel (remembered, so that ShowSystemTaskbar and an abnormal end bring them back).
void HideSystemTaskbar(platform::WindowSystem& windows);
// The bounds of the first panel, or an empty rectangle when there is none.
QRect TaskbarBounds(platform::WindowSystem& windows);

// The main window's place beside a taskbar with the given bounds on a screen of the given size:
// at the bottom it ends above the bar, at the top it starts below it, at the left it starts to its
// right, at the right it ends before it. The four tests run in that order, each on its own; the
// window's other bounds stay. An empty taskbar leaves the window as it is.
QRect FitToTaskbar(QRect window, QRect taskbar, QSize screen);
