/*
 * Keeps an X connection of its own and turns RandR events on it into calls of a change hook. The
 * constructor finds the root window, insists on RandR 1.5, asks for events and records the
 * monitors and root size as a baseline. From then on a socket notifier drives the work: it drains
 * the events, reads both again and calls the hook only if something differs from the baseline,
 * which it then replaces. Direct queries ask the server afresh and leave the baseline alone.
 */
#include "platform/x11_monitors.h"

#include "platform/x11_reply.h"

#include <QSocketNotifier>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace platform {

struct X11MonitorWatch::Private {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    bool monitorsKnown = false; // RandR 1.5 is there
    uint8_t randrEvent = 0;
    std::unique_ptr<QSocketNotifier> notifier;
    QList<MonitorInfo> lastMonitors;
    QSize lastRoot;

    ~Private()
    {
        // The notifier goes first, because it watches the descriptor that xcb_disconnect closes.
        notifier.reset();
        if (c)
            xcb_disconnect(c);
    }

    QSize rootSize() const
    {
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, root), nullptr));
        return geometry ? QSize(geometry->width, geometry->height) : QSize();
    }

    QList<MonitorInfo> read() const
    {
        QList<MonitorInfo> list;
        // Also covers a failed connection or a missing root, as the flag is set only after every
        // check in the constructor.
        if (!monitorsKnown)
            return list;
        Reply<xcb_randr_get_monitors_reply_t> reply(
            xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, root, 1), nullptr));
        if (!reply)
            return list;
        for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.value); it.rem;
             xcb_randr_monitor_info_next(&it)) {
            const xcb_randr_monitor_info_t* m = it.data;
            MonitorInfo info;
            info.bounds = QRect(m->x, m->y, m->width, m->height);
            info.primary = m->primary != 0;
            // RandR gives the name as an atom, so each monitor costs another round trip; if that
            // fails, the monitor is still listed, without a name.
            Reply<xcb_get_atom_name_reply_t> name(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, m->name), nullptr));
            if (name)
                info.name = QString::fromUtf8(xcb_get_atom_name_name(name.value),
                                              xcb_get_atom_name_name_length(name.value));
            list.append(info);
        }
        return list;
    }

    // Drains the events; true when one of them was RandR's.
    bool drain()
    {
        bool randr = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            // The top bit marks events sent by another client; masked off, both kinds compare
            // alike.
            const uint8_t type = event->response_type & 0x7f;
            // Extension events are numbered from a base the server assigns: with base 89, these
            // two are 89 and 90.
            if (type == randrEvent + XCB_RANDR_SCREEN_CHANGE_NOTIFY || type == randrEvent + XCB_RANDR_NOTIFY)
                randr = true;
            std::free(event);
        }
        return randr;
    }
};

X11MonitorWatch::X11MonitorWatch(const QByteArray& display) : d(std::make_unique<Private>())
{
    int screenNumber = 0;
    d->c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
    if (xcb_connection_has_error(d->c))
        return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(d->c));
    // For display ":0.1" the screen number is 1, so one step reaches the second root.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return;
    d->root = screens.data->root;
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(d->c, &xcb_randr_id);
    if (!randr || !randr->present)
        return;
    Reply<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(d->c, xcb_randr_query_version(d->c, 1, 5), nullptr));
    // 1.4 is turned away; 1.5 and 2.0 pass.
    if (!version || version->major_version < 1 || (version->major_version == 1 && version->minor_version < 5))
        return;
    d->monitorsKnown = true;
    d->randrEvent = randr->first_event;
    xcb_randr_select_input(d->c, d->root,
                           XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE
                               | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE);
    xcb_flush(d->c);
    d->lastMonitors = d->read();
    d->lastRoot = d->rootSize();
    d->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(d->c), QSocketNotifier::Read);
    QObject::connect(d->notifier.get(), &QSocketNotifier::activated, [this] {
        if (xcb_connection_has_error(d->c)) {
            // A broken connection's descriptor stays readable, so the notifier would fire
            // endlessly.
            d->notifier->setEnabled(false); // the display is gone: nothing more to watch
            return;
        }
        if (!d->drain())
            return;
        const QList<MonitorInfo> now = d->read();
        const QSize root = d->rootSize();
        if (now == d->lastMonitors && root == d->lastRoot)
            return;
        // Stored before the hook runs, so an event handled inside it is compared with the new
        // state.
        d->lastMonitors = now;
        d->lastRoot = root;
        if (changed)
            changed();
    });
}

// Defined here because Private is incomplete in the header.
X11MonitorWatch::~X11MonitorWatch() = default;

QList<MonitorInfo> X11MonitorWatch::monitors() const
{
    return d->read();
}

} // namespace platform
