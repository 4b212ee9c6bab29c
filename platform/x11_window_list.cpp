// The listing of the top-level windows: the window manager's stacking list (or the root's mapped
// children without one), read through the cache that the property changes watched keep fresh.
#include "platform/x11_window_system_private.h"

#include <QTimer>

#include <algorithm>
#include <cstdlib>

namespace platform {

xcb_window_t X11WindowSystem::Private::firstWindow(xcb_get_property_reply_t* reply)
{
    auto [words, count] = propertyWords(reply);
    return count > 0 ? words[0] : 0;
}

bool X11WindowSystem::Private::checkWindowNamesItself(xcb_connection_t* c, const xcb_ewmh_connection_t& e,
                                                      xcb_window_t check)
{
    if (!check)
        return false;
    Reply<xcb_get_property_reply_t> self(xcb_get_property_reply(
        c, xcb_get_property(c, 0, check, e._NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, 0, 1), nullptr));
    return firstWindow(self.value) == check;
}

std::optional<QList<xcb_window_t>> X11WindowSystem::Private::clientStack()
{
    xcb_connection_t* c = lister;
    // The check window confirmed last time is asked about in the same round trip as the list;
    // only a new or changed one costs a round trip of its own.
    auto checkCookie = xcb_get_property(c, 0, root, ewmh._NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, 0, 1);
    auto listCookie = getProperty(c, root, ewmh._NET_CLIENT_LIST_STACKING, XCB_ATOM_WINDOW);
    xcb_get_property_cookie_t selfCookie {};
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

QList<xcb_window_t> X11WindowSystem::Private::mappedChildren()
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

void X11WindowSystem::Private::takeChanges()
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

QList<WindowRecord> X11WindowSystem::Private::readWindows(const QList<xcb_window_t>& bottomToTop)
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
            continue;                                 // cookies[i] stays unsent
        if (known == previous.constEnd() && watching) // a window gone by now fails quietly
            xcb_discard_reply(lister,
                              xcb_change_window_attributes_checked(lister, w, XCB_CW_EVENT_MASK, &watchMask).sequence);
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
            xcb_discard_reply(
                lister, xcb_change_window_attributes_checked(lister, gone.key(), XCB_CW_EVENT_MASK, &none).sequence);
    xcb_flush(lister);
    std::reverse(records.begin(), records.end()); // topmost first
    return records;
}

QList<WindowRecord> X11WindowSystem::Private::topLevelWindows()
{
    if (std::optional<QList<xcb_window_t>> stack = clientStack())
        return readWindows(*stack);
    return readWindows(mappedChildren());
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

} // namespace platform
