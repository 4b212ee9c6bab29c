/*
 * Turns undo actions into single lines of text and carries such lines out later. Each builder
 * writes a kind, a display and then plain decimal numbers separated by spaces; runRestoreStep
 * reads the first two words and hands the stream, now standing at the first number, to the handler
 * for that kind. A handler parses its numbers before it opens a connection, so a malformed step
 * touches no display. Builders and handlers share nothing but the order of the fields, so the two
 * sides must change together. The handlers that speak to a window manager count its absence as
 * success.
 */
#include "platform/x11_restore_steps.h"
#include "platform/x11_reply.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <thread>

namespace platform {

namespace {

// How long the guardian waits for the window manager to manage a panel the server mapped again.
constexpr auto kManageWait = std::chrono::seconds(2);
constexpr uint32_t kStateAdd = 1;    // _NET_WM_STATE_ADD
constexpr uint32_t kSourcePager = 2; // obeyed at once by window managers

// A refused size change shows in the CRTC change that follows; its error must not reach the
// event queue of the connection's owner.
void discard(xcb_connection_t* c, xcb_void_cookie_t cookie)
{
    // The cookies come from _checked requests, whose errors xcb keeps for the caller instead of
    // queueing them as events. Discarding by sequence number drops such an error without waiting
    // for the server.
    xcb_discard_reply(c, cookie.sequence);
}

// Keeps the display field from being empty: the steps are read back word by word, so with
// "workspaces", an empty display, root 1234 and count 4, the reader would take 1234 for the
// display. Connection turns the "-" back into a null name, which makes xcb use $DISPLAY.
std::string displayField(const std::string& display)
{
    return display.empty() ? std::string("-") : display;
}

xcb_atom_t intern(xcb_connection_t* c, const char* name)
{
    // The 0 is only_if_exists, so an unknown name is created; the result is XCB_ATOM_NONE only
    // when the request itself fails.
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The single window a WINDOW property of window names, or 0.
xcb_window_t windowProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property)
{
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr));
    // A missing property comes back with format 0, and one of another type with its format but no
    // value, so both the format and the length in bytes are tested before the value is read.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.value) < 4)
        return 0;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.value));
}

bool listedByWindowManager(xcb_connection_t* c, xcb_window_t root, xcb_atom_t clientList, xcb_window_t window)
{
    // The length is counted in 32-bit units, so one request fetches up to 65536 window ids.
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, clientList, XCB_ATOM_WINDOW, 0, 1u << 16), nullptr));
    if (!reply || reply->format != 32)
        return false;
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.value));
    // The length is in bytes: 12 bytes hold 3 ids.
    const int count = xcb_get_property_value_length(reply.value) / 4;
    return std::find(ids, ids + count, window) != ids + count;
}

// Whether an EWMH window manager runs on root: its check window names itself (a killed one
// leaves a stale check window behind).
bool windowManagerRuns(xcb_connection_t* c, xcb_window_t root)
{
    const xcb_atom_t check = intern(c, "_NET_SUPPORTING_WM_CHECK");
    const xcb_window_t checkWindow = windowProperty(c, root, check);
    // When the root names a window that no longer exists, the second lookup fails and yields 0,
    // which cannot equal the nonzero checkWindow.
    return checkWindow && windowProperty(c, checkWindow, check) == checkWindow;
}

// A connection that closes itself.
struct Connection {
    xcb_connection_t* c = nullptr;
    // xcb_connect returns an object even when it fails, so failure is found through broken(), and
    // the destructor disconnects in either case.
    explicit Connection(const std::string& display)
        : c(xcb_connect(display == "-" ? nullptr : display.c_str(), nullptr))
    {}
    ~Connection() { xcb_disconnect(c); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    bool broken() const { return xcb_connection_has_error(c) != 0; }
    // Whether the display answered; if not, error names it.
    bool reached(const std::string& display, std::string& error) const
    {
        if (broken())
            error = "cannot connect to display \"" + display + "\"";
        return !broken();
    }
};

bool restoreDisplay(std::istringstream& in, const std::string& display, std::string& error)
{
    DisplayConfiguration to;
    int x = 0, y = 0;
    in >> to.root >> to.crtc >> to.mode >> x >> y >> to.rotation >> to.width >> to.height >> to.widthMm >> to.heightMm;
    // Checked before the outputs are read, because the loop below ends by putting the stream into
    // its failed state.
    if (!in) {
        error = "the display step lacks fields";
        return false;
    }
    to.x = static_cast<int16_t>(x);
    to.y = static_cast<int16_t>(y);
    for (uint32_t output; in >> output;)
        to.outputs.push_back(output);
    Connection connection(display);
    if (!connection.reached(display, error))
        return false;
    xcb_connection_t* c = connection.c;
    // The root's geometry gives the screen size at the time the step runs, which may differ from
    // the size when the step was written.
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, to.root), nullptr));
    if (!geometry) {
        error = "the display has no root window " + std::to_string(to.root);
        return false;
    }
    if (!applyDisplayConfiguration(c, to, geometry->width, geometry->height)) {
        error = "the display refused the configuration to restore";
        return false;
    }
    return true;
}

bool restorePanelState(std::istringstream& in, const std::string& display, std::string& error)
{
    xcb_window_t root = 0, window = 0;
    in >> root >> window;
    // As with the display step, the fixed fields are checked before the open-ended list, whose
    // loop ends in a failed read. An empty atom list is accepted.
    if (!in) {
        error = "the panel step lacks fields";
        return false;
    }
    std::vector<xcb_atom_t> atoms;
    for (xcb_atom_t atom; in >> atom;)
        atoms.push_back(atom);
    Connection connection(display);
    if (!connection.reached(display, error))
        return false;
    xcb_connection_t* c = connection.c;
    // Without a window manager nobody reads the state.
    if (!windowManagerRuns(c, root))
        return true;
    // The state goes back by request once the window manager manages the window again: it
    // dropped the property when the shell withdrew the panel, and a managed window's state is
    // the window manager's to change.
    const xcb_atom_t clientList = intern(c, "_NET_CLIENT_LIST");
    const xcb_atom_t state = intern(c, "_NET_WM_STATE");
    const auto deadline = std::chrono::steady_clock::now() + kManageWait;
    // Fetches the client list afresh about every 10 ms. The list is looked at before the deadline,
    // so a panel that is already managed goes through at once.
    while (!listedByWindowManager(c, root, clientList, window)) {
        if (std::chrono::steady_clock::now() > deadline) {
            char id[16];
            std::snprintf(id, sizeof id, "0x%x", window);
            error = std::string("the window manager did not manage panel ") + id + " again";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One message per atom: data32[2], where a second atom could go, stays 0 from the initialiser.
    for (xcb_atom_t atom : atoms) {
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = state;
        event.data.data32[0] = kStateAdd;
        event.data.data32[1] = atom;
        event.data.data32[3] = kSourcePager;
        discard(c, xcb_send_event_checked(c, 0, root,
                                          XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                          reinterpret_cast<const char*>(&event)));
    }
    // A round trip, so the requests have reached the server before the connection closes.
    Reply<xcb_get_input_focus_reply_t> sync(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // True means the requests were sent; whether the window manager acted on them is not checked.
    return true;
}

bool restoreWorkspaces(std::istringstream& in, const std::string& display, std::string& error)
{
    xcb_window_t root = 0;
    uint32_t count = 0;
    in >> root >> count;
    // A count of 0 is refused along with missing fields.
    if (!in || count == 0) {
        error = "the workspaces step lacks fields";
        return false;
    }
    Connection connection(display);
    if (!connection.reached(display, error))
        return false;
    xcb_connection_t* c = connection.c;
    // Without a window manager nobody keeps workspaces.
    if (!windowManagerRuns(c, root))
        return true;
    // Sent as a pager sends it, as the shell did when it asked for one workspace.
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = root;
    event.type = intern(c, "_NET_NUMBER_OF_DESKTOPS");
    event.data.data32[0] = count;
    discard(c, xcb_send_event_checked(c, 0, root,
                                      XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                      reinterpret_cast<const char*>(&event)));
    Reply<xcb_get_input_focus_reply_t> sync(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return true;
}

} // namespace

bool applyDisplayConfiguration(xcb_connection_t* c, const DisplayConfiguration& to, uint16_t currentWidth,
                               uint16_t currentHeight)
{
    // Fetched for its config_timestamp: the server rejects a CRTC change that carries an outdated
    // one.
    Reply<xcb_randr_get_screen_resources_current_reply_t> resources(
        xcb_randr_get_screen_resources_current_reply(c, xcb_randr_get_screen_resources_current(c, to.root), nullptr));
    if (!resources)
        return false;
    // The larger of each side holds both the old and the new layout. Going from 1280x1440 to
    // 1920x1080, the screen first becomes 1920x1440, then the CRTC changes, then the screen
    // shrinks to 1920x1080.
    const uint16_t growWidth = std::max(to.width, currentWidth);
    const uint16_t growHeight = std::max(to.height, currentHeight);
    if (growWidth != currentWidth || growHeight != currentHeight)
        discard(c, xcb_randr_set_screen_size_checked(c, to.root, growWidth, growHeight, to.widthMm, to.heightMm));
    Reply<xcb_randr_set_crtc_config_reply_t> set(xcb_randr_set_crtc_config_reply(
        c,
        xcb_randr_set_crtc_config(c, to.crtc, XCB_CURRENT_TIME, resources->config_timestamp, to.x, to.y, to.mode,
                                  to.rotation, static_cast<uint32_t>(to.outputs.size()), to.outputs.data()),
        nullptr));
    // A reply alone is not success, since a refusal can also arrive as a status in it.
    const bool ok = set && set->status == XCB_RANDR_SET_CONFIG_SUCCESS;
    // Shrinking waits for the CRTC change, because the server refuses a screen too small for an
    // active CRTC.
    if (ok && (growWidth != to.width || growHeight != to.height))
        discard(c, xcb_randr_set_screen_size_checked(c, to.root, to.width, to.height, to.widthMm, to.heightMm));
    xcb_flush(c);
    return ok;
}

// Writes the fields in the order restoreDisplay reads them, with the outputs last because their
// number varies. For example "display - 1234 63 70 0 0 1 1920 1080 508 286 66" has root 1234, CRTC
// 63, mode 70, position 0,0, rotation 1 and the single output 66.
std::string displayRestoreStep(const std::string& display, const DisplayConfiguration& to)
{
    std::ostringstream out;
    out << "display " << displayField(display) << ' ' << to.root << ' ' << to.crtc << ' ' << to.mode << ' ' << to.x
        << ' ' << to.y << ' ' << to.rotation << ' ' << to.width << ' ' << to.height << ' ' << to.widthMm << ' '
        << to.heightMm;
    for (uint32_t output : to.outputs)
        out << ' ' << output;
    return out.str();
}

// The window is written in decimal, as the reader expects, though restorePanelState shows it in
// hexadecimal in its error.
std::string panelStateRestoreStep(const std::string& display, uint32_t root, uint32_t window,
                                  const std::vector<uint32_t>& stateAtoms)
{
    std::ostringstream out;
    out << "panel-state " << displayField(display) << ' ' << root << ' ' << window;
    for (uint32_t atom : stateAtoms)
        out << ' ' << atom;
    return out.str();
}

// Root 1234 on display :1 with 4 workspaces gives "workspaces :1 1234 4".
std::string workspacesRestoreStep(const std::string& display, uint32_t root, uint32_t count)
{
    std::ostringstream out;
    out << "workspaces " << displayField(display) << ' ' << root << ' ' << count;
    return out.str();
}

bool runRestoreStep(const std::string& step, std::string& error)
{
    // A line with fewer than two words leaves display empty, so it matches no kind and ends as a
    // bad step, as an unknown kind does.
    std::istringstream in(step);
    std::string kind, display;
    in >> kind >> display;
    if (kind == "display" && !display.empty())
        return restoreDisplay(in, display, error);
    if (kind == "panel-state" && !display.empty())
        return restorePanelState(in, display, error);
    if (kind == "workspaces" && !display.empty())
        return restoreWorkspaces(in, display, error);
    error = "bad step \"" + step + "\"";
    return false;
}

} // namespace platform
