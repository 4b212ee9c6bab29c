// The window system on X11: the connection and its own helpers, the screen, the keys, the opener
// and the live pictures; the rest of X11WindowSystem is in the files x11_window_system_private.h
// names.
#include "platform/x11_window_system_private.h"

#include "platform/applications_menu.h"
#include "platform/window_icon.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

namespace platform {

namespace {

// Longest _NET_WM_ICON we read, in 32-bit units (1 MiB): a 256 x 256 icon with every smaller size
// fits; icons past it are cut off and so refused, the whole ones before them still count.
constexpr uint32_t kMaxIconLength = 1u << 18;

} // namespace

X11WindowSystem::Private::~Private()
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

X11MonitorWatch& X11WindowSystem::Private::monitorsMade()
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

X11WindowPictures* X11WindowSystem::Private::picturesMade()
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

xcb_atom_t X11WindowSystem::Private::intern(const char* name)
{
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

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
        throw std::runtime_error("X11WindowSystem::connect(): cannot connect to display \"" + name.toStdString()
                                 + "\"");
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
        xcb_get_property(d->connection, 0, d->root, d->ewmh._NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, 0, 1), nullptr));
    return Private::checkWindowNamesItself(d->connection, d->ewmh, Private::firstWindow(check.value));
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

QList<MonitorInfo> X11WindowSystem::monitors()
{
    return d->monitorsMade().monitors();
}

void X11WindowSystem::setMonitorsChanged(std::function<void()> hook)
{
    d->monitorsChanged = std::move(hook);
    d->monitorsMade();
}

bool X11WindowSystem::keyHeld(int qtKey)
{
    // Qt's keys of letters, digits and Space are the Latin-1 keysyms (letters in upper case).
    if (!(qtKey == Qt::Key_Space || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
          || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)))
        return false;
    const xcb_keysym_t upper = xcb_keysym_t(qtKey);
    const xcb_keysym_t lower = qtKey >= Qt::Key_A ? upper + 0x20 : upper;
    const xcb_setup_t* setup = xcb_get_setup(d->connection);
    const uint8_t first = setup->min_keycode;
    const uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
    auto mappingCookie = xcb_get_keyboard_mapping(d->connection, first, count);
    auto keysCookie = xcb_query_keymap(d->connection);
    Reply<xcb_get_keyboard_mapping_reply_t> mapping(
        xcb_get_keyboard_mapping_reply(d->connection, mappingCookie, nullptr));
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
            (*m_openFailed)(
                target, QStringLiteral("The program of the launcher \"%1\" could not be started.").arg(launcher->name));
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
