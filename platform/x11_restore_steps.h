// What the restore guardian (hv3dguard) puts back on the display after the shell died: the
// display configuration before a mode change, the _NET_WM_STATE of hidden panels, and the number
// of workspaces the window manager had before the shell asked for one. A step
// travels to the guardian as one line of text; the guardian runs it from a process of its own,
// so nothing of it runs in the dying shell. Used by x11_display_modes.cpp, x11_window_system.cpp
// and the guardian; no X11 type shows here (xcb_connection_t is forward-declared).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace platform {

// Everything needed to put the display back: the CRTC's mode, place, rotation and outputs, and
// the screen's size in pixels and millimetres. Ids are the server's, valid on any connection.
struct DisplayConfiguration {
    uint32_t root = 0;
    uint32_t crtc = 0;
    uint32_t mode = 0;
    int16_t x = 0, y = 0;
    uint16_t rotation = 1; // RandR's "rotate 0"
    std::vector<uint32_t> outputs;
    uint16_t width = 0, height = 0;
    uint32_t widthMm = 0, heightMm = 0;
};

// Applies configuration on connection c, whose screen is currentWidth x currentHeight now: the
// screen grows before the CRTC takes a larger mode and shrinks after it. False when the server
// refuses the CRTC change.
bool applyDisplayConfiguration(xcb_connection_t* c, const DisplayConfiguration& configuration, uint16_t currentWidth,
                               uint16_t currentHeight);

// The step that puts configuration back on display (empty: $DISPLAY).
std::string displayRestoreStep(const std::string& display, const DisplayConfiguration& configuration);

// The step that gives the hidden panel `window` on `root` its _NET_WM_STATE atoms back once the
// window manager manages it again (the server maps it from the shell's save-set).
std::string panelStateRestoreStep(const std::string& display, uint32_t root, uint32_t window,
                                  const std::vector<uint32_t>& stateAtoms);

// The step that asks the window manager on `root` for `count` workspaces again.
std::string workspacesRestoreStep(const std::string& display, uint32_t root, uint32_t count);

// Carries out a step made by one of the functions above, on a connection of its own. False with
// error set ("cannot connect to display ":1"", "bad step "..."") when it could not.
bool runRestoreStep(const std::string& step, std::string& error);

} // namespace platform
