// Display modes through RandR on Xvfb, which offers only its start size: the tests add the modes
// they switch to. Also what the restore guardian and the server's save-set give back when the
// shell dies, and listing windows on a display without a window manager.
#include "x11_test_support.h"

#include "platform/processes.h"
#include "platform/x11_display_modes.h"

#include <QProcessEnvironment>

#include <csignal>

using namespace platform;
using namespace platform::testing;

namespace {

// The screen size as another client sees it.
QSize screenSize()
{
    return X11WindowSystem::connect()->screenSize();
}

// The window manager's number of workspaces (_NET_NUMBER_OF_DESKTOPS), 0 when unset.
uint32_t workspaceCount()
{
    auto windows = X11WindowSystem::connect();
    xcb_connection_t* c = windows->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atomNamed(c, "_NET_NUMBER_OF_DESKTOPS"), XCB_ATOM_CARDINAL, 0, 1), nullptr);
    uint32_t count = 0;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        count = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return count;
}

TEST(X11DisplayModes, SetsAModeAndRestoresTheOriginal)
{
    auto modes = X11DisplayModes::connect();
    const QSize original = modes->currentSize();
    ASSERT_TRUE(modes->addMode({ 1024, 768 }));
    ASSERT_TRUE(modes->addMode({ 800, 600 }));
    ASSERT_TRUE(modes->addMode({ 800, 600 })) << "adding again reuses the mode";
    QList<QSize> sizes;
    for (const DisplayMode& mode : modes->modes())
        sizes.append(mode.size);
    EXPECT_EQ(sizes.count(QSize(800, 600)), 1);
    EXPECT_TRUE(sizes.contains(QSize(1024, 768)));
    EXPECT_TRUE(sizes.contains(original));

    modes->setMode({ 1024, 768 }, 16);
    EXPECT_EQ(screenSize(), QSize(1024, 768));
    modes->setMode({ 800, 600 }, 32); // the depth cannot change on X and is ignored
    EXPECT_EQ(screenSize(), QSize(800, 600));
    EXPECT_TRUE(modes->changed());

    modes->restoreOriginal();
    EXPECT_EQ(screenSize(), original) << "back to the mode before the first change";
    EXPECT_FALSE(modes->changed());
    modes->restoreOriginal(); // nothing to do
    EXPECT_EQ(screenSize(), original);

    modes->setMode({ 800, 600 });
    modes.reset();
    EXPECT_EQ(screenSize(), original) << "the destructor restores";
}

TEST(X11DisplayModes, RefusesAModeTheDisplayDoesNotOffer)
{
    auto modes = X11DisplayModes::connect();
    const QSize original = modes->currentSize();
    try {
        modes->setMode({ 1111, 777 });
        FAIL() << "set a mode that does not exist";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "X11DisplayModes::setMode(): the display has no mode of 1111x777");
    }
    EXPECT_FALSE(modes->changed());
    EXPECT_EQ(screenSize(), original);
}

// Puts the screen back to its size at construction when a failed restore left it changed, so
// the tests after a failure start from the same display.
struct ScreenSizeKept {
    const QSize size = screenSize();
    ~ScreenSizeKept()
    {
        if (screenSize() != size) {
            QProcess xrandr;
            xrandr.start(QStringLiteral("xrandr"),
                         { "-s", QStringLiteral("%1x%2").arg(size.width()).arg(size.height()) });
            xrandr.waitForFinished(5000);
        }
    }
};

// Puts the window manager's number of workspaces back when a failed restore left it changed.
struct WorkspacesKept {
    const uint32_t count = workspaceCount();
    ~WorkspacesKept()
    {
        if (count > 0 && workspaceCount() != count) {
            QProcess xdotool;
            xdotool.start(QStringLiteral("xdotool"), { "set_num_desktops", QString::number(count) });
            xdotool.waitForFinished(5000);
        }
    }
};

// Starts hv_guard_helper ("hold" or "undo"), which changes the display beside its restore
// guardian; returns the guardian's pid once the helper says it is ready, 0 when it never does.
qint64 startHelper(QProcess& helper, const char* how)
{
    helper.start(QStringLiteral(HV_GUARD_HELPER), { QString::fromLatin1(how) });
    if (!helper.waitForReadyRead(5000))
        return 0;
    const QList<QByteArray> words = helper.readLine().trimmed().split(' ');
    return words.size() == 2 && words[0] == "ready" ? words[1].toLongLong() : 0;
}

// However the shell dies, nothing of it runs: the server maps the panel from the save-set of the
// connection that hid it, the guardian restores the mode, asks for the panel's state and for the
// workspaces again, then ends.
TEST(X11DisplayModes, ModeAndPanelsComeBackWhenTheShellDies)
{
    const QSize original = screenSize();
    const uint32_t workspaces = workspaceCount();
    ASSERT_GT(workspaces, 1u) << "openbox's default configuration has several workspaces";
    const struct {
        const char* name;
        int signal;
    } deaths[] = { { "SIGTERM", SIGTERM }, { "SIGSEGV", SIGSEGV }, { "SIGABRT", SIGABRT }, { "SIGKILL", SIGKILL } };
    for (const auto& death : deaths) {
        SCOPED_TRACE(death.name);
        const ScreenSizeKept kept;
        const WorkspacesKept workspacesKept;
        Clients clients;
        auto windows = X11WindowSystem::connect();
        const WindowId dock = clients
                                  .start({ "--caption", "Bar", "--type", "dock", "--geometry", "1280x24+0+0", "--state",
                                           "_NET_WM_STATE_ABOVE" })
                                  .at(0);
        ASSERT_TRUE(waitUntilShown(*windows, dock));
        const xcb_atom_t above = atomNamed(windows->connection(), "_NET_WM_STATE_ABOVE");
        ASSERT_TRUE(waitUntil([&] { return stateAtomsOf(windows->connection(), dock).contains(above); }));

        QProcess helper;
        const qint64 guardian = startHelper(helper, "hold");
        ASSERT_NE(guardian, 0);
        EXPECT_EQ(screenSize(), QSize(800, 600));
        EXPECT_TRUE(waitUntil([&] { return !findRecord(*windows, dock); }));
        EXPECT_TRUE(waitUntil([&] { return workspaceCount() == 1; }));

        ::kill(pid_t(helper.processId()), death.signal);
        ASSERT_TRUE(helper.waitForFinished(5000));
        EXPECT_EQ(helper.exitStatus(), QProcess::CrashExit);
        EXPECT_TRUE(waitUntil([&] { return screenSize() == original; })) << "the mode stays changed";
        std::optional<WindowRecord> back = waitForWindow(*windows, dock);
        ASSERT_TRUE(back) << "the panel stays hidden";
        EXPECT_EQ(back->type, WindowType::Dock);
        EXPECT_TRUE(waitUntil([&] { return stateAtomsOf(windows->connection(), dock).contains(above); }))
            << "the panel lost its state";
        EXPECT_TRUE(waitUntil([&] { return workspaceCount() == workspaces; }))
            << "the workspaces stay at " << workspaceCount();
        EXPECT_TRUE(waitUntil([&] { return !processRunning(guardian); })) << "the guardian outlives the shell";
    }
}

// A shell that put the display back itself leaves the guardian and the server nothing to do: a
// mode, a hidden panel and one workspace that someone else set up since stay as they are when it
// dies.
TEST(X11DisplayModes, NothingComesBackThatTheShellAlreadyRestored)
{
    const QSize original = screenSize();
    const uint32_t workspaces = workspaceCount();
    const ScreenSizeKept kept;
    const WorkspacesKept workspacesKept;
    Clients clients;
    auto windows = X11WindowSystem::connect();
    const WindowId dock = clients.start({ "--caption", "Bar", "--type", "dock", "--geometry", "1280x24+0+0" }).at(0);
    ASSERT_TRUE(waitUntilShown(*windows, dock));

    QProcess helper;
    const qint64 guardian = startHelper(helper, "undo");
    ASSERT_NE(guardian, 0);
    EXPECT_EQ(screenSize(), original);
    ASSERT_TRUE(waitUntilShown(*windows, dock));
    EXPECT_TRUE(waitUntil([&] { return workspaceCount() == workspaces; }));

    auto ours = X11DisplayModes::connect();
    ASSERT_TRUE(ours->addMode({ 1024, 768 }));
    ours->setMode({ 1024, 768 });
    windows->hidePanels();
    windows->keepOneWorkspace();
    EXPECT_TRUE(waitUntil([&] { return !findRecord(*windows, dock); }));
    EXPECT_TRUE(waitUntil([&] { return workspaceCount() == 1; }));

    ::kill(pid_t(helper.processId()), SIGKILL);
    ASSERT_TRUE(helper.waitForFinished(5000));
    ASSERT_TRUE(waitUntil([&] { return !processRunning(guardian); }));
    EXPECT_EQ(screenSize(), QSize(1024, 768)) << "the guardian restored a mode already restored";
    EXPECT_FALSE(waitUntil([&] { return findRecord(*windows, dock).has_value(); }, 500))
        << "the server mapped a panel the helper had shown again";
    EXPECT_EQ(workspaceCount(), 1u) << "the guardian asked for workspaces already given back";
    windows->showPanels();
    windows->restoreWorkspaces();
    ours->restoreOriginal();
    EXPECT_EQ(screenSize(), original);
    EXPECT_TRUE(waitUntil([&] { return workspaceCount() == workspaces; }));
}

// A display of our own without a window manager: the windows are the root's mapped children.
TEST(X11WindowSystemWithoutWindowManager, ListsMappedChildrenAndClosesThroughTheProtocol)
{
    QProcess server;
    server.start(QStringLiteral("Xvfb"), { "-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp" });
    ASSERT_TRUE(server.waitForReadyRead(10000));
    const QByteArray display = ":" + server.readLine().trimmed();
    {
        auto system = X11WindowSystem::connect(display);
        EXPECT_FALSE(system->hasWindowManager());

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        QProcess client;
        client.setProcessEnvironment(environment);
        client.start(QStringLiteral(HV_TEST_CLIENT), { "--caption", "Lonely", "--count", "2" });
        ASSERT_TRUE(client.waitForReadyRead(5000));
        ASSERT_TRUE(waitUntil([&] { return system->topLevelWindows().size() == 2; }));
        const QList<WindowRecord> records = system->topLevelWindows();
        EXPECT_EQ(records[0].caption, QStringLiteral("Lonely 2")) << "topmost first";
        EXPECT_EQ(records[1].caption, QStringLiteral("Lonely 1"));
        EXPECT_EQ(records[0].processId, client.processId());
        EXPECT_EQ(system->screenSize(), QSize(640, 480));

        system->close(records[0].handle); // WM_DELETE_WINDOW straight to the client
        EXPECT_TRUE(client.waitForFinished(5000));
        EXPECT_TRUE(waitUntil([&] { return system->topLevelWindows().isEmpty(); }));
    }
    server.terminate();
    server.waitForFinished(5000);
}

} // namespace
