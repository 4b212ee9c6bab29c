#include "platform/x11_window_system.h"

#include "platform/applications_menu.h"
#include "platform/window_icon.h"
#include "platform/x11_reply.h"

#include "platform/processes.h"
#include "platform/x11_monitors.h"
#include "platform/x11_pictures.h"
#include "platform/restore_guardian.h"
#include "platform/x11_restore_steps.h"

#include <QElapsedTimer>
#include <QCursor>
#include <QGuiApplication>
#include <QHash>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <xcb/xcb_icccm.h>
#include <xcb/res.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// Longest property value we read, in 32-bit units: a caption of a megabyte is whole.
constexpr uint32_t kMaxPropertyLength = 1u << 18;
constexpr uint32_t kIconicState = 3;
// Longest _NET_WM_ICON we read, in 32-bit units (1 MiB): a 256 x 256 icon with every smaller size
// fits; icons past it are cut off and so refused, the whole ones before them still count.
constexpr uint32_t kMaxIconLength = 1u << 18;

// The property requests one window record needs, sent together so that many windows cost one
// round trip. A cookie with sequence 0 was not sent (the fact is known from an earlier listing).
struct WindowCookies {
    xcb_get_property_cookie_t netName{}, name{}, transientFor{}, state{};
    xcb_get_property_cookie_t type{}, wmClass{}, pid{}, machine{};
    xcb_res_query_client_ids_cookie_t owner{}; // the process of the window's connection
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

QByteArray propertyBytes(const xcb_get_property_reply_t* reply)
{
    if (!reply || reply->format != 8)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                      xcb_get_property_value_length(reply));
}

// The process id the X server knows for the connection that made a window (X-Resource's
// LOCAL_CLIENT_PID, from the local socket's credentials): what no client can claim falsely.
// 0 when the server does not know it (a connection over the network, no X-Resource 1.2).
qint64 localClientPid(const xcb_res_query_client_ids_reply_t* reply)
{
    if (!reply)
        return 0;
    for (auto it = xcb_res_query_client_ids_ids_iterator(reply); it.rem > 0; xcb_res_client_id_value_next(&it))
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) != 0
            && xcb_res_client_id_value_value_length(it.data) >= 1)
            return *xcb_res_client_id_value_value(it.data);
    return 0;
}

// The 32-bit values of a property (atoms, windows, cardinals).
std::pair<const uint32_t*, int> propertyWords(const xcb_get_property_reply_t* reply)
{
    if (!reply || reply->format != 32)
        return {nullptr, 0};
    return {static_cast<const uint32_t*>(xcb_get_property_value(reply)),
            xcb_get_property_value_length(reply) / 4};
}

} // namespace

struct X11WindowSystem::Private {
    xcb_connection_t* connection = nullptr;
    bool ownsConnection = false;
    QByteArray display;
    int screenNumber = 0;
    xcb_window_t root = 0;
    xcb_ewmh_connection_t ewmh{};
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
    QHash<xcb_window_t, ListedWindow> listed;       // the windows of the last listing
    xcb_window_t wmCheckWindow = 0;             // the window manager's check window, once confirmed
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

    X11MonitorWatch& monitorsMade()
    {
        if (!monitorWatch) {
            monitorWatch = std::make_unique<X11MonitorWatch>(display);
            monitorWatch->changed = [this] {
                if (monitorsChanged)
                    monitorsChanged();
            };
        }
        return *monitorWatch;
    }

    X11WindowPictures* picturesMade()
    {
        if (!picturesTried) {
            picturesTried = true;
            auto made = std::make_unique<X11WindowPictures>(display);
            if (made->available()) {
                made->changed = [this](quint32 window) {
                    if (pictureChanged)
                        pictureChanged(window);
                };
                pictures = std::move(made);
            }
        }
        return pictures.get();
    }

    ~Private()
    {
        pictures.reset();
        monitorWatch.reset();
        changesNotifier.reset();
        if (ownsLister)
            xcb_disconnect(lister);
        xcb_ewmh_connection_wipe(&ewmh);
        if (ownsConnection)
            xcb_disconnect(connection);
    }

    xcb_atom_t intern(const char* name)
    {
        Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    xcb_get_property_cookie_t getProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
    {
        return getProperty(connection, window, property, type);
    }
    static xcb_get_property_cookie_t getProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                                 xcb_atom_t type)
    {
        return xcb_get_property(c, 0, window, property, type, 0, kMaxPropertyLength);
    }

    // Sends the requests for one window on connection c. With cached facts only what changes is
    // asked for.
    WindowCookies requestWindow(xcb_connection_t* c, xcb_window_t w, const FixedFacts* known) const
    {
        WindowCookies k;
        // Both names, every time: a window may drop its UTF-8 name and name itself with WM_NAME
        // alone (xdotool's set_window does), and what it had once says nothing of what it has now.
        k.netName = getProperty(c, w, ewmh._NET_WM_NAME, ewmh.UTF8_STRING);
        k.name = getProperty(c, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY);
        k.transientFor = xcb_get_property(c, 0, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1);
        k.state = getProperty(c, w, ewmh._NET_WM_STATE, XCB_ATOM_ATOM);
        if (!known) {
            k.type = getProperty(c, w, ewmh._NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM);
            k.wmClass = getProperty(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
            k.pid = xcb_get_property(c, 0, w, ewmh._NET_WM_PID, XCB_ATOM_CARDINAL, 0, 1);
            k.machine = getProperty(c, w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_GET_PROPERTY_TYPE_ANY);
            if (const xcb_query_extension_reply_t* res = xcb_get_extension_data(c, &xcb_res_id); res && res->present) {
                const xcb_res_client_id_spec_t spec{w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
                k.owner = xcb_res_query_client_ids(c, 1, &spec);
            }
        }
        return k;
    }

    // serverPid: the process the X server knows for the window's connection (0: unknown).
    FixedFacts readFixedFacts(xcb_get_property_reply_t* type, xcb_get_property_reply_t* wmClass,
                              xcb_get_property_reply_t* pid, xcb_get_property_reply_t* machine,
                              qint64 serverPid) const
    {
        FixedFacts facts;
        if (auto [atoms, count] = propertyWords(type); count > 0) {
            for (int i = 0; i < count && facts.type == WindowType::Unknown; ++i)
                facts.type = typeOf(atoms[i]);
            facts.appWindow = atoms[0] == ewmh._NET_WM_WINDOW_TYPE_NORMAL
                || atoms[0] == ewmh._NET_WM_WINDOW_TYPE_DIALOG;
        }
        const QByteArray classBytes = propertyBytes(wmClass);
        if (const qsizetype zero = classBytes.indexOf('\0'); zero >= 0) {
            QByteArray className = classBytes.mid(zero + 1);
            if (className.endsWith('\0'))
                className.chop(1);
            facts.className = QString::fromLatin1(className);
        }
        if (auto [words, count] = propertyWords(pid); count > 0 && words[0] > 0) {
            QByteArray host = propertyBytes(machine);
            if (host.endsWith('\0'))
                host.chop(1);
            // _NET_WM_PID is what the window says of itself; any client may set it to any process
            // of the user. It is trusted only when the server, which knows the process at the
            // other end of the window's connection, names the same one.
            if (!hostName.isEmpty() && host == hostName && serverPid == qint64(words[0]))
                facts.processId = words[0];
        }
        return facts;
    }

    // Collects the replies of requestWindow. Nothing when the window was gone (every request of a
    // destroyed window fails with BadWindow); all replies are taken either way. known is updated
    // with the facts read (or left as it was).
    std::optional<WindowRecord> collectWindow(xcb_connection_t* connection, xcb_window_t w, const WindowCookies& c,
                                              FixedFacts& known) const
    {
        bool gone = false;
        auto take = [&](xcb_get_property_cookie_t cookie) -> xcb_get_property_reply_t* {
            if (cookie.sequence == 0)
                return nullptr;
            xcb_generic_error_t* error = nullptr;
            xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, &error);
            if (error) {
                gone = true;
                std::free(error);
            }
            return reply;
        };
        Reply<xcb_get_property_reply_t> netName(take(c.netName)), name(take(c.name)),
            transientFor(take(c.transientFor)), state(take(c.state)), type(take(c.type)),
            wmClass(take(c.wmClass)), pid(take(c.pid)), machine(take(c.machine));
        // Not a sign of a gone window: a server without X-Resource 1.2 refuses the question.
        qint64 serverPid = 0;
        if (c.owner.sequence != 0) {
            xcb_generic_error_t* error = nullptr;
            Reply<xcb_res_query_client_ids_reply_t> owner(xcb_res_query_client_ids_reply(connection, c.owner, &error));
            std::free(error);
            serverPid = localClientPid(owner.value);
        }
        if (gone)
            return std::nullopt;

        if (c.type.sequence != 0)
            known = readFixedFacts(type.value, wmClass.value, pid.value, machine.value, serverPid);

        WindowRecord record;
        record.handle = w;
        record.visible = true;
        const QByteArray utf8Name = propertyBytes(netName.value);
        if (netName && netName->type == ewmh.UTF8_STRING)
            record.caption = QString::fromUtf8(utf8Name);
        else if (name && name->type == ewmh.UTF8_STRING)
            record.caption = QString::fromUtf8(propertyBytes(name.value));
        else // STRING is Latin-1; COMPOUND_TEXT is read as Latin-1 too, right for its ASCII part
            record.caption = QString::fromLatin1(propertyBytes(name.value));

        if (auto [words, count] = propertyWords(transientFor.value); count > 0 && words[0] != root)
            record.owner = words[0];

        record.type = known.type;
        record.appWindow = known.appWindow;
        record.className = known.className;
        record.processId = record.threadId = known.processId;

        if (auto [atoms, count] = propertyWords(state.value); count > 0) {
            bool vertical = false, horizontal = false;
            for (int i = 0; i < count; ++i) {
                const uint32_t a = atoms[i];
                if (a == ewmh._NET_WM_STATE_SKIP_TASKBAR)
                    record.skipTaskbar = true;
                else if (a == ewmh._NET_WM_STATE_HIDDEN)
                    record.minimised = true;
                else if (a == ewmh._NET_WM_STATE_MAXIMIZED_VERT)
                    vertical = true;
                else if (a == ewmh._NET_WM_STATE_MAXIMIZED_HORZ)
                    horizontal = true;
            }
            record.maximised = vertical && horizontal;
        }
        switch (record.type) {
        case WindowType::Utility: case WindowType::Toolbar: case WindowType::Menu:
        case WindowType::Splash: case WindowType::Dock: case WindowType::Desktop:
        case WindowType::Notification:
            record.toolWindow = true;
            break;
        default:
            record.toolWindow = record.skipTaskbar;
        }
        return record;
    }

    WindowType typeOf(xcb_atom_t atom) const
    {
        const xcb_ewmh_connection_t& e = ewmh;
        if (atom == e._NET_WM_WINDOW_TYPE_NORMAL) return WindowType::Normal;
        if (atom == e._NET_WM_WINDOW_TYPE_DIALOG) return WindowType::Dialog;
        if (atom == e._NET_WM_WINDOW_TYPE_UTILITY) return WindowType::Utility;
        if (atom == e._NET_WM_WINDOW_TYPE_TOOLBAR) return WindowType::Toolbar;
        if (atom == e._NET_WM_WINDOW_TYPE_MENU || atom == e._NET_WM_WINDOW_TYPE_DROPDOWN_MENU
            || atom == e._NET_WM_WINDOW_TYPE_POPUP_MENU || atom == e._NET_WM_WINDOW_TYPE_COMBO)
            return WindowType::Menu;
        if (atom == e._NET_WM_WINDOW_TYPE_SPLASH) return WindowType::Splash;
        if (atom == e._NET_WM_WINDOW_TYPE_DOCK) return WindowType::Dock;
        if (atom == e._NET_WM_WINDOW_TYPE_DESKTOP) return WindowType::Desktop;
        if (atom == e._NET_WM_WINDOW_TYPE_NOTIFICATION || atom == e._NET_WM_WINDOW_TYPE_TOOLTIP
            || atom == e._NET_WM_WINDOW_TYPE_DND)
            return WindowType::Notification;
        return WindowType::Unknown;
    }

    // The window a _NET_SUPPORTING_WM_CHECK reply names, 0 when none.
    static xcb_window_t firstWindow(xcb_get_property_reply_t* reply)
    {
        auto [words, count] = propertyWords(reply);
        return count > 0 ? words[0] : 0;
    }

    static bool checkWindowNamesItself(xcb_connection_t* c, const xcb_ewmh_connection_t& e, xcb_window_t check)
    {
        if (!check)
            return false;
        Reply<xcb_get_property_reply_t> self(xcb_get_property_reply(
            c, xcb_get_property(c, 0, check, e._NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, 0, 1), nullptr));
        return firstWindow(self.value) == check;
    }

    // The managed client windows, bottom to top; empty optional without a window manager.
    std::optional<QList<xcb_window_t>> clientStack()
    {
        xcb_connection_t* c = lister;
        // The check window confirmed last time is asked about in the same round trip as the list;
        // only a new or changed one costs a round trip of its own.
        auto checkCookie = xcb_get_property(c, 0, root, ewmh._NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, 0, 1);
        auto listCookie = getProperty(c, root, ewmh._NET_CLIENT_LIST_STACKING, XCB_ATOM_WINDOW);
        xcb_get_property_cookie_t selfCookie{};
        if (wmCheckWindow)
            selfCookie = xcb_get_property(c, 0, wmCheckWindow, ewmh._NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, 0, 1);
        Reply<xcb_get_property_reply_t> check(xcb_get_property_reply(c, checkCookie, nullptr));
        Reply<xcb_get_property_reply_t> list(xcb_get_property_reply(c, listCookie, nullptr));
        xcb_window_t self = 0;
        if (selfCookie.sequence) {
            xcb_generic_error_t* error = nullptr;
            Reply<xcb_get_property_reply_t> selfReply(xcb_get_property_reply(c, selfCookie, &error));
            std::free(error);
            self = firstWindow(selfReply.value);
        }
        const xcb_window_t named = firstWindow(check.value);
        const bool confirmed = named != 0 && named == wmCheckWindow && self == named;
        if (!confirmed) {
            wmCheckWindow = checkWindowNamesItself(c, ewmh, named) ? named : 0;
            if (!wmCheckWindow)
                return std::nullopt;
        }
        auto [words, count] = propertyWords(list.value);
        return QList<xcb_window_t>(words, words + count);
    }

    // Without a window manager: the root's mapped children that are not override-redirect (menus
    // and tooltips place themselves and are nobody's top-level window), bottom to top.
    QList<xcb_window_t> mappedChildren()
    {
        xcb_connection_t* c = lister;
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
        if (!tree)
            return {};
        const xcb_window_t* children = xcb_query_tree_children(tree.value);
        const int count = xcb_query_tree_children_length(tree.value);
        QList<xcb_get_window_attributes_cookie_t> cookies;
        cookies.reserve(count);
        for (int i = 0; i < count; ++i)
            cookies.append(xcb_get_window_attributes(c, children[i]));
        QList<xcb_window_t> mapped;
        for (int i = 0; i < count; ++i) {
            xcb_generic_error_t* error = nullptr;
            Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(c, cookies[i], &error));
            std::free(error);
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && !attributes->override_redirect)
                mapped.append(children[i]);
        }
        return mapped;
    }

    // Takes the events waiting on the lister's connection: a property change that a record shows,
    // or the window's destruction (it may stay in the client list a moment longer), marks that
    // window's record stale.
    void takeChanges()
    {
        if (!watching)
            return;
        while (xcb_generic_event_t* event = xcb_poll_for_event(lister)) {
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                const xcb_atom_t a = change->atom;
                if (change->window == root && a == ewmh._NET_CLIENT_LIST)
                    clientListChanged = true;
                if (a == ewmh._NET_WM_NAME || a == XCB_ATOM_WM_NAME || a == XCB_ATOM_WM_TRANSIENT_FOR
                    || a == ewmh._NET_WM_STATE)
                    if (auto known = listed.find(change->window); known != listed.end())
                        known->record.reset();
            } else if ((event->response_type & 0x7f) == XCB_DESTROY_NOTIFY) {
                const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
                if (auto known = listed.find(destroyed->window); known != listed.end())
                    known->record.reset();
            } else if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                hideAgain(reinterpret_cast<const xcb_map_notify_event_t*>(event)->window);
            }
            std::free(event);
        }
        if (clientListChanged && keepingPanelsHidden && !dockLookQueued) {
            // Looked for from the event loop, never inside a listing that is taking changes.
            dockLookQueued = true;
            QTimer::singleShot(0, &queuedCalls, [this] {
                dockLookQueued = false;
                if (keepingPanelsHidden && std::exchange(clientListChanged, false))
                    hideDocks();
            });
        }
        // A broken connection leaves its socket readable for good: stop listening to it.
        if (changesNotifier && xcb_connection_has_error(lister))
            changesNotifier->setEnabled(false);
    }

    // Reads the records of windows, bottom to top in, topmost first out. A window watched since an
    // earlier listing and unchanged since is not asked again; a new one is watched first, then
    // read whole. Windows no longer listed are forgotten (and no longer watched), so a reused
    // window id is read afresh.
    QList<WindowRecord> readWindows(const QList<xcb_window_t>& bottomToTop)
    {
        // Every change the server made before it answered the list is in the queue by now.
        takeChanges();
        QHash<xcb_window_t, ListedWindow> previous;
        previous.swap(listed);
        const uint32_t watchMask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        QList<WindowCookies> cookies(bottomToTop.size());
        for (qsizetype i = 0; i < bottomToTop.size(); ++i) {
            const xcb_window_t w = bottomToTop[i];
            auto known = previous.constFind(w);
            if (known != previous.constEnd() && known->record)
                continue; // cookies[i] stays unsent
            if (known == previous.constEnd() && watching) // a window gone by now fails quietly
                xcb_discard_reply(lister, xcb_change_window_attributes_checked(lister, w, XCB_CW_EVENT_MASK, &watchMask).sequence);
            cookies[i] = requestWindow(lister, w, known == previous.constEnd() ? nullptr : &known->facts);
        }
        // Replies are taken in request order: xcb keeps early replies in a list while it looks for
        // a later one, so taking them backwards costs time quadratic in the number of windows.
        QList<WindowRecord> records;
        records.reserve(bottomToTop.size());
        listed.reserve(bottomToTop.size());
        for (qsizetype i = 0; i < bottomToTop.size(); ++i) {
            const xcb_window_t w = bottomToTop[i];
            ListedWindow entry = previous.take(w);
            if (cookies[i].netName.sequence == 0 && entry.record) {
                records.append(*entry.record);
                listed.insert(w, std::move(entry));
                continue;
            }
            if (std::optional<WindowRecord> record = collectWindow(lister, w, cookies[i], entry.facts)) {
                records.append(*record);
                if (watching)
                    entry.record = std::move(record);
                listed.insert(w, std::move(entry));
            }
        }
        // Windows that left the list are no longer watched (they may live on, unmapped).
        const uint32_t none = 0;
        // Hidden panels stay watched: their mapping is to be seen.
        for (auto gone = previous.constBegin(); watching && gone != previous.constEnd(); ++gone)
            if (!hiddenPanel(gone.key()))
                xcb_discard_reply(lister, xcb_change_window_attributes_checked(lister, gone.key(), XCB_CW_EVENT_MASK, &none).sequence);
        xcb_flush(lister);
        std::reverse(records.begin(), records.end()); // topmost first
        return records;
    }

    HiddenPanel* hiddenPanel(xcb_window_t w)
    {
        for (HiddenPanel& panel : hiddenPanels)
            if (panel.window == w)
                return &panel;
        return nullptr;
    }

    // A hidden panel was mapped (by the window manager, whose map came after the hide, or by its
    // program): unmapped again, with the place the window manager gave it kept for showing it.
    void hideAgain(xcb_window_t w)
    {
        HiddenPanel* panel = keepingPanelsHidden ? hiddenPanel(w) : nullptr;
        if (!panel)
            return;
        if (const QRect placed = bounds(w); !placed.isEmpty())
            panel->bounds = placed;
        ignoreErrors(xcb_unmap_window_checked(connection, w));
        xcb_flush(connection);
    }

    // Hides every dock window not hidden yet: keeps its id, state and bounds, then unmaps it.
    void hideDocks()
    {
        RestoreGuardian* guardian = RestoreGuardian::current();
        const uint32_t watchMask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        for (const WindowRecord& record : topLevelWindows()) {
            if (record.type != WindowType::Dock || hiddenPanel(record.handle))
                continue;
            // Withdrawing a window makes the window manager drop both its entry in the client list
            // and its _NET_WM_STATE, so both are kept here.
            HiddenPanel panel{record.handle, stateAtoms(record.handle), bounds(record.handle)};
            // Should the shell die without showing it (a crash, SIGKILL), the server maps the panel
            // again when the connection that unmapped it closes: it is in that connection's save-set.
            // The restore guardian then asks the window manager for the state it had.
            if (guardian && !panel.state.isEmpty())
                panel.guardToken = guardian->remember(panelStateRestoreStep(
                    display.toStdString(), root, panel.window,
                    std::vector<uint32_t>(panel.state.constBegin(), panel.state.constEnd())));
            // Its map notices come to the lister, also once the window manager no longer lists it.
            if (watching)
                xcb_discard_reply(lister, xcb_change_window_attributes_checked(lister, record.handle,
                                                                               XCB_CW_EVENT_MASK, &watchMask).sequence);
            ignoreErrors(xcb_change_save_set_checked(connection, XCB_SET_MODE_INSERT, record.handle));
            ignoreErrors(xcb_unmap_window_checked(connection, record.handle));
            hiddenPanels.append(panel);
        }
        xcb_flush(connection);
        if (watching)
            xcb_flush(lister);
    }

    // Whether the lister hears of changes to the client list (while panels are kept hidden).
    void watchClientList(bool on)
    {
        if (!watching)
            return;
        const uint32_t mask = on ? XCB_EVENT_MASK_PROPERTY_CHANGE : 0;
        xcb_discard_reply(lister, xcb_change_window_attributes_checked(lister, root, XCB_CW_EVENT_MASK, &mask).sequence);
        xcb_flush(lister);
    }

    QList<WindowRecord> topLevelWindows()
    {
        if (std::optional<QList<xcb_window_t>> stack = clientStack())
            return readWindows(*stack);
        return readWindows(mappedChildren());
    }

    // One window read whole, without the cache (an action must see the window as it is now).
    std::optional<WindowRecord> readWindow(xcb_window_t w)
    {
        if (!w)
            return std::nullopt;
        FixedFacts facts;
        return collectWindow(connection, w, requestWindow(connection, w, nullptr), facts);
    }

    // Asks the window manager to add or remove both maximised states of a window.
    void requestMaximised(xcb_window_t window, xcb_ewmh_wm_state_action_t action)
    {
        ignoreErrors(xcb_ewmh_request_change_wm_state(&ewmh, screenNumber, window, action,
                                                      ewmh._NET_WM_STATE_MAXIMIZED_VERT,
                                                      ewmh._NET_WM_STATE_MAXIMIZED_HORZ,
                                                      XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER));
    }

    // Sends a request whose failure (the window is gone) must not reach anyone's event queue.
    void ignoreErrors(xcb_void_cookie_t cookie) { xcb_discard_reply(connection, cookie.sequence); }

    void sendClientMessage(xcb_window_t destination, xcb_window_t window, xcb_atom_t type,
                           std::initializer_list<uint32_t> data, uint32_t mask)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = type;
        int i = 0;
        for (uint32_t value : data)
            event.data.data32[i++] = value;
        ignoreErrors(xcb_send_event_checked(connection, 0, destination, mask,
                                            reinterpret_cast<const char*>(&event)));
    }

    static constexpr uint32_t kRootMask =
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;

    bool isOwnWindow(xcb_window_t w) const { return (w & ~ownResourceMask) == ownResourceBase; }

    bool windowExists(xcb_window_t w)
    {
        xcb_generic_error_t* error = nullptr;
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, w), &error));
        std::free(error);
        return static_cast<bool>(attributes);
    }

    QRect bounds(xcb_window_t w)
    {
        auto geometryCookie = xcb_get_geometry(connection, w);
        auto translateCookie = xcb_translate_coordinates(connection, w, root, 0, 0);
        xcb_generic_error_t* e1 = nullptr;
        xcb_generic_error_t* e2 = nullptr;
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection, geometryCookie, &e1));
        Reply<xcb_translate_coordinates_reply_t> origin(
            xcb_translate_coordinates_reply(connection, translateCookie, &e2));
        std::free(e1);
        std::free(e2);
        if (!geometry || !origin)
            return {};
        return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    }

    QList<uint32_t> stateAtoms(xcb_window_t w)
    {
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(connection, getProperty(w, ewmh._NET_WM_STATE, XCB_ATOM_ATOM), nullptr));
        auto [atoms, count] = propertyWords(reply.value);
        return QList<uint32_t>(atoms, atoms + count);
    }

    // Maps hidden panels again with the state they had.
    void remapPanels(const QList<HiddenPanel>& panels)
    {
        xcb_connection_t* c = connection;
        const xcb_atom_t stateAtom = ewmh._NET_WM_STATE;
        for (const HiddenPanel& panel : panels) {
            // The window manager reads the state when it manages the window, so it is put back
            // before the window is mapped.
            // Checked and discarded: a panel that was destroyed meanwhile is no error of anyone's.
            xcb_void_cookie_t stateCookie = panel.state.isEmpty()
                ? xcb_delete_property_checked(c, panel.window, stateAtom)
                : xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, panel.window, stateAtom, XCB_ATOM_ATOM, 32,
                                              panel.state.size(), panel.state.constData());
            xcb_discard_reply(c, stateCookie.sequence);
            if (!panel.bounds.isEmpty()) {
                // Back where it was: a window manager places a window mapped anew by its own rules
                // unless the window asks for its place (USPosition).
                const uint32_t place[] = { uint32_t(panel.bounds.x()), uint32_t(panel.bounds.y()),
                                           uint32_t(panel.bounds.width()), uint32_t(panel.bounds.height()) };
                xcb_discard_reply(c, xcb_configure_window_checked(c, panel.window,
                                                                  XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y
                                                                      | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                                                                  place).sequence);
                xcb_size_hints_t hints {};
                if (!xcb_icccm_get_wm_normal_hints_reply(c, xcb_icccm_get_wm_normal_hints(c, panel.window), &hints,
                                                         nullptr))
                    hints = {};
                xcb_icccm_size_hints_set_position(&hints, 1, panel.bounds.x(), panel.bounds.y());
                xcb_discard_reply(c, xcb_icccm_set_wm_normal_hints_checked(c, panel.window, &hints).sequence);
            }
            xcb_discard_reply(c, xcb_map_window_checked(c, panel.window).sequence);
        }
        xcb_flush(c);
    }

    // Whether the window manager still lists the window (it lets go of an unmapped one a moment
    // after the unmap).
    bool stillManaged(xcb_window_t w)
    {
        Reply<xcb_get_property_reply_t> list(xcb_get_property_reply(
            connection, getProperty(root, ewmh._NET_CLIENT_LIST, XCB_ATOM_WINDOW), nullptr));
        auto [words, count] = propertyWords(list.value);
        return std::find(words, words + count, w) != words + count;
    }
};

X11WindowSystem::X11WindowSystem(xcb_connection_t* connection, int screen, bool ownsConnection, QByteArray display)
    : d(std::make_unique<Private>())
{
    d->connection = connection;
    d->ownsConnection = ownsConnection;
    d->display = std::move(display);
    d->screenNumber = screen;

    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(connection, &d->ewmh);
    if (!xcb_ewmh_init_atoms_replies(&d->ewmh, cookies, nullptr)) {
        if (ownsConnection)
            xcb_disconnect(connection);
        d->connection = nullptr;
        d->ownsConnection = false;
        throw std::runtime_error("X11WindowSystem::X11WindowSystem(): cannot intern the EWMH atoms");
    }
    if (screen < 0 || screen >= d->ewmh.nb_screens)
        screen = d->screenNumber = 0;
    d->root = d->ewmh.screens[screen]->root;
    d->wmChangeState = d->intern("WM_CHANGE_STATE");
    d->wmDeleteWindow = d->intern("WM_DELETE_WINDOW");

    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0)
        d->hostName = QByteArray(host);
    const xcb_setup_t* setup = xcb_get_setup(connection);
    d->ownResourceBase = setup->resource_id_base;
    d->ownResourceMask = setup->resource_id_mask;

    d->lister = connection;
    d->watching = ownsConnection;
    if (!ownsConnection) {
        xcb_connection_t* lister = xcb_connect(d->display.isEmpty() ? nullptr : d->display.constData(), nullptr);
        if (xcb_connection_has_error(lister)) {
            xcb_disconnect(lister); // listings then read every window on the main connection
        } else {
            d->lister = lister;
            d->ownsLister = d->watching = true;
        }
    }
    // Changes are also taken as they arrive, so that a stopped poll does not let them pile up.
    if (d->watching && QCoreApplication::instance()) {
        d->changesNotifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(d->lister),
                                                               QSocketNotifier::Read);
        QObject::connect(d->changesNotifier.get(), &QSocketNotifier::activated, [p = d.get()] { p->takeChanges(); });
    }
}

X11WindowSystem::~X11WindowSystem()
{
    if (!d->hiddenPanels.isEmpty())
        showPanels();
}

std::unique_ptr<X11WindowSystem> X11WindowSystem::fromApplication()
{
    auto* application = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!application || !application->connection())
        throw std::runtime_error("X11WindowSystem::fromApplication(): the application does not run on X11");
    // Qt opens the display named by $DISPLAY (or -display, which sets it) on its default screen.
    QByteArray display = qgetenv("DISPLAY");
    int screen = 0;
    if (const qsizetype dot = display.lastIndexOf('.'); dot > display.lastIndexOf(':'))
        screen = display.mid(dot + 1).toInt();
    return std::unique_ptr<X11WindowSystem>(
        new X11WindowSystem(application->connection(), screen, false, std::move(display)));
}

std::unique_ptr<X11WindowSystem> X11WindowSystem::connect(const QByteArray& display)
{
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screen);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        const QByteArray name = display.isEmpty() ? qgetenv("DISPLAY") : display;
        throw std::runtime_error("X11WindowSystem::connect(): cannot connect to display \""
                                 + name.toStdString() + "\"");
    }
    return std::unique_ptr<X11WindowSystem>(
        new X11WindowSystem(connection, screen, true, display.isEmpty() ? qgetenv("DISPLAY") : display));
}

xcb_connection_t* X11WindowSystem::connection() const
{
    return d->connection;
}

bool X11WindowSystem::hasWindowManager()
{
    Reply<xcb_get_property_reply_t> check(xcb_get_property_reply(
        d->connection,
        xcb_get_property(d->connection, 0, d->root, d->ewmh._NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    return Private::checkWindowNamesItself(d->connection, d->ewmh, Private::firstWindow(check.value));
}

QList<WindowRecord> X11WindowSystem::topLevelWindows()
{
    return d->topLevelWindows();
}

std::optional<WindowRecord> X11WindowSystem::windowRecord(WindowId window)
{
    for (const WindowRecord& record : d->topLevelWindows())
        if (record.handle == window)
            return record;
    return std::nullopt;
}

void X11WindowSystem::minimise(WindowId window)
{
    // ICCCM: a client asks to be iconified with WM_CHANGE_STATE IconicState to the root.
    d->sendClientMessage(d->root, window, d->wmChangeState, {kIconicState}, Private::kRootMask);
    xcb_flush(d->connection);
}

void X11WindowSystem::activate(WindowId window)
{
    if (hasWindowManager()) {
        // Source 2: a pager or taskbar acting for the user, which window managers obey at once.
        d->ignoreErrors(xcb_ewmh_request_change_active_window(&d->ewmh, d->screenNumber, window,
                                                              XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                                              XCB_CURRENT_TIME, XCB_WINDOW_NONE));
    } else {
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        d->ignoreErrors(xcb_map_window_checked(d->connection, window));
        d->ignoreErrors(xcb_configure_window_checked(d->connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &above));
        d->ignoreErrors(xcb_set_input_focus_checked(d->connection, XCB_INPUT_FOCUS_POINTER_ROOT, window,
                                                    XCB_CURRENT_TIME));
    }
    xcb_flush(d->connection);
}

void X11WindowSystem::maximise(WindowId window)
{
    d->requestMaximised(window, XCB_EWMH_WM_STATE_ADD);
    xcb_flush(d->connection);
}

void X11WindowSystem::restore(WindowId window)
{
    const std::optional<WindowRecord> record = d->readWindow(window);
    if (!record)
        return;
    if (record->minimised) {
        activate(window); // de-iconifies, keeping a maximised window maximised
        return;
    }
    d->requestMaximised(window, XCB_EWMH_WM_STATE_REMOVE);
    xcb_flush(d->connection);
}

void X11WindowSystem::showNormal(WindowId window)
{
    d->requestMaximised(window, XCB_EWMH_WM_STATE_REMOVE);
    activate(window);
}

void X11WindowSystem::close(WindowId window)
{
    if (hasWindowManager()) {
        d->ignoreErrors(xcb_ewmh_request_close_window(&d->ewmh, d->screenNumber, window, XCB_CURRENT_TIME,
                                                      XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER));
        xcb_flush(d->connection);
        return;
    }
    // Without a window manager we do what one does: WM_DELETE_WINDOW to a client that takes part
    // in the protocol, else the client is disconnected (its windows close, as an unhandled close
    // message destroys a window).
    Reply<xcb_get_property_reply_t> protocols(xcb_get_property_reply(
        d->connection, d->getProperty(window, d->ewmh.WM_PROTOCOLS, XCB_ATOM_ATOM), nullptr));
    auto [atoms, count] = propertyWords(protocols.value);
    if (std::find(atoms, atoms + count, d->wmDeleteWindow) != atoms + count)
        d->sendClientMessage(window, window, d->ewmh.WM_PROTOCOLS, {d->wmDeleteWindow, XCB_CURRENT_TIME}, 0);
    else if (d->windowExists(window) && !d->isOwnWindow(window))
        d->ignoreErrors(xcb_kill_client_checked(d->connection, window));
    xcb_flush(d->connection);
}

void X11WindowSystem::quit(WindowId window)
{
    const std::optional<WindowRecord> record = d->readWindow(window);
    if (record && record->processId > 0 && record->processId != ownProcessId())
        ::kill(static_cast<pid_t>(record->processId), SIGTERM);
}

EndResult X11WindowSystem::endProgram(WindowId window, int timeoutMs)
{
    const std::optional<WindowRecord> record = d->readWindow(window);
    if (!record || d->isOwnWindow(window))
        return EndResult::Error;
    const qint64 pid = record->processId;
    if (pid == ownProcessId())
        return EndResult::Error;

    QElapsedTimer clock;
    clock.start();
    auto waitFor = [&](auto ended) {
        while (!ended()) {
            if (clock.elapsed() >= timeoutMs)
                return false;
            QThread::msleep(5);
        }
        return true;
    };

    if (pid > 0) {
        for (const WindowRecord& other : d->topLevelWindows())
            if (other.processId == pid)
                close(other.handle);
        if (!processRunning(pid) || waitFor([pid] { return !processRunning(pid); }))
            return EndResult::CleanEnd;
        // The counterpart of a hard terminate: SIGKILL cannot be caught or refused.
        return ::kill(static_cast<pid_t>(pid), SIGKILL) == 0 ? EndResult::ForcedEnd : EndResult::Error;
    }

    // No trusted process: the program is known to us only by its X connection.
    close(window);
    if (waitFor([&] { return !d->windowExists(window); }))
        return EndResult::CleanEnd;
    xcb_generic_error_t* error = xcb_request_check(d->connection, xcb_kill_client_checked(d->connection, window));
    const bool killed = error == nullptr;
    std::free(error);
    return killed ? EndResult::ForcedEnd : EndResult::Error;
}

bool X11WindowSystem::terminateProcess(qint64 pid)
{
    if (pid <= 0 || pid == ownProcessId())
        return false;
    return ::kill(static_cast<pid_t>(pid), SIGKILL) == 0;
}

QList<PanelInfo> X11WindowSystem::panels()
{
    QList<PanelInfo> result;
    for (const WindowRecord& record : d->topLevelWindows())
        if (record.type == WindowType::Dock)
            result.append({record.handle, d->bounds(record.handle), false});
    for (const Private::HiddenPanel& hidden : d->hiddenPanels)
        result.append({hidden.window, hidden.bounds, true});
    return result;
}

void X11WindowSystem::hidePanels()
{
    d->keepingPanelsHidden = true;
    d->watchClientList(true);
    d->hideDocks();
}

void X11WindowSystem::showPanels()
{
    if (d->keepingPanelsHidden) {
        d->keepingPanelsHidden = false;
        d->clientListChanged = false;
        d->watchClientList(false);
    }
    if (d->hiddenPanels.isEmpty())
        return;
    // Restore the state only after the window manager has let go of the window, or its clean-up
    // of the withdrawn window would delete the state we put back.
    QElapsedTimer clock;
    clock.start();
    for (const Private::HiddenPanel& panel : d->hiddenPanels)
        while (d->stillManaged(panel.window) && clock.elapsed() < 1000)
            QThread::msleep(2);
    d->remapPanels(d->hiddenPanels);
    // Shown again: the shell's end must no longer map them, whoever hides one later.
    RestoreGuardian* guardian = RestoreGuardian::current();
    for (const Private::HiddenPanel& panel : d->hiddenPanels) {
        d->ignoreErrors(xcb_change_save_set_checked(d->connection, XCB_SET_MODE_DELETE, panel.window));
        if (guardian)
            guardian->forget(panel.guardToken);
    }
    xcb_flush(d->connection);
    d->hiddenPanels.clear();
}

void X11WindowSystem::makeDesktopWindow(WindowId window)
{
    // The window manager reads the type when it manages the window, hence "before it is shown".
    const xcb_atom_t desktop = d->ewmh._NET_WM_WINDOW_TYPE_DESKTOP;
    d->ignoreErrors(xcb_change_property_checked(d->connection, XCB_PROP_MODE_REPLACE, window,
                                                d->ewmh._NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM, 32, 1, &desktop));
    xcb_flush(d->connection);
}

QSize X11WindowSystem::screenSize()
{
    // Read from the server each time: a display mode change resizes the root window.
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(d->connection, xcb_get_geometry(d->connection, d->root), nullptr));
    if (!geometry)
        return {};
    return QSize(geometry->width, geometry->height);
}

QList<MonitorInfo> X11WindowSystem::monitors() { return d->monitorsMade().monitors(); }

void X11WindowSystem::setMonitorsChanged(std::function<void()> hook)
{
    d->monitorsChanged = std::move(hook);
    d->monitorsMade();
}

bool X11WindowSystem::keyHeld(int qtKey)
{
    // Qt's keys of letters, digits and Space are the Latin-1 keysyms (letters in upper case).
    if (!(qtKey == Qt::Key_Space || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)))
        return false;
    const xcb_keysym_t upper = xcb_keysym_t(qtKey);
    const xcb_keysym_t lower = qtKey >= Qt::Key_A ? upper + 0x20 : upper;
    const xcb_setup_t* setup = xcb_get_setup(d->connection);
    const uint8_t first = setup->min_keycode;
    const uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
    auto mappingCookie = xcb_get_keyboard_mapping(d->connection, first, count);
    auto keysCookie = xcb_query_keymap(d->connection);
    Reply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(d->connection, mappingCookie, nullptr));
    Reply<xcb_query_keymap_reply_t> keys(xcb_query_keymap_reply(d->connection, keysCookie, nullptr));
    if (!mapping || !keys || mapping->keysyms_per_keycode == 0)
        return false;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.value);
    const int length = xcb_get_keyboard_mapping_keysyms_length(mapping.value);
    const int perCode = mapping->keysyms_per_keycode;
    for (int i = 0; i < length; ++i) {
        if (keysyms[i] != lower && keysyms[i] != upper)
            continue;
        const int code = first + i / perCode;
        if (keys->keys[code / 8] & (1u << (code % 8)))
            return true;
    }
    return false;
}

void X11WindowSystem::hidePointer()
{
    // Over the shell's own windows only, as the pointer of other programs is theirs to show.
    if (qGuiApp)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
}

bool X11WindowSystem::openDocument(const QString& target)
{
    const ApplicationsMenuOptions options = ApplicationsMenuOptions::fromEnvironment();
    // Told at once, in words: the opener would say it on its error output, which nobody sees.
    if (const QString problem = whyTargetCannotOpen(target, options); !problem.isEmpty()) {
        if (*m_openFailed)
            (*m_openFailed)(target, problem);
        return false;
    }
    if (const std::optional<DesktopEntry> launcher = trustedLauncher(target, options)) {
        if (launchEntry(*launcher, *this))
            return true;
        if (*m_openFailed)
            (*m_openFailed)(target, QStringLiteral("The program of the launcher \"%1\" could not be started.").arg(launcher->name));
        return false;
    }
    // The opener may end after this window system: the hook is only reached while it lives.
    std::weak_ptr<OpenFailedHook> hook = m_openFailed;
    return openWithAssociatedProgram(target, [hook, target](const QString& reason) {
        if (const std::shared_ptr<OpenFailedHook> told = hook.lock(); told && *told)
            (*told)(target, reason);
    });
}

void X11WindowSystem::setOpenFailed(std::function<void(const QString& target, const QString& reason)> hook)
{
    *m_openFailed = std::move(hook);
}

bool X11WindowSystem::startProgram(const QStringList& argv, const QString& workingDirectory)
{
    return startDetachedProgram(argv, workingDirectory);
}

void X11WindowSystem::keepOneWorkspace()
{
    if (!hasWindowManager())
        return;
    uint32_t count = 0;
    if (!xcb_ewmh_get_number_of_desktops_reply(&d->ewmh, xcb_ewmh_get_number_of_desktops(&d->ewmh, d->screenNumber),
                                               &count, nullptr)
        || count <= 1)
        return;
    m_workspacesBefore = count;
    // Should the shell die without giving them back, the restore guardian asks for them.
    if (RestoreGuardian* guardian = RestoreGuardian::current())
        m_workspacesGuardToken = guardian->remember(workspacesRestoreStep(d->display.toStdString(), d->root, count));
    // To the first workspace first, so the user's windows there stay where they are; the window
    // manager moves the windows of the workspaces that go to the one left.
    // Sent as a pager sends them (xcb-ewmh's request for the number went unheeded by openbox).
    d->sendClientMessage(d->root, d->root, d->ewmh._NET_CURRENT_DESKTOP, {0, XCB_CURRENT_TIME}, Private::kRootMask);
    d->sendClientMessage(d->root, d->root, d->ewmh._NET_NUMBER_OF_DESKTOPS, {1}, Private::kRootMask);
    xcb_flush(d->connection);
}

void X11WindowSystem::restoreWorkspaces()
{
    if (m_workspacesBefore == 0)
        return;
    d->sendClientMessage(d->root, d->root, d->ewmh._NET_NUMBER_OF_DESKTOPS, {m_workspacesBefore}, Private::kRootMask);
    xcb_flush(d->connection);
    m_workspacesBefore = 0;
    if (RestoreGuardian* guardian = RestoreGuardian::current())
        guardian->forget(std::exchange(m_workspacesGuardToken, 0));
}

bool X11WindowSystem::watchWindowPicture(WindowId window)
{
    X11WindowPictures* pictures = d->picturesMade();
    return pictures && pictures->watch(window);
}

void X11WindowSystem::unwatchWindowPicture(WindowId window)
{
    if (d->pictures)
        d->pictures->unwatch(window);
}

QImage X11WindowSystem::takeWindowPicture(WindowId window, QSize maxSize)
{
    return d->pictures ? d->pictures->take(window, maxSize) : QImage();
}

void X11WindowSystem::setWindowPictureChanged(std::function<void(WindowId)> hook)
{
    d->pictureChanged = std::move(hook);
}

size_t X11WindowSystem::pictureMemoryBytes() const
{
    return d->pictures ? d->pictures->sharedMemoryBytes() : 0;
}

bool X11WindowSystem::picturesThroughSharedMemory() const
{
    return d->pictures && d->pictures->sharedMemory();
}

QImage X11WindowSystem::windowIcon(WindowId window, int preferredEdge)
{
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        d->connection,
        xcb_get_property(d->connection, 0, window, d->ewmh._NET_WM_ICON, XCB_ATOM_CARDINAL, 0, kMaxIconLength),
        &error));
    std::free(error); // a window that is gone has no icon
    auto [words, count] = propertyWords(reply.value);
    return ParseNetWmIcon(words, count, preferredEdge);
}

} // namespace platform
