// How long one listing of the top-level windows takes with 10 and 100 client windows open, each
// with the properties a real program sets. Needs a display with a window manager ($DISPLAY).
#include "platform/x11_window_system.h"

#include <benchmark/benchmark.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The benchmark opens windows on one X connection and times how another connection, held by the
// window system under test, lists them. ClientWindows creates the windows and keeps them open for
// as long as it lives; atom() gives it the property names it needs. The timed loop starts only
// after the listing has grown by the number of windows added, because a window manager takes them
// over asynchronously.
xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    // The 0 asks the server to create the atom if it does not exist yet. Waiting for the reply
    // costs a round trip for each name, so the constructor looks the names up once, before its
    // loop.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : 0;
    // The caller owns an xcb reply and releases it with free(), which also accepts the null of a
    // failed request.
    std::free(reply);
    return result;
}

// count client windows on a connection of their own, as another program would have them.
class ClientWindows {
public:
    explicit ClientWindows(int count)
    {
        m_connection = xcb_connect(nullptr, nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const xcb_atom_t utf8 = atom(m_connection, "UTF8_STRING");
        const xcb_atom_t name = atom(m_connection, "_NET_WM_NAME");
        const xcb_atom_t type = atom(m_connection, "_NET_WM_WINDOW_TYPE");
        const xcb_atom_t normal = atom(m_connection, "_NET_WM_WINDOW_TYPE_NORMAL");
        const xcb_atom_t pid = atom(m_connection, "_NET_WM_PID");
        // Zero-filled and offered one byte short, so the name ends in a null for strlen() even if
        // it is cut off.
        char host[256] = {};
        gethostname(host, sizeof host - 1);
        const uint32_t ownPid = static_cast<uint32_t>(getpid());
        for (int i = 0; i < count; ++i) {
            const xcb_window_t w = xcb_generate_id(m_connection);
            xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, w, screen->root, 10 + i, 10 + i, 150, 100, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
            const std::string title = "Benchmark window number " + std::to_string(i);
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, w, name, utf8, 8, title.size(), title.data());
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                                title.size(), title.data());
            // The length is given as 12 because the value holds two null-terminated strings, 5 + 1
            // + 5 + 1 bytes; strlen() would stop after the first 5.
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, 12,
                                "bench\0Bench\0");
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8,
                                std::strlen(host), host);
            // With format 32 the length counts 32-bit items, not bytes, hence 1.
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, w, pid, XCB_ATOM_CARDINAL, 32, 1, &ownPid);
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, w, type, XCB_ATOM_ATOM, 32, 1, &normal);
            xcb_map_window(m_connection, w);
        }
        // xcb buffers requests; without the flush some windows might never reach the server, and
        // the wait in the benchmark would run out.
        xcb_flush(m_connection);
    }
    // Closing the connection makes the server destroy the windows created on it, so they need no
    // destroy calls of their own.
    ~ClientWindows() { xcb_disconnect(m_connection); }

private:
    xcb_connection_t* m_connection;
};

void BM_ListTopLevelWindows(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    auto system = platform::X11WindowSystem::connect();
    if (!system->hasWindowManager()) {
        state.SkipWithError("no window manager on the display");
        return;
    }
    // Counted before the new windows exist, so windows already open on the display do not end the
    // wait early.
    const qsizetype before = system->topLevelWindows().size();
    ClientWindows windows(count);
    // The window manager takes a moment to manage new windows.
    for (int i = 0; i < 1000 && system->topLevelWindows().size() < before + count; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The wait ends either on success or after 1000 sleeps of 10 ms, about 10 seconds, so the
    // count is checked again to tell the two apart.
    if (system->topLevelWindows().size() < before + count) {
        state.SkipWithError("the window manager did not manage all windows");
        return;
    }
    for (auto _ : state) {
        QList<platform::WindowRecord> records = system->topLevelWindows();
        benchmark::DoNotOptimize(records);
    }
    state.counters["windows"] = static_cast<double>(before + count);
}

// Real time is used because time spent waiting for another process, such as the X server, does not
// show in this process's CPU time.
BENCHMARK(BM_ListTopLevelWindows)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
