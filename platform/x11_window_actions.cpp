// What the shell asks of windows and of the window manager: minimise, maximise, activate, close,
// end a program, the desktop window's type and the workspaces.
#include "platform/x11_window_system_private.h"

#include "platform/processes.h"
#include "platform/restore_guardian.h"
#include "platform/x11_restore_steps.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdlib>

namespace platform {

namespace {

constexpr uint32_t kIconicState = 3;

} // namespace

void X11WindowSystem::Private::requestMaximised(xcb_window_t window, xcb_ewmh_wm_state_action_t action)
{
    ignoreErrors(xcb_ewmh_request_change_wm_state(&ewmh, screenNumber, window, action,
                                                  ewmh._NET_WM_STATE_MAXIMIZED_VERT, ewmh._NET_WM_STATE_MAXIMIZED_HORZ,
                                                  XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER));
}

void X11WindowSystem::Private::sendClientMessage(xcb_window_t destination, xcb_window_t window, xcb_atom_t type,
                                                 std::initializer_list<uint32_t> data, uint32_t mask)
{
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    int i = 0;
    for (uint32_t value : data)
        event.data.data32[i++] = value;
    ignoreErrors(xcb_send_event_checked(connection, 0, destination, mask, reinterpret_cast<const char*>(&event)));
}

bool X11WindowSystem::Private::windowExists(xcb_window_t w)
{
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, w), &error));
    std::free(error);
    return static_cast<bool>(attributes);
}

void X11WindowSystem::minimise(WindowId window)
{
    // ICCCM: a client asks to be iconified with WM_CHANGE_STATE IconicState to the root.
    d->sendClientMessage(d->root, window, d->wmChangeState, { kIconicState }, Private::kRootMask);
    xcb_flush(d->connection);
}

void X11WindowSystem::activate(WindowId window)
{
    if (hasWindowManager()) {
        // Source 2: a pager or taskbar acting for the user, which window managers obey at once.
        d->ignoreErrors(xcb_ewmh_request_change_active_window(
            &d->ewmh, d->screenNumber, window, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME, XCB_WINDOW_NONE));
    } else {
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        d->ignoreErrors(xcb_map_window_checked(d->connection, window));
        d->ignoreErrors(xcb_configure_window_checked(d->connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &above));
        d->ignoreErrors(
            xcb_set_input_focus_checked(d->connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME));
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
    Reply<xcb_get_property_reply_t> protocols(
        xcb_get_property_reply(d->connection, d->getProperty(window, d->ewmh.WM_PROTOCOLS, XCB_ATOM_ATOM), nullptr));
    auto [atoms, count] = propertyWords(protocols.value);
    if (std::find(atoms, atoms + count, d->wmDeleteWindow) != atoms + count)
        d->sendClientMessage(window, window, d->ewmh.WM_PROTOCOLS, { d->wmDeleteWindow, XCB_CURRENT_TIME }, 0);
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

void X11WindowSystem::makeDesktopWindow(WindowId window)
{
    // The window manager reads the type when it manages the window, hence "before it is shown".
    const xcb_atom_t desktop = d->ewmh._NET_WM_WINDOW_TYPE_DESKTOP;
    d->ignoreErrors(xcb_change_property_checked(d->connection, XCB_PROP_MODE_REPLACE, window,
                                                d->ewmh._NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM, 32, 1, &desktop));
    xcb_flush(d->connection);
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
    d->sendClientMessage(d->root, d->root, d->ewmh._NET_CURRENT_DESKTOP, { 0, XCB_CURRENT_TIME }, Private::kRootMask);
    d->sendClientMessage(d->root, d->root, d->ewmh._NET_NUMBER_OF_DESKTOPS, { 1 }, Private::kRootMask);
    xcb_flush(d->connection);
}

void X11WindowSystem::restoreWorkspaces()
{
    if (m_workspacesBefore == 0)
        return;
    d->sendClientMessage(d->root, d->root, d->ewmh._NET_NUMBER_OF_DESKTOPS, { m_workspacesBefore }, Private::kRootMask);
    xcb_flush(d->connection);
    m_workspacesBefore = 0;
    if (RestoreGuardian* guardian = RestoreGuardian::current())
        guardian->forget(std::exchange(m_workspacesGuardToken, 0));
}

} // namespace platform
