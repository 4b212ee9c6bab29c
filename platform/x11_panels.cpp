// The panels (dock windows): listed, hidden for the desktop's time and kept hidden, shown again
// with the state and place they had.
#include "platform/x11_window_system_private.h"

#include "platform/restore_guardian.h"
#include "platform/x11_restore_steps.h"

#include <QElapsedTimer>
#include <QThread>

#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <cstdlib>

namespace platform {

X11WindowSystem::Private::HiddenPanel* X11WindowSystem::Private::hiddenPanel(xcb_window_t w)
{
    for (HiddenPanel& panel : hiddenPanels)
        if (panel.window == w)
            return &panel;
    return nullptr;
}

void X11WindowSystem::Private::hideAgain(xcb_window_t w)
{
    HiddenPanel* panel = keepingPanelsHidden ? hiddenPanel(w) : nullptr;
    if (!panel)
        return;
    if (const QRect placed = bounds(w); !placed.isEmpty())
        panel->bounds = placed;
    ignoreErrors(xcb_unmap_window_checked(connection, w));
    xcb_flush(connection);
}

void X11WindowSystem::Private::hideDocks()
{
    RestoreGuardian* guardian = RestoreGuardian::current();
    const uint32_t watchMask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    for (const WindowRecord& record : topLevelWindows()) {
        if (record.type != WindowType::Dock || hiddenPanel(record.handle))
            continue;
        // Withdrawing a window makes the window manager drop both its entry in the client list
        // and its _NET_WM_STATE, so both are kept here.
        HiddenPanel panel { record.handle, stateAtoms(record.handle), bounds(record.handle) };
        // Should the shell die without showing it (a crash, SIGKILL), the server maps the panel
        // again when the connection that unmapped it closes: it is in that connection's save-set.
        // The restore guardian then asks the window manager for the state it had.
        if (guardian && !panel.state.isEmpty())
            panel.guardToken = guardian->remember(
                panelStateRestoreStep(display.toStdString(), root, panel.window,
                                      std::vector<uint32_t>(panel.state.constBegin(), panel.state.constEnd())));
        // Its map notices come to the lister, also once the window manager no longer lists it.
        if (watching)
            xcb_discard_reply(
                lister,
                xcb_change_window_attributes_checked(lister, record.handle, XCB_CW_EVENT_MASK, &watchMask).sequence);
        ignoreErrors(xcb_change_save_set_checked(connection, XCB_SET_MODE_INSERT, record.handle));
        ignoreErrors(xcb_unmap_window_checked(connection, record.handle));
        hiddenPanels.append(panel);
    }
    xcb_flush(connection);
    if (watching)
        xcb_flush(lister);
}

void X11WindowSystem::Private::watchClientList(bool on)
{
    if (!watching)
        return;
    const uint32_t mask = on ? XCB_EVENT_MASK_PROPERTY_CHANGE : 0;
    xcb_discard_reply(lister, xcb_change_window_attributes_checked(lister, root, XCB_CW_EVENT_MASK, &mask).sequence);
    xcb_flush(lister);
}

QRect X11WindowSystem::Private::bounds(xcb_window_t w)
{
    auto geometryCookie = xcb_get_geometry(connection, w);
    auto translateCookie = xcb_translate_coordinates(connection, w, root, 0, 0);
    xcb_generic_error_t* e1 = nullptr;
    xcb_generic_error_t* e2 = nullptr;
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection, geometryCookie, &e1));
    Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(connection, translateCookie, &e2));
    std::free(e1);
    std::free(e2);
    if (!geometry || !origin)
        return {};
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

QList<uint32_t> X11WindowSystem::Private::stateAtoms(xcb_window_t w)
{
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, getProperty(w, ewmh._NET_WM_STATE, XCB_ATOM_ATOM), nullptr));
    auto [atoms, count] = propertyWords(reply.value);
    return QList<uint32_t>(atoms, atoms + count);
}

void X11WindowSystem::Private::remapPanels(const QList<HiddenPanel>& panels)
{
    xcb_connection_t* c = connection;
    const xcb_atom_t stateAtom = ewmh._NET_WM_STATE;
    for (const HiddenPanel& panel : panels) {
        // The window manager reads the state when it manages the window, so it is put back
        // before the window is mapped.
        // Checked and discarded: a panel that was destroyed meanwhile is no error of anyone's.
        xcb_void_cookie_t stateCookie = panel.state.isEmpty()
                                            ? xcb_delete_property_checked(c, panel.window, stateAtom)
                                            : xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, panel.window,
                                                                          stateAtom, XCB_ATOM_ATOM, 32,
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
                                                              place)
                                     .sequence);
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

bool X11WindowSystem::Private::stillManaged(xcb_window_t w)
{
    Reply<xcb_get_property_reply_t> list(
        xcb_get_property_reply(connection, getProperty(root, ewmh._NET_CLIENT_LIST, XCB_ATOM_WINDOW), nullptr));
    auto [words, count] = propertyWords(list.value);
    return std::find(words, words + count, w) != words + count;
}

QList<PanelInfo> X11WindowSystem::panels()
{
    QList<PanelInfo> result;
    for (const WindowRecord& record : d->topLevelWindows())
        if (record.type == WindowType::Dock)
            result.append({ record.handle, d->bounds(record.handle), false });
    for (const Private::HiddenPanel& hidden : d->hiddenPanels)
        result.append({ hidden.window, hidden.bounds, true });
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

} // namespace platform
