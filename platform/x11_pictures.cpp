#include "platform/x11_pictures.h"
#include "platform/x11_reply.h"

#include <QHash>
#include <QList>
#include <QPainter>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace platform {

namespace {

// The most of a window read at once (a band of its rows): 8 MiB, a 2048x1024 window whole.
constexpr size_t BandBytes = size_t(8) << 20;

// One watched window: its damage object, its named pixmap (0 until it is named, and again after
// the window was unmapped or resized, when the server gave it new storage) and that pixmap's size.
struct Watched {
    xcb_damage_damage_t damage = 0;
    xcb_pixmap_t pixmap = 0;
    uint16_t width = 0, height = 0;
    uint8_t depth = 0;
    bool told = false; // a change was reported and the picture not taken since
};

// A request that may fail (the window went away): true when the server accepted it.
bool accepted(xcb_connection_t* c, xcb_void_cookie_t cookie)
{
    xcb_generic_error_t* error = xcb_request_check(c, cookie);
    std::free(error);
    return error == nullptr;
}

} // namespace

struct X11WindowPictures::Private {
    X11WindowPictures* owner = nullptr;
    xcb_connection_t* c = nullptr;
    bool available = false;
    uint8_t damageEvent = 0; // first event number of Damage
    QHash<xcb_window_t, Watched> windows;
    QList<xcb_window_t> toTell;
    std::unique_ptr<QSocketNotifier> notifier;
    bool deliveryQueued = false;

    // The one shared-memory segment every copy goes through, grown to the largest band copied
    // (at most BandBytes) and let go of when no window is watched.
    bool useShm = false;
    xcb_shm_seg_t shmSeg = 0;
    uint8_t* shmData = nullptr;
    size_t shmSize = 0;

    ~Private()
    {
        notifier.reset();
        if (c) {
            // The server drops the redirections, damage objects and pixmaps of a closed
            // connection by itself; the segment is ours to release.
            if (shmSeg)
                xcb_shm_detach(c, shmSeg);
            xcb_disconnect(c);
        }
        if (shmData)
            shmdt(shmData);
    }

    void tell(xcb_window_t window)
    {
        auto it = windows.find(window);
        if (it == windows.end() || it->told)
            return;
        it->told = true;
        toTell.append(window);
    }

    void dropPixmap(Watched& w)
    {
        if (w.pixmap)
            xcb_free_pixmap(c, w.pixmap);
        w.pixmap = 0;
    }

    void handle(xcb_generic_event_t* event)
    {
        const uint8_t type = event->response_type & 0x7f;
        if (type == damageEvent + XCB_DAMAGE_NOTIFY) {
            tell(reinterpret_cast<xcb_damage_notify_event_t*>(event)->drawable);
        } else if (type == XCB_CONFIGURE_NOTIFY) {
            const auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
            if (auto it = windows.find(e->window);
                it != windows.end() && e->event == e->window && (e->width != it->width || e->height != it->height))
                dropPixmap(*it); // resized: the server made new storage, ours shows the old
        } else if (type == XCB_UNMAP_NOTIFY) {
            const auto* e = reinterpret_cast<xcb_unmap_notify_event_t*>(event);
            if (auto it = windows.find(e->window); it != windows.end() && e->event == e->window) {
                dropPixmap(*it);
                tell(e->window); // minimised or withdrawn: its look follows
            }
        } else if (type == XCB_DESTROY_NOTIFY) {
            const auto* e = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
            if (auto it = windows.find(e->window); it != windows.end() && e->event == e->window) {
                dropPixmap(*it); // the damage object went with the window
                windows.erase(it);
                toTell.removeAll(e->window);
            }
        }
    }

    // Takes the events xcb already holds (read while it waited for a reply), and with fromSocket
    // those waiting on the socket too.
    void collect(bool fromSocket)
    {
        while (xcb_generic_event_t* event = fromSocket ? xcb_poll_for_event(c) : xcb_poll_for_queued_event(c)) {
            handle(event);
            std::free(event);
        }
        if (fromSocket && notifier && xcb_connection_has_error(c))
            notifier->setEnabled(false); // a broken connection stays readable for good
    }

    void deliver()
    {
        deliveryQueued = false;
        const QList<xcb_window_t> windowsToTell = std::exchange(toTell, {});
        for (xcb_window_t window : windowsToTell)
            if (owner->changed && windows.contains(window))
                owner->changed(window);
    }

    // Events read while waiting for our own replies reach the hook from the event loop, never
    // from inside a call the shell is making.
    void deliverLater()
    {
        collect(false);
        if (toTell.isEmpty() || deliveryQueued || !notifier)
            return;
        deliveryQueued = true;
        QTimer::singleShot(0, notifier.get(), [this] { deliver(); });
    }

    void releaseShm()
    {
        if (shmSeg) {
            xcb_shm_detach(c, shmSeg);
            xcb_flush(c);
            shmSeg = 0;
        }
        if (shmData)
            shmdt(shmData);
        shmData = nullptr;
        shmSize = 0;
    }

    bool ensureShm(size_t bytes)
    {
        if (!useShm)
            return false;
        if (bytes <= shmSize)
            return true;
        releaseShm();
        const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (id < 0) {
            useShm = false;
            return false;
        }
        void* data = shmat(id, nullptr, 0);
        const xcb_shm_seg_t seg = xcb_generate_id(c);
        const bool attached = data != reinterpret_cast<void*>(-1) && accepted(c, xcb_shm_attach_checked(c, seg, id, 0));
        shmctl(id, IPC_RMID, nullptr); // gone once both sides let go of it
        if (!attached) {
            if (data != reinterpret_cast<void*>(-1))
                shmdt(data);
            useShm = false; // a server elsewhere on the network: GetImage from now on
            return false;
        }
        shmSeg = seg;
        shmData = static_cast<uint8_t*>(data);
        shmSize = bytes;
        return true;
    }

    // Bits per pixel and scanline padding of a depth in ZPixmap form.
    std::pair<int, int> pixmapFormat(uint8_t depth) const
    {
        const xcb_setup_t* setup = xcb_get_setup(c);
        for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem > 0; xcb_format_next(&it))
            if (it.data->depth == depth)
                return { it.data->bits_per_pixel, it.data->scanline_pad };
        return { 0, 0 };
    }

    // Whether a visual holds red in its low byte (BGR), which Qt's formats have the other way.
    bool lowRed(xcb_visualid_t visual) const
    {
        const xcb_setup_t* setup = xcb_get_setup(c);
        for (auto s = xcb_setup_roots_iterator(setup); s.rem > 0; xcb_screen_next(&s))
            for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem > 0; xcb_depth_next(&d))
                for (auto v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v))
                    if (v.data->visual_id == visual)
                        return v.data->red_mask == 0xff;
        return false;
    }
};

X11WindowPictures::X11WindowPictures(const QByteArray& display) : d(std::make_unique<Private>())
{
    d->owner = this;
    d->c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
    if (xcb_connection_has_error(d->c)) {
        xcb_disconnect(d->c);
        d->c = nullptr;
        return;
    }
    const xcb_query_extension_reply_t* composite = xcb_get_extension_data(d->c, &xcb_composite_id);
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(d->c, &xcb_damage_id);
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(d->c, &xcb_shm_id);
    if (!composite || !composite->present || !damage || !damage->present)
        return;
    // Both extensions want their version asked before use; NameWindowPixmap came with 0.2.
    auto compositeVersion = xcb_composite_query_version(d->c, 0, 4);
    auto damageVersion = xcb_damage_query_version(d->c, 1, 1);
    Reply<xcb_composite_query_version_reply_t> cv(xcb_composite_query_version_reply(d->c, compositeVersion, nullptr));
    Reply<xcb_damage_query_version_reply_t> dv(xcb_damage_query_version_reply(d->c, damageVersion, nullptr));
    if (!cv || !dv || (cv->major_version == 0 && cv->minor_version < 2))
        return;
    d->damageEvent = damage->first_event;
    d->useShm = shm && shm->present;
    d->available = true;
    d->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(d->c), QSocketNotifier::Read);
    QObject::connect(d->notifier.get(), &QSocketNotifier::activated, [p = d.get()] {
        p->collect(true);
        p->deliver();
    });
}

X11WindowPictures::~X11WindowPictures() = default;

bool X11WindowPictures::available() const
{
    return d->available;
}

bool X11WindowPictures::sharedMemory() const
{
    return d->available && d->useShm;
}

size_t X11WindowPictures::sharedMemoryBytes() const
{
    return d->shmSize;
}

int X11WindowPictures::watchedCount() const
{
    return int(d->windows.size());
}

bool X11WindowPictures::watch(quint32 window)
{
    if (!d->available || window == 0)
        return false;
    if (d->windows.contains(window))
        return true;
    xcb_connection_t* c = d->c;
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    const auto selected = xcb_change_window_attributes_checked(c, window, XCB_CW_EVENT_MASK, &mask);
    // Automatic: the server still draws the window where it was, so nothing changes on screen.
    const auto redirected = xcb_composite_redirect_window_checked(c, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    Watched w;
    w.damage = xcb_generate_id(c);
    const auto damaged = xcb_damage_create_checked(c, w.damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    const bool selectOk = accepted(c, selected);
    const bool redirectOk = accepted(c, redirected);
    const bool damageOk = accepted(c, damaged);
    if (!selectOk || !redirectOk || !damageOk) {
        // Gone, or refused (another client holds it): let go of whatever was granted.
        if (damageOk)
            xcb_damage_destroy(c, w.damage);
        if (redirectOk)
            xcb_discard_reply(
                c, xcb_composite_unredirect_window_checked(c, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC).sequence);
        const uint32_t none = 0;
        if (selectOk)
            xcb_discard_reply(c, xcb_change_window_attributes_checked(c, window, XCB_CW_EVENT_MASK, &none).sequence);
        xcb_flush(c);
        return false;
    }
    d->windows.insert(window, w);
    d->deliverLater();
    return true;
}

void X11WindowPictures::unwatch(quint32 window)
{
    auto it = d->windows.find(window);
    if (it == d->windows.end())
        return;
    xcb_connection_t* c = d->c;
    d->dropPixmap(*it);
    // Each may meet a window that is gone by now: sent checked, their errors discarded.
    xcb_discard_reply(c, xcb_damage_destroy_checked(c, it->damage).sequence);
    xcb_discard_reply(c, xcb_composite_unredirect_window_checked(c, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC).sequence);
    const uint32_t none = 0;
    xcb_discard_reply(c, xcb_change_window_attributes_checked(c, window, XCB_CW_EVENT_MASK, &none).sequence);
    xcb_flush(c);
    d->windows.erase(it);
    d->toTell.removeAll(window);
    if (d->windows.isEmpty())
        d->releaseShm();
}

QImage X11WindowPictures::take(quint32 window, QSize maxSize)
{
    d->collect(false);
    auto it = d->windows.find(window);
    if (it == d->windows.end() || maxSize.isEmpty())
        return {};
    xcb_connection_t* c = d->c;
    it->told = false;
    d->toTell.removeAll(window);

    if (!it->pixmap) {
        // Fails while the window is not viewable: then there is nothing on screen to copy.
        const xcb_pixmap_t pixmap = xcb_generate_id(c);
        const auto named = xcb_composite_name_window_pixmap_checked(c, window, pixmap);
        const auto geometry = xcb_get_geometry(c, pixmap);
        const bool ok = accepted(c, named);
        xcb_generic_error_t* error = nullptr;
        Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, geometry, &error));
        std::free(error);
        if (!ok || !g) {
            if (ok)
                xcb_free_pixmap(c, pixmap);
            d->deliverLater();
            return {};
        }
        it = d->windows.find(window); // the replies' events may have changed the table
        if (it == d->windows.end()) {
            xcb_free_pixmap(c, pixmap);
            return {};
        }
        it->pixmap = pixmap;
        it->width = g->width;
        it->height = g->height;
        it->depth = g->depth;
    }
    const Watched w = *it;
    const auto [bitsPerPixel, pad] = d->pixmapFormat(w.depth);
    QImage::Format format = QImage::Format_Invalid;
    if (bitsPerPixel == 32 && w.depth == 24)
        format = QImage::Format_RGB32;
    else if (bitsPerPixel == 32 && w.depth == 32)
        format = QImage::Format_ARGB32_Premultiplied;
    else if (bitsPerPixel == 16 && w.depth == 16)
        format = QImage::Format_RGB16;
    if (format == QImage::Format_Invalid || w.width == 0 || w.height == 0
        || xcb_get_setup(c)->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return {};
    const int padBits = pad > 0 ? pad : 32;
    const qsizetype stride = ((qsizetype(w.width) * bitsPerPixel + padBits - 1) / padBits) * (padBits / 8);
    const size_t bytes = size_t(stride) * w.height;

    // The damage so far is what this copy shows; what comes during it is reported anew.
    xcb_damage_subtract(c, w.damage, XCB_NONE, XCB_NONE);

    // The window is read in bands of at most BandBytes, each scaled into the picture before the
    // next: a huge window costs the shell a band, never its whole size.
    const int bandRows = int(std::clamp<qsizetype>(qsizetype(BandBytes) / stride, 1, w.height));
    std::optional<Reply<xcb_get_image_reply_t>> held; // keeps a band read without shared memory
    bool lowRed = false;
    const auto band = [&](int y, int rows) -> QImage {
        const size_t bandBytes = size_t(stride) * size_t(rows);
        xcb_generic_error_t* error = nullptr;
        if (d->ensureShm(bandBytes)) {
            Reply<xcb_shm_get_image_reply_t> reply(
                xcb_shm_get_image_reply(c,
                                        xcb_shm_get_image(c, w.pixmap, 0, int16_t(y), w.width, uint16_t(rows), ~0u,
                                                          XCB_IMAGE_FORMAT_Z_PIXMAP, d->shmSeg, 0),
                                        &error));
            std::free(error);
            if (!reply)
                return {};
            lowRed = d->lowRed(reply->visual);
            return QImage(d->shmData, w.width, rows, stride, format);
        }
        held.emplace(xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w.pixmap, 0, int16_t(y), w.width, uint16_t(rows), ~0u),
            &error));
        std::free(error);
        if (!*held || size_t(xcb_get_image_data_length(held->value)) < bandBytes)
            return {};
        lowRed = d->lowRed((*held)->visual);
        return QImage(xcb_get_image_data(held->value), w.width, rows, stride, format);
    };

    const QSize full(w.width, w.height);
    const QSize size = full.width() <= maxSize.width() && full.height() <= maxSize.height()
                           ? full
                           : full.scaled(maxSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    QImage picture;
    if (bandRows >= w.height) {
        const QImage copied = band(0, w.height);
        if (!copied.isNull())
            picture = size == full ? copied.copy()
                                   : copied.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else {
        picture = QImage(size, format == QImage::Format_RGB16 ? QImage::Format_RGB32 : format);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const double yScale = double(size.height()) / w.height;
        for (int y = 0; y < w.height; y += bandRows) {
            const int rows = std::min(bandRows, w.height - y);
            const QImage copied = band(y, rows);
            if (copied.isNull()) {
                painter.end();
                picture = QImage();
                break;
            }
            painter.drawImage(QRectF(0, y * yScale, size.width(), rows * yScale), copied);
        }
    }
    // Once the server has done with the segment: a single band's size at most.
    d->deliverLater();
    if (picture.isNull())
        return {};
    return lowRed ? std::move(picture).rgbSwapped() : picture;
}

} // namespace platform
