// Display modes through RandR on Xvfb, which offers only its start size: the tests add the modes
// they switch to. Also the restore when the shell dies from a signal, and listing windows on a
// display without a window manager.
#include "x11_test_support.h"

#include "platform/x11_display_modes.h"

#include <QProcessEnvironment>

using namespace platform;
using namespace platform::testing;

namespace {

// The screen size as another client sees it.
QSize screenSize()
{
    return X11WindowSystem::connect()->screenSize();
}

TEST(X11DisplayModes, SetsAModeAndRestoresTheOriginal)
{
    auto modes = X11DisplayModes::connect();
    const QSize original = modes->currentSize();
    ASSERT_TRUE(modes->addMode({1024, 768}));
    ASSERT_TRUE(modes->addMode({800, 600}));
    ASSERT_TRUE(modes->addMode({800, 600})) << "adding again reuses the mode";
    QList<QSize> sizes;
    for (const DisplayMode& mode : modes->modes())
        sizes.append(mode.size);
    EXPECT_EQ(sizes.count(QSize(800, 600)), 1);
    EXPECT_TRUE(sizes.contains(QSize(1024, 768)));
    EXPECT_TRUE(sizes.contains(original));

    modes->setMode({1024, 768}, 16);
    EXPECT_EQ(screenSize(), QSize(1024, 768));
    modes->setMode({800, 600}, 32); // the depth cannot change on X and is ignored
    EXPECT_EQ(screenSize(), QSize(800, 600));
    EXPECT_TRUE(modes->changed());

    modes->restoreOriginal();
    EXPECT_EQ(screenSize(), original) << "back to the mode before the first change";
    EXPECT_FALSE(modes->changed());
    modes->restoreOriginal(); // nothing to do
    EXPECT_EQ(screenSize(), original);

    modes->setMode({800, 600});
    modes.reset();
    EXPECT_EQ(screenSize(), original) << "the destructor restores";
}

TEST(X11DisplayModes, RefusesAModeTheDisplayDoesNotOffer)
{
    auto modes = X11DisplayModes::connect();
    const QSize original = modes->currentSize();
    try {
        modes->setMode({1111, 777});
        FAIL() << "set a mode that does not exist";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "X11DisplayModes::setMode(): the display has no mode of 1111x777");
    }
    EXPECT_FALSE(modes->changed());
    EXPECT_EQ(screenSize(), original);
}

TEST(X11DisplayModes, ModeAndPanelsComeBackWhenTheShellDiesFromASignal)
{
    const QSize original = screenSize();
    for (const char* how : {"term", "segv"}) {
        SCOPED_TRACE(how);
        Clients clients;
        auto windows = X11WindowSystem::connect();
        const WindowId dock = clients.start({"--caption", "Bar", "--type", "dock", "--geometry", "1280x24+0+0",
                                             "--state", "_NET_WM_STATE_ABOVE"}).at(0);
        ASSERT_TRUE(waitUntilShown(*windows, dock));

        QProcess helper;
        helper.start(QStringLiteral(HV_GUARD_HELPER), {QString::fromLatin1(how)});
        ASSERT_TRUE(helper.waitForReadyRead(5000));
        EXPECT_EQ(helper.readLine().trimmed(), "ready");
        EXPECT_EQ(screenSize(), QSize(800, 600));
        EXPECT_TRUE(waitUntil([&] { return !findRecord(*windows, dock); }));

        if (QLatin1String(how) == QLatin1String("term"))
            helper.terminate();
        else
            helper.write("crash\n");
        ASSERT_TRUE(helper.waitForFinished(5000));
        EXPECT_EQ(helper.exitStatus(), QProcess::CrashExit);
        EXPECT_TRUE(waitUntil([&] { return screenSize() == original; }));
        std::optional<WindowRecord> back = waitForWindow(*windows, dock);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->type, WindowType::Dock);
    }
}

// A display of our own without a window manager: the windows are the root's mapped children.
TEST(X11WindowSystemWithoutWindowManager, ListsMappedChildrenAndClosesThroughTheProtocol)
{
    QProcess server;
    server.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp"});
    ASSERT_TRUE(server.waitForReadyRead(10000));
    const QByteArray display = ":" + server.readLine().trimmed();
    {
        auto system = X11WindowSystem::connect(display);
        EXPECT_FALSE(system->hasWindowManager());

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        QProcess client;
        client.setProcessEnvironment(environment);
        client.start(QStringLiteral(HV_TEST_CLIENT), {"--caption", "Lonely", "--count", "2"});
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
