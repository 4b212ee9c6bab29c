// A window's record from its properties: the requests sent together, the replies read into a
// WindowRecord, the facts that never change kept apart.
#include "platform/x11_window_system_private.h"

#include <cstdlib>

namespace platform {

namespace {

QByteArray propertyBytes(const xcb_get_property_reply_t* reply)
{
    if (!reply || reply->format != 8)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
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

} // namespace

WindowCookies X11WindowSystem::Private::requestWindow(xcb_connection_t* c, xcb_window_t w,
                                                      const FixedFacts* known) const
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
            const xcb_res_client_id_spec_t spec { w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID };
            k.owner = xcb_res_query_client_ids(c, 1, &spec);
        }
    }
    return k;
}

FixedFacts X11WindowSystem::Private::readFixedFacts(xcb_get_property_reply_t* type, xcb_get_property_reply_t* wmClass,
                                                    xcb_get_property_reply_t* pid, xcb_get_property_reply_t* machine,
                                                    qint64 serverPid) const
{
    FixedFacts facts;
    if (auto [atoms, count] = propertyWords(type); count > 0) {
        for (int i = 0; i < count && facts.type == WindowType::Unknown; ++i)
            facts.type = typeOf(atoms[i]);
        facts.appWindow = atoms[0] == ewmh._NET_WM_WINDOW_TYPE_NORMAL || atoms[0] == ewmh._NET_WM_WINDOW_TYPE_DIALOG;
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

std::optional<WindowRecord> X11WindowSystem::Private::collectWindow(xcb_connection_t* connection, xcb_window_t w,
                                                                    const WindowCookies& c, FixedFacts& known) const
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
    Reply<xcb_get_property_reply_t> netName(take(c.netName)), name(take(c.name)), transientFor(take(c.transientFor)),
        state(take(c.state)), type(take(c.type)), wmClass(take(c.wmClass)), pid(take(c.pid)), machine(take(c.machine));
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
    case WindowType::Utility:
    case WindowType::Toolbar:
    case WindowType::Menu:
    case WindowType::Splash:
    case WindowType::Dock:
    case WindowType::Desktop:
    case WindowType::Notification: record.toolWindow = true; break;
    default: record.toolWindow = record.skipTaskbar;
    }
    return record;
}

WindowType X11WindowSystem::Private::typeOf(xcb_atom_t atom) const
{
    const xcb_ewmh_connection_t& e = ewmh;
    if (atom == e._NET_WM_WINDOW_TYPE_NORMAL)
        return WindowType::Normal;
    if (atom == e._NET_WM_WINDOW_TYPE_DIALOG)
        return WindowType::Dialog;
    if (atom == e._NET_WM_WINDOW_TYPE_UTILITY)
        return WindowType::Utility;
    if (atom == e._NET_WM_WINDOW_TYPE_TOOLBAR)
        return WindowType::Toolbar;
    if (atom == e._NET_WM_WINDOW_TYPE_MENU || atom == e._NET_WM_WINDOW_TYPE_DROPDOWN_MENU
        || atom == e._NET_WM_WINDOW_TYPE_POPUP_MENU || atom == e._NET_WM_WINDOW_TYPE_COMBO)
        return WindowType::Menu;
    if (atom == e._NET_WM_WINDOW_TYPE_SPLASH)
        return WindowType::Splash;
    if (atom == e._NET_WM_WINDOW_TYPE_DOCK)
        return WindowType::Dock;
    if (atom == e._NET_WM_WINDOW_TYPE_DESKTOP)
        return WindowType::Desktop;
    if (atom == e._NET_WM_WINDOW_TYPE_NOTIFICATION || atom == e._NET_WM_WINDOW_TYPE_TOOLTIP
        || atom == e._NET_WM_WINDOW_TYPE_DND)
        return WindowType::Notification;
    return WindowType::Unknown;
}

std::optional<WindowRecord> X11WindowSystem::Private::readWindow(xcb_window_t w)
{
    if (!w)
        return std::nullopt;
    FixedFacts facts;
    return collectWindow(connection, w, requestWindow(connection, w, nullptr), facts);
}

} // namespace platform
