// A small X client whose windows the platform tests look at and act on. Each option sets one thing
// a window record reads, so a test states exactly the window it needs:
//   --caption TEXT      _NET_WM_NAME (UTF-8) and WM_NAME (Latin-1)
//   --legacy-caption T  only WM_NAME
//   --owner ID          WM_TRANSIENT_FOR (hex or decimal window id; "root" for the root window)
//   --type NAME         _NET_WM_WINDOW_TYPE_<NAME> (normal, dialog, utility, dock, ...)
//   --skip-taskbar      _NET_WM_STATE_SKIP_TASKBAR
//   --state A,B         further _NET_WM_STATE atoms (e.g. _NET_WM_STATE_ABOVE)
//   --class INST,CLASS  WM_CLASS
//   --no-pid            no _NET_WM_PID
//   --pid N             _NET_WM_PID N (another process) instead of its own
//   --machine NAME      WM_CLIENT_MACHINE (this host by default)
//   --geometry WxH+X+Y  size and place
//   --strut-top N       _NET_WM_STRUT_PARTIAL along the top edge (for docks)
//   --count N           N windows, captions suffixed " 1" ... " N"
//   --ignore-close      takes part in WM_DELETE_WINDOW but ignores it
//   --icon E1,E2        _NET_WM_ICON with square icons of these edges, each opaque red in its top
//                       half and green in its bottom half
// It prints the ids of its windows, one a line in hex, once they are mapped, and ends when a window
// is asked to close (unless told to ignore that) or its connection is lost.
#include <xcb/xcb.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Interns a name and waits for the reply, so each call costs a round trip to the server. The 0
// passed as only_if_exists has the server create an atom that does not exist yet, so a test may
// name a state nobody has used before. A failed request gives no reply and yields 0, the value X
// reserves for "no atom".
xcb_atom_t atom(xcb_connection_t* c, const std::string& name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, name.size(), name.c_str()),
                                                           nullptr);
    const xcb_atom_t result = reply ? reply->atom : 0;
    std::free(reply);
    return result;
}

// Empty pieces are kept: "a,,b" gives three parts, and an empty text gives one empty part rather
// than none. That is why main checks its option strings for emptiness before splitting them.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    for (char ch : text) {
        if (ch == separator) {
            parts.push_back(part);
            part.clear();
        } else {
            part += ch;
        }
    }
    parts.push_back(part);
    return parts;
}

std::string upper(std::string text)
{
    // std::toupper is undefined for negative values other than EOF, and char may be signed, hence
    // the detour through unsigned char.
    for (char& ch : text)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    std::string caption = "hv test client", legacyCaption, owner, type, states, wmClass = "hv_test_client,HvTestClient";
    std::string machine, geometry = "200x120+40+40";
    std::string iconEdges;
    bool skipTaskbar = false, setPid = true, ignoreClose = false, legacyOnly = false;
    int count = 1, strutTop = 0;
    long claimedPid = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Captures i by reference: taking a value advances the loop's own index, so the value is
        // not then read as an option. A missing value ends the program with status 2, as an
        // unknown option does.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "hv_test_client: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--caption")
            caption = value();
        else if (arg == "--legacy-caption") {
            // The flag is kept apart from the text so that an explicitly empty legacy caption
            // still suppresses _NET_WM_NAME.
            legacyCaption = value();
            legacyOnly = true;
        } else if (arg == "--owner")
            owner = value();
        else if (arg == "--type")
            type = value();
        else if (arg == "--skip-taskbar")
            skipTaskbar = true;
        else if (arg == "--state")
            states = value();
        else if (arg == "--class")
            wmClass = value();
        else if (arg == "--no-pid")
            setPid = false;
        else if (arg == "--pid")
            claimedPid = std::atol(value().c_str());
        else if (arg == "--machine")
            machine = value();
        else if (arg == "--geometry")
            geometry = value();
        else if (arg == "--strut-top")
            strutTop = std::atoi(value().c_str());
        else if (arg == "--count")
            count = std::atoi(value().c_str());
        else if (arg == "--ignore-close")
            ignoreClose = true;
        else if (arg == "--icon")
            iconEdges = value();
        else {
            std::fprintf(stderr, "hv_test_client: unknown option %s\n", arg.c_str());
            return 2;
        }
    }
    if (machine.empty()) {
        char host[256] = {};
        // One byte less than the buffer is offered, so the last byte stays zero and even a
        // truncated host name is terminated.
        gethostname(host, sizeof host - 1);
        machine = host;
    }

    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns a connection object even when it fails, so the error state has to be
    // asked for; a null check would not notice.
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "hv_test_client: cannot connect to the display\n");
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // The display string selects a screen by number, and the setup data can only be walked in
    // order, so step forward to the selected one.
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    xcb_screen_t* screen = it.data;

    unsigned width = 200, height = 120;
    int x = 40, y = 40;
    // %d takes a sign, so "+40" and "-40" both parse as offsets. Parsing stops at the first
    // mismatch and leaves the remaining defaults: "300x200" changes the size and keeps the place
    // at 40,40.
    std::sscanf(geometry.c_str(), "%ux%u%d%d", &width, &height, &x, &y);

    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    const xcb_atom_t netName = atom(c, "_NET_WM_NAME");
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom(c, "WM_DELETE_WINDOW");
    const xcb_atom_t netState = atom(c, "_NET_WM_STATE");
    const xcb_atom_t netType = atom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t netPid = atom(c, "_NET_WM_PID");
    const xcb_atom_t strutPartial = atom(c, "_NET_WM_STRUT_PARTIAL");

    std::vector<xcb_atom_t> stateAtoms;
    if (skipTaskbar)
        stateAtoms.push_back(atom(c, "_NET_WM_STATE_SKIP_TASKBAR"));
    if (!states.empty())
        for (const std::string& name : split(states, ','))
            stateAtoms.push_back(atom(c, name));

    // WM_CLASS holds two strings, each ended by a zero byte. "a,b" becomes a, 0, b, 0: four bytes.
    // The property is later written with size(), not strlen, so the inner zero does not cut it
    // short.
    std::string classValue = wmClass;
    for (char& ch : classValue)
        if (ch == ',')
            ch = '\0';
    classValue.push_back('\0');

    // One property carries all the icons back to back, each as width, height and then its pixels
    // row by row as 32-bit ARGB. An edge of 16 adds 2 + 256 values, with rows 0 to 7 red. For an
    // odd edge the halving rounds down: edge 3 has one red row and two green ones.
    std::vector<uint32_t> icon;
    if (!iconEdges.empty())
        for (const std::string& edgeText : split(iconEdges, ',')) {
            const uint32_t edge = static_cast<uint32_t>(std::atoi(edgeText.c_str()));
            icon.push_back(edge);
            icon.push_back(edge);
            for (uint32_t row = 0; row < edge; ++row)
                icon.insert(icon.end(), edge, row < edge / 2 ? 0xffff0000u : 0xff00ff00u);
        }
    const xcb_atom_t netIcon = atom(c, "_NET_WM_ICON");

    std::vector<xcb_window_t> windows;
    for (int n = 1; n <= count; ++n) {
        const xcb_window_t w = xcb_generate_id(c);
        // The values must stand in the order of their mask bits, back pixel before event mask; the
        // server matches them by position, not by name.
        const uint32_t values[] = { screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY };
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, x, y, width, height, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                          values);
        // A single window keeps the bare caption; with a count of 2 the titles end in " 1" and "
        // 2".
        const std::string title = count > 1 ? caption + " " + std::to_string(n) : caption;
        if (legacyOnly) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, legacyCaption.size(),
                                legacyCaption.data());
        } else {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, netName, utf8, 8, title.size(), title.data());
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, title.size(),
                                title.data());
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, classValue.size(),
                            classValue.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8, machine.size(),
                            machine.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, protocols, XCB_ATOM_ATOM, 32, 1, &deleteWindow);
        if (setPid) {
            // A claimed pid that is zero, negative or not a number falls back to this process's
            // own.
            const uint32_t pid = static_cast<uint32_t>(claimedPid > 0 ? claimedPid : getpid());
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, netPid, XCB_ATOM_CARDINAL, 32, 1, &pid);
        }
        if (!owner.empty()) {
            // Base 0 lets strtoul tell hex from decimal by the 0x prefix, so an id printed by
            // another instance of this client can be passed on as it is.
            const xcb_window_t ownerId = owner == "root"
                                             ? screen->root
                                             : static_cast<xcb_window_t>(std::strtoul(owner.c_str(), nullptr, 0));
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                                &ownerId);
        }
        if (!type.empty()) {
            // The atom names are in capitals and atoms are case-sensitive, so "dialog" has to
            // become _NET_WM_WINDOW_TYPE_DIALOG.
            const xcb_atom_t typeAtom = atom(c, "_NET_WM_WINDOW_TYPE_" + upper(type));
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, netType, XCB_ATOM_ATOM, 32, 1, &typeAtom);
        }
        if (!stateAtoms.empty())
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, netState, XCB_ATOM_ATOM, 32, stateAtoms.size(),
                                stateAtoms.data());
        if (strutTop > 0) {
            // The order is left, right, top, bottom, followed by a start and end pair for each
            // edge in the same order. Only the top width (index 2) and its x range (8 and 9) are
            // set. The end is inclusive: x 40 with width 200 covers 40 to 239.
            const uint32_t strut[12] = { 0,
                                         0,
                                         static_cast<uint32_t>(strutTop),
                                         0,
                                         0,
                                         0,
                                         0,
                                         0,
                                         static_cast<uint32_t>(x),
                                         static_cast<uint32_t>(x + width - 1),
                                         0,
                                         0 };
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, strutPartial, XCB_ATOM_CARDINAL, 32, 12, strut);
        }
        if (!icon.empty())
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, netIcon, XCB_ATOM_CARDINAL, 32, icon.size(), icon.data());
        // Mapping comes after every property, so a window manager handling the map request finds
        // the complete record, including the initial state.
        xcb_map_window(c, w);
        windows.push_back(w);
    }
    // Requests wait in XCB's buffer until flushed. They are sent before the ids are printed, so a
    // reader does not get ids whose requests are still held here.
    xcb_flush(c);
    for (xcb_window_t w : windows)
        std::printf("0x%x\n", w);
    // Output to a pipe is block buffered, and the loop below may wait indefinitely; without this
    // the reading test would not see the ids.
    std::fflush(stdout);

    // The wait returns null once the connection is lost, which ends the loop. Each event is
    // allocated for the caller and has to be freed.
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        // The top bit marks events sent by another client, as close requests are: 161 becomes 33,
        // XCB_CLIENT_MESSAGE.
        const uint8_t kind = event->response_type & 0x7f;
        if (kind == XCB_CLIENT_MESSAGE) {
            auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            // The message type only says WM_PROTOCOLS; the first data word names the protocol. The
            // window is not compared, so closing one of several ends them all.
            if (message->type == protocols && message->data.data32[0] == deleteWindow && !ignoreClose) {
                std::free(event);
                xcb_disconnect(c);
                return 0;
            }
        }
        std::free(event);
    }
    xcb_disconnect(c);
    return 0;
}
