/*
 * Switches the mode of one RandR output and puts the first configuration back afterwards. The
 * constructor picks the root window and the output, and the later calls ask the server afresh for
 * modes and sizes, so no mode list is cached. The first setMode() hands the current configuration
 * to the restore guardian, applies the new one and then keeps the old one in original.
 * restoreOriginal(), which the destructor also calls, applies that record and clears both copies.
 * addMode() makes a size available to the output without switching to it.
 */
#include "platform/x11_display_modes.h"
#include "platform/x11_reply.h"

#include "platform/restore_guardian.h"
#include "platform/x11_restore_steps.h"

#include <QGuiApplication>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace platform {

namespace {

// Never returns, so callers can use a checked value right after the test. The message names the
// method that failed.
[[noreturn]] void fail(const char* function, const QString& what)
{
    throw std::runtime_error(
        QStringLiteral("X11DisplayModes::%1(): %2").arg(QLatin1String(function), what).toStdString());
}

QString sizeText(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// The display as it was and as it is to be; the restore guardian reads the same record.
using Configuration = DisplayConfiguration;

} // namespace

// Holds the connection, the chosen root and output, and the configuration to go back to. The
// helpers here report failure through empty results, and the public methods turn these into
// exceptions where needed.
struct X11DisplayModes::Private {
    xcb_connection_t* connection = nullptr;
    // True for a connection opened by connect(), false for the one borrowed from Qt.
    bool ownsConnection = false;
    // Kept for the guardian's restore step, which is given the display by name and not this
    // connection.
    QByteArray display;
    xcb_window_t root = 0;
    xcb_randr_output_t output = 0;
    // Set after the first successful setMode() and emptied by restoreOriginal(); changed() reports
    // just whether it holds a value.
    std::optional<Configuration> original;
    int guardToken = 0; // the restore guardian's step for original

    // The original mode is back (or was never left): the guardian has nothing to do for it.
    void forgetGuardedRestore()
    {
        // There may be no guardian, in which case no step was remembered either and only the token
        // is reset.
        if (RestoreGuardian* guardian = RestoreGuardian::current())
            guardian->forget(guardToken);
        guardToken = 0;
    }

    ~Private()
    {
        // A borrowed connection stays open, since Qt goes on using it. This also runs when the
        // X11DisplayModes constructor throws, so an owned connection is closed then too.
        if (ownsConnection)
            xcb_disconnect(connection);
    }

    // The main output: the primary one, else the first connected output driven by a CRTC.
    xcb_randr_output_t findOutput()
    {
        Reply<xcb_randr_get_output_primary_reply_t> primary(
            xcb_randr_get_output_primary_reply(connection, xcb_randr_get_output_primary(connection, root), nullptr));
        // The primary output is taken without a look at its CRTC; setMode() checks that later.
        if (primary && primary->output)
            return primary->output;
        Reply<xcb_randr_get_screen_resources_current_reply_t> resources(xcb_randr_get_screen_resources_current_reply(
            connection, xcb_randr_get_screen_resources_current(connection, root), nullptr));
        if (!resources)
            return 0;
        const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(resources.value);
        const int count = xcb_randr_get_screen_resources_current_outputs_length(resources.value);
        for (int i = 0; i < count; ++i) {
            Reply<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(
                connection, xcb_randr_get_output_info(connection, outputs[i], resources->config_timestamp), nullptr));
            // An output without a CRTC shows nothing, so a connected but switched-off one is
            // passed over.
            if (info && info->connection == XCB_RANDR_CONNECTION_CONNECTED && info->crtc)
                return outputs[i];
        }
        return 0;
    }

    // Pairs a mode with its server id: modes() gives out the mode alone, while setMode() needs the
    // id to apply it.
    struct ModeEntry {
        xcb_randr_mode_t id;
        DisplayMode mode;
    };

    // The modes of the output, with their ids, in the order the output lists them.
    std::vector<ModeEntry> outputModes(xcb_randr_crtc_t* crtc = nullptr)
    {
        std::vector<ModeEntry> result;
        Reply<xcb_randr_get_screen_resources_current_reply_t> resources(xcb_randr_get_screen_resources_current_reply(
            connection, xcb_randr_get_screen_resources_current(connection, root), nullptr));
        if (!resources)
            return result;
        Reply<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(
            connection, xcb_randr_get_output_info(connection, output, resources->config_timestamp), nullptr));
        if (!info)
            return result;
        // The CRTC comes from the same output reply as the mode ids. It is 0 when the output is
        // switched off, and the caller's value stays untouched when a request fails.
        if (crtc)
            *crtc = info->crtc;
        const xcb_randr_mode_info_t* infos = xcb_randr_get_screen_resources_current_modes(resources.value);
        const int infoCount = xcb_randr_get_screen_resources_current_modes_length(resources.value);
        const xcb_randr_mode_t* ids = xcb_randr_get_output_info_modes(info.value);
        const int idCount = xcb_randr_get_output_info_modes_length(info.value);
        for (int i = 0; i < idCount; ++i) {
            // The output lists only ids; size and timings stand in the screen's resources, so each
            // id is looked up there. An id not found there adds no entry.
            for (int j = 0; j < infoCount; ++j) {
                if (infos[j].id != ids[i])
                    continue;
                // The refresh rate is the pixel clock divided by all pixels of a frame, blanking
                // included: 148500000 / (2200 * 1125) is 60 Hz. A frame of 0 gives a rate of 0
                // instead of a division by zero.
                const double frame = double(infos[j].htotal) * infos[j].vtotal;
                const double refresh = frame > 0 ? infos[j].dot_clock / frame : 0.0;
                result.push_back({ ids[i], { QSize(infos[j].width, infos[j].height), refresh } });
            }
        }
        return result;
    }

    // Reads all that is needed to set the present state again: the CRTC's mode, place, rotation
    // and outputs, and the size of the screen. Nothing is returned when the output is off or a
    // reply fails, so a half-filled record is never kept.
    std::optional<Configuration> currentConfiguration()
    {
        xcb_randr_crtc_t crtc = 0;
        // Called for the CRTC alone; the list of modes is dropped.
        outputModes(&crtc);
        if (!crtc)
            return std::nullopt;
        Reply<xcb_randr_get_crtc_info_reply_t> info(xcb_randr_get_crtc_info_reply(
            connection, xcb_randr_get_crtc_info(connection, crtc, XCB_CURRENT_TIME), nullptr));
        Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, root), nullptr));
        if (!info || !geometry)
            return std::nullopt;
        Configuration config;
        config.root = root;
        config.crtc = crtc;
        config.mode = info->mode;
        config.x = info->x;
        config.y = info->y;
        config.rotation = info->rotation;
        const xcb_randr_output_t* outputs = xcb_randr_get_crtc_info_outputs(info.value);
        // The ids are copied because the array lies inside the reply's own memory.
        config.outputs.assign(outputs, outputs + xcb_randr_get_crtc_info_outputs_length(info.value));
        config.width = geometry->width;
        config.height = geometry->height;
        const xcb_screen_t* screen = screenOf(root);
        // The physical size comes from the connection's setup data, as the geometry reply has
        // pixels only. It is 0 when the root is not found.
        config.widthMm = screen ? screen->width_in_millimeters : 0;
        config.heightMm = screen ? screen->height_in_millimeters : 0;
        return config;
    }

    const xcb_screen_t* screenOf(xcb_window_t window) const
    {
        for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem; xcb_screen_next(&it))
            if (it.data->root == window)
                return it.data;
        return nullptr;
    }

    QSize screenSize()
    {
        Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, root), nullptr));
        // A failed request gives an invalid QSize, not 0 x 0.
        return geometry ? QSize(geometry->width, geometry->height) : QSize();
    }
};

X11DisplayModes::X11DisplayModes(xcb_connection_t* connection, int screen, bool ownsConnection, QByteArray display)
    : d(std::make_unique<Private>())
{
    d->connection = connection;
    d->ownsConnection = ownsConnection;
    d->display = std::move(display);
    auto it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Stops at the last screen when the number is too high, so the iterator still points at a
    // screen: number 3 on a server with one screen gives screen 0.
    for (int i = 0; i < screen && it.rem > 1; ++i)
        xcb_screen_next(&it);
    d->root = it.data->root;

    Reply<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(connection, xcb_randr_query_version(connection, 1, 2), nullptr));
    // Outputs, CRTCs and modes of their own came with RandR 1.2, and all the requests below build
    // on them.
    if (!version || (version->major_version == 1 && version->minor_version < 2))
        fail("X11DisplayModes", QStringLiteral("the display has no RandR 1.2"));
    d->output = d->findOutput();
    if (!d->output)
        fail("X11DisplayModes", QStringLiteral("the display has no connected output"));
}

X11DisplayModes::~X11DisplayModes()
{
    try {
        // This runs before d is destroyed, so the connection is still open. An exception must not
        // leave a destructor, as that would end the program.
        restoreOriginal();
    } catch (...) {
        // The display may be gone already; nothing is left to restore then.
    }
}

std::unique_ptr<X11DisplayModes> X11DisplayModes::fromApplication()
{
    auto* application = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!application || !application->connection())
        fail("fromApplication", QStringLiteral("the application does not run on X11"));
    QByteArray display = qgetenv("DISPLAY");
    int screen = 0;
    // The screen number follows a dot after the last colon: ":0.1" gives screen 1. In "a.b:0" the
    // dot belongs to the host name, so the screen stays 0.
    if (const qsizetype dot = display.lastIndexOf('.'); dot > display.lastIndexOf(':'))
        screen = display.mid(dot + 1).toInt();
    return std::unique_ptr<X11DisplayModes>(new X11DisplayModes(application->connection(), screen, false, display));
}

std::unique_ptr<X11DisplayModes> X11DisplayModes::connect(const QByteArray& display)
{
    int screen = 0;
    // A null name makes xcb read DISPLAY itself; xcb also fills in the screen number.
    xcb_connection_t* connection = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screen);
    const QByteArray name = display.isEmpty() ? qgetenv("DISPLAY") : display;
    // xcb_connect() returns an object even when it fails, and that object must be released too.
    // This happens before fail() throws.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        fail("connect", QStringLiteral("cannot connect to display \"%1\"").arg(QString::fromLocal8Bit(name)));
    }
    return std::unique_ptr<X11DisplayModes>(new X11DisplayModes(connection, screen, true, name));
}

QList<DisplayMode> X11DisplayModes::modes()
{
    QList<DisplayMode> result;
    for (const Private::ModeEntry& entry : d->outputModes())
        result.append(entry.mode);
    return result;
}

QSize X11DisplayModes::currentSize()
{
    return d->screenSize();
}

bool X11DisplayModes::changed() const
{
    return d->original.has_value();
}

// The second argument is unnamed and has no effect. Of the modes with exactly this size the one
// with the highest refresh rate wins, and the first listed on a tie: with 60 and 144 Hz on offer,
// 144 Hz is set. Throws when no mode fits, the output is off or the display refuses.
void X11DisplayModes::setMode(QSize size, int)
{
    xcb_randr_crtc_t crtc = 0;
    const std::vector<Private::ModeEntry> entries = d->outputModes(&crtc);
    const Private::ModeEntry* best = nullptr;
    for (const Private::ModeEntry& entry : entries)
        if (entry.mode.size == size && (!best || entry.mode.refreshRate > best->mode.refreshRate))
            best = &entry;
    if (!best)
        fail("setMode", QStringLiteral("the display has no mode of %1").arg(sizeText(size)));
    if (!crtc)
        fail("setMode", QStringLiteral("the output is switched off"));

    // This one reading serves twice: as the record to restore and as the template for the new
    // configuration, which so keeps the CRTC, rotation and outputs.
    std::optional<Configuration> current = d->currentConfiguration();
    if (!current)
        fail("setMode", QStringLiteral("cannot read the display configuration"));
    Configuration wanted = *current;
    wanted.mode = best->id;
    // The screen becomes just as large as the mode, so the picture has to start at its top left
    // corner to lie inside it.
    wanted.x = wanted.y = 0;
    wanted.width = static_cast<uint16_t>(size.width());
    wanted.height = static_cast<uint16_t>(size.height());
    // Keep the screen's resolution in dots per millimetre.
    if (current->width && current->height) {
        // A screen 1920 pixels and 480 mm wide that goes to 1280 pixels becomes 480 * 1280 / 1920
        // = 320 mm wide. The test above avoids dividing by 0.
        wanted.widthMm = current->widthMm * wanted.width / current->width;
        wanted.heightMm = current->heightMm * wanted.height / current->height;
    }
    // The guardian learns the mode to go back to before the first change, so that a shell that
    // crashes or is killed at any moment after it still gives the user the display back.
    const bool first = !d->original;
    // Later changes must not replace the record, or the guardian would restore a mode that the
    // shell itself had set.
    if (first) {
        if (RestoreGuardian* guardian = RestoreGuardian::current())
            d->guardToken = guardian->remember(displayRestoreStep(d->display.toStdString(), *current));
    }
    if (!applyDisplayConfiguration(d->connection, wanted, current->width, current->height)) {
        // When the first change is refused, original stays empty and restoreOriginal() would do
        // nothing, so the guardian's step is withdrawn here. After an earlier successful change
        // the step is still needed and stays.
        if (first)
            d->forgetGuardedRestore();
        fail("setMode", QStringLiteral("the display refused the mode %1").arg(sizeText(size)));
    }
    // Stored once: after 1920x1080, 1280x720 and 800x600 in turn, restoring goes straight back to
    // 1920x1080.
    if (first)
        d->original = current;
}

void X11DisplayModes::restoreOriginal()
{
    // Without a change there is nothing to undo, so repeated calls do no harm, nor does the
    // destructor's call after an explicit one.
    if (!d->original)
        return;
    // The screen's size is read now, since it may differ from what setMode() left.
    const QSize now = d->screenSize();
    const bool ok = applyDisplayConfiguration(d->connection, *d->original, static_cast<uint16_t>(now.width()),
                                              static_cast<uint16_t>(now.height()));
    // The record and the guardian's step are dropped before the result is tested, so a refusal is
    // reported once and the destructor does not try again.
    d->original.reset();
    d->forgetGuardedRestore();
    if (!ok)
        fail("restoreOriginal", QStringLiteral("the display refused the original mode"));
}

// Makes a size available for setMode(): true at once when the output already lists it, else a mode
// is found by name or created, then attached to the output. False when the server refuses either
// step.
bool X11DisplayModes::addMode(QSize size)
{
    for (const Private::ModeEntry& entry : d->outputModes())
        if (entry.mode.size == size)
            return true;
    // The name is built from the size alone, so the same size leads to the same name on each run,
    // as in "1280x720_hv".
    const QByteArray name = sizeText(size).toLatin1() + "_hv";
    xcb_randr_mode_t id = 0;
    // A mode of this name may exist on the server already, added for another output or by an
    // earlier run; otherwise it is created with 60 Hz timings.
    {
        Reply<xcb_randr_get_screen_resources_current_reply_t> resources(xcb_randr_get_screen_resources_current_reply(
            d->connection, xcb_randr_get_screen_resources_current(d->connection, d->root), nullptr));
        if (resources) {
            const xcb_randr_mode_info_t* infos = xcb_randr_get_screen_resources_current_modes(resources.value);
            const int count = xcb_randr_get_screen_resources_current_modes_length(resources.value);
            const uint8_t* names = xcb_randr_get_screen_resources_current_names(resources.value);
            // The server sends all names as one run of bytes without separators. Each name starts
            // where the lengths before it add up to, so the offset must grow for every mode,
            // matching or not.
            int offset = 0;
            for (int i = 0; i < count; ++i) {
                if (QByteArray(reinterpret_cast<const char*>(names) + offset, infos[i].name_len) == name)
                    id = infos[i].id;
                offset += infos[i].name_len;
            }
        }
    }
    if (!id) {
        xcb_randr_mode_info_t info {};
        info.width = static_cast<uint16_t>(size.width());
        info.height = static_cast<uint16_t>(size.height());
        // The totals equal the visible size, so the mode has no blanking, and the clock is simply
        // width * height * 60: 1280x720 gives 55296000, which outputModes() reads back as 60 Hz.
        info.htotal = info.width;
        info.vtotal = info.height;
        info.hsync_start = info.hsync_end = info.width;
        info.vsync_start = info.vsync_end = info.height;
        info.dot_clock = static_cast<uint32_t>(info.htotal) * info.vtotal * 60;
        info.name_len = static_cast<uint16_t>(name.size());
        xcb_generic_error_t* error = nullptr;
        Reply<xcb_randr_create_mode_reply_t> created(xcb_randr_create_mode_reply(
            d->connection, xcb_randr_create_mode(d->connection, d->root, info, name.size(), name.constData()), &error));
        std::free(error);
        if (!created)
            return false;
        id = created->mode;
    }
    // The checked request is waited for here, so that a refusal by the server becomes the return
    // value and not a later event.
    xcb_generic_error_t* error = xcb_request_check(d->connection,
                                                   xcb_randr_add_output_mode_checked(d->connection, d->output, id));
    const bool added = error == nullptr;
    std::free(error);
    return added;
}

} // namespace platform
