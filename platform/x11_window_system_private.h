// The inside of X11WindowSystem, shared by the files that implement it: x11_window_system.cpp
// (the connection), x11_window_records.cpp (a window's record), x11_window_list.cpp (the
// listing), x11_panels.cpp (hidden panels) and x11_window_actions.cpp (requests to windows and
// the window manager). Nothing outside those files includes it.
#pragma once

#include "platform/x11_window_system.h"

#include "platform/x11_monitors.h"
#include "platform/x11_pictures.h"
#include "platform/x11_reply.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QRect>
#include <QSocketNotifier>

#include <xcb/res.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

namespace platform {

// Longest property value we read, in 32-bit units: a caption of a megabyte is whole.
constexpr uint32_t kMaxPropertyLength = 1u << 18;

// The property requests one window record needs, sent together so that many windows cost one
// round trip. A cookie with sequence 0 was not sent (the fact is known from an earlier listing).
struct WindowCookies {
    xcb_get_property_cookie_t netName {}, name {}, transientFor {}, state {};
    xcb_get_property_cookie_t type {}, wmClass {}, pid {}, machine {};
    xcb_res_query_client_ids_cookie_t owner {}; // the process of the window's connection
};

// What a window says about itself once, before it is mapped, and does not change after: its type,
// its class and its process. Kept while the window stays listed so that a listing asks only for
// what changes (caption, owner, state).
struct FixedFacts {
    WindowType type = WindowType::Unknown;
    bool appWindow = false;
    QString className;
    qint64 processId = 0;
};

// A window of the last listing: its fixed facts and, while no change has been seen since it was
// read, its whole record.
struct ListedWindow {
    FixedFacts facts;
    std::optional<WindowRecord> record;
};

// The 32-bit values of a property (atoms, windows, cardinals).
inline std::pair<const uint32_t*, int> propertyWords(const xcb_get_property_reply_t* reply)
{
    if (!reply || reply->format != 32)
        return { nullptr, 0 };
    return { static_cast<const uint32_t*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply) / 4 };
}

struct X11WindowSystem::Private {
    xcb_connection_t* connection = nullptr;
    bool ownsConnection = false;
    QByteArray display;
    int screenNumber = 0;
    xcb_window_t root = 0;
    xcb_ewmh_connection_t ewmh {};
    xcb_atom_t wmChangeState = 0, wmDeleteWindow = 0;
    QByteArray hostName;
    // Listings use a connection of their own, whose events (the property changes of the listed
    // windows) nobody else reads. It is the main connection when that one is ours; when it is
    // the application's, whose events the toolkit reads, a second one is opened; without one
    // (watching false) every listing reads every window.
    xcb_connection_t* lister = nullptr;
    bool ownsLister = false;
    bool watching = false;
    std::unique_ptr<QSocketNotifier> changesNotifier; // takes changes as they come, between listings
    QHash<xcb_window_t, ListedWindow> listed;         // the windows of the last listing
    xcb_window_t wmCheckWindow = 0;                   // the window manager's check window, once confirmed
    uint32_t ownResourceBase = 0, ownResourceMask = 0;

    // Panels hidden by hidePanels(): id, the _NET_WM_STATE atoms they had, their bounds, and
    // the restore guardian's step that asks for that state again after a crash.
    struct HiddenPanel {
        xcb_window_t window;
        QList<uint32_t> state;
        QRect bounds;
        int guardToken = 0;
    };
    QList<HiddenPanel> hiddenPanels;
    // From hidePanels() to showPanels() the panels stay hidden whatever the window manager does:
    // it lists a new window before it maps it, so a hide can come before the map and do nothing,
    // and a panel that maps itself again would come back. A hidden panel that is mapped is
    // unmapped again, and a dock that appears meanwhile is hidden as well (the shell is the
    // desktop; "Show Windows TaskBar" and the exit show them all).
    bool keepingPanelsHidden = false;
    bool clientListChanged = false; // _NET_CLIENT_LIST changed since the last look for new docks
    bool dockLookQueued = false;
    QObject queuedCalls; // the context of calls queued to the event loop, which end with this

    // Live pictures, made at the first watch; tried once.
    std::unique_ptr<X11WindowPictures> pictures;
    bool picturesTried = false;
    std::function<void(WindowId)> pictureChanged;

    // The monitor watch, made at the first ask.
    std::unique_ptr<X11MonitorWatch> monitorWatch;
    std::function<void()> monitorsChanged;

    xcb_get_property_cookie_t getProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
    {
        return getProperty(connection, window, property, type);
    }
    static xcb_get_property_cookie_t getProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                                 xcb_atom_t type)
    {
        return xcb_get_property(c, 0, window, property, type, 0, kMaxPropertyLength);
    }

    // Sends a request whose failure (the window is gone) must not reach anyone's event queue.
    void ignoreErrors(xcb_void_cookie_t cookie) { xcb_discard_reply(connection, cookie.sequence); }

    static constexpr uint32_t kRootMask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;

    bool isOwnWindow(xcb_window_t w) const { return (w & ~ownResourceMask) == ownResourceBase; }

    // The connection and its helpers (x11_window_system.cpp).
    ~Private();
    X11MonitorWatch& monitorsMade();
    X11WindowPictures* picturesMade();
    xcb_atom_t intern(const char* name);

    // A window's record read from its properties (x11_window_records.cpp).
    // Sends the requests for one window on connection c. With cached facts only what changes is
    // asked for.
    WindowCookies requestWindow(xcb_connection_t* c, xcb_window_t w, const FixedFacts* known) const;
    // serverPid: the process the X server knows for the window's connection (0: unknown).
    FixedFacts readFixedFacts(xcb_get_property_reply_t* type, xcb_get_property_reply_t* wmClass,
                              xcb_get_property_reply_t* pid, xcb_get_property_reply_t* machine, qint64 serverPid) const;
    // Collects the replies of requestWindow. Nothing when the window was gone (every request of a
    // destroyed window fails with BadWindow); all replies are taken either way. known is updated
    // with the facts read (or left as it was).
    std::optional<WindowRecord> collectWindow(xcb_connection_t* connection, xcb_window_t w, const WindowCookies& c,
                                              FixedFacts& known) const;
    WindowType typeOf(xcb_atom_t atom) const;
    // One window read whole, without the cache (an action must see the window as it is now).
    std::optional<WindowRecord> readWindow(xcb_window_t w);

    // The listing of the top-level windows and the changes watched between listings (x11_window_list.cpp).
    // The window a _NET_SUPPORTING_WM_CHECK reply names, 0 when none.
    static xcb_window_t firstWindow(xcb_get_property_reply_t* reply);
    static bool checkWindowNamesItself(xcb_connection_t* c, const xcb_ewmh_connection_t& e, xcb_window_t check);
    // The managed client windows, bottom to top; empty optional without a window manager.
    std::optional<QList<xcb_window_t>> clientStack();
    // Without a window manager: the root's mapped children that are not override-redirect (menus
    // and tooltips place themselves and are nobody's top-level window), bottom to top.
    QList<xcb_window_t> mappedChildren();
    // Takes the events waiting on the lister's connection: a property change that a record shows,
    // or the window's destruction (it may stay in the client list a moment longer), marks that
    // window's record stale.
    void takeChanges();
    // Reads the records of windows, bottom to top in, topmost first out. A window watched since an
    // earlier listing and unchanged since is not asked again; a new one is watched first, then
    // read whole. Windows no longer listed are forgotten (and no longer watched), so a reused
    // window id is read afresh.
    QList<WindowRecord> readWindows(const QList<xcb_window_t>& bottomToTop);
    QList<WindowRecord> topLevelWindows();

    // The panels hidden and shown again (x11_panels.cpp).
    HiddenPanel* hiddenPanel(xcb_window_t w);
    // A hidden panel was mapped (by the window manager, whose map came after the hide, or by its
    // program): unmapped again, with the place the window manager gave it kept for showing it.
    void hideAgain(xcb_window_t w);
    // Hides every dock window not hidden yet: keeps its id, state and bounds, then unmaps it.
    void hideDocks();
    // Whether the lister hears of changes to the client list (while panels are kept hidden).
    void watchClientList(bool on);
    QRect bounds(xcb_window_t w);
    QList<uint32_t> stateAtoms(xcb_window_t w);
    // Maps hidden panels again with the state they had.
    void remapPanels(const QList<HiddenPanel>& panels);
    // Whether the window manager still lists the window (it lets go of an unmapped one a moment
    // after the unmap).
    bool stillManaged(xcb_window_t w);

    // Requests to the window manager and to windows (x11_window_actions.cpp).
    // Asks the window manager to add or remove both maximised states of a window.
    void requestMaximised(xcb_window_t window, xcb_ewmh_wm_state_action_t action);
    void sendClientMessage(xcb_window_t destination, xcb_window_t window, xcb_atom_t type,
                           std::initializer_list<uint32_t> data, uint32_t mask);
    bool windowExists(xcb_window_t w);
};

} // namespace platform
