// Helpers of the X11 platform tests: start the project's test client or an x11-apps program, and
// wait for what the window manager does a moment later (every X11 action is asynchronous).
#pragma once

#include "platform/x11_window_system.h"
#include "printers.h"

#include <QProcess>
#include <QTest>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace platform::testing {

// Polls condition until it holds or timeoutMs passes; true when it held.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 3000)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

// Client processes started by a test, ended when the test ends.
class Clients {
public:
    // Ends the clients and waits until the window manager has let go of their windows: a later
    // client may be given the same window ids, and the window manager's clean-up of the old
    // windows must not land on the new ones.
    ~Clients()
    {
        for (auto& process : m_processes) {
            process->kill();
            process->waitForFinished(2000);
        }
        if (m_windows.empty())
            return;
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return;
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_intern_atom_reply_t* list = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 15, "_NET_CLIENT_LIST"),
                                                              nullptr);
        const xcb_atom_t clientList = list ? list->atom : 0;
        std::free(list);
        waitUntil([&] {
            xcb_get_property_reply_t* reply = xcb_get_property_reply(
                c, xcb_get_property(c, 0, root, clientList, XCB_ATOM_WINDOW, 0, 4096), nullptr);
            if (!reply)
                return true;
            const auto* ids = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / 4;
            const bool released = std::none_of(ids, ids + count, [&](uint32_t id) {
                return std::find(m_windows.begin(), m_windows.end(), id) != m_windows.end();
            });
            std::free(reply);
            return released;
        });
        // The window manager may still have requests about the old windows under way (openbox
        // deletes their state after dropping them from the list). It answers a frame-extents
        // request only after those, so its answer on a window of our own marks the end.
        auto intern = [&](const char* name) {
            xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name),
                                                               nullptr);
            const xcb_atom_t a = r ? r->atom : 0;
            std::free(r);
            return a;
        };
        const xcb_atom_t request = intern("_NET_REQUEST_FRAME_EXTENTS");
        const xcb_atom_t extents = intern("_NET_FRAME_EXTENTS");
        const xcb_window_t probe = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = probe;
        message.type = request;
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(c);
        waitUntil(
            [&] {
                xcb_get_property_reply_t* reply = xcb_get_property_reply(
                    c, xcb_get_property(c, 0, probe, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
                const bool answered = reply && xcb_get_property_value_length(reply) > 0;
                std::free(reply);
                return answered;
            },
            1000);
        xcb_disconnect(c);
    }

    // Starts the test client with options; returns the ids of its windows once they are mapped.
    std::vector<WindowId> start(const QStringList& options, QProcess** started = nullptr)
    {
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral(HV_TEST_CLIENT), options);
        std::vector<WindowId> ids;
        if (!process->waitForStarted(3000))
            return ids;
        const int expected = options.contains(QStringLiteral("--count"))
                                 ? options.at(options.indexOf(QStringLiteral("--count")) + 1).toInt()
                                 : 1;
        while (int(ids.size()) < expected && (process->canReadLine() || process->waitForReadyRead(3000)))
            while (process->canReadLine())
                ids.push_back(process->readLine().trimmed().toUInt(nullptr, 16));
        m_windows.insert(m_windows.end(), ids.begin(), ids.end());
        if (started)
            *started = process.get();
        m_processes.push_back(std::move(process));
        return ids;
    }

    // Starts another program (xlogo, xeyes); the caller finds its window.
    QProcess* startProgram(const QString& program, const QStringList& arguments = {})
    {
        auto process = std::make_unique<QProcess>();
        process->start(program, arguments);
        process->waitForStarted(3000);
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_processes;
    std::vector<WindowId> m_windows;
};

inline std::optional<WindowRecord> findRecord(WindowSystem& system, WindowId window)
{
    for (const WindowRecord& record : system.topLevelWindows())
        if (record.handle == window)
            return record;
    return std::nullopt;
}

// Waits until the window is listed (the window manager has managed it) and returns its record.
inline std::optional<WindowRecord> waitForWindow(WindowSystem& system, WindowId window)
{
    std::optional<WindowRecord> record;
    waitUntil([&] { return (record = findRecord(system, window)).has_value(); });
    return record;
}

// Waits until the window manager has put the window on screen. It lists a window before it maps
// it, and unmapping a window in between is undone by that map.
inline bool waitUntilShown(X11WindowSystem& system, WindowId window)
{
    xcb_connection_t* c = system.connection();
    return waitUntil([&] {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            c, xcb_get_window_attributes(c, window), nullptr);
        const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return shown && findRecord(system, window).has_value();
    });
}

// The _NET_WM_STATE atoms of a window, read on connection c.
inline QList<uint32_t> stateAtomsOf(xcb_connection_t* c, WindowId window)
{
    xcb_intern_atom_reply_t* name = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 13, "_NET_WM_STATE"), nullptr);
    const xcb_atom_t state = name ? name->atom : 0;
    std::free(name);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, state, XCB_ATOM_ATOM, 0, 64), nullptr);
    QList<uint32_t> atoms;
    if (reply && reply->format == 32) {
        const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        atoms = QList<uint32_t>(values, values + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return atoms;
}

// The atom of name on connection c (0 when the server has none).
inline xcb_atom_t atomNamed(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}

} // namespace platform::testing
