// Live window pictures over X11: a window of our own with a background colour is copied, its
// change is reported and copied anew, it scales in proportion, an unmapped window has no picture,
// a gone window is refused, and a server without Composite watches nothing (private Xvfb).
#include "x11_test_support.h"

#include <QProcess>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

using namespace platform;
using platform::testing::waitUntil;

namespace {

// A plain window of our own connection, its background one colour (24-bit TrueColor pixels).
struct ColouredWindow {
    // The window belongs to this connection, separate from the window system's under test, so its
    // changes reach that system only through the server.
    xcb_connection_t* c = nullptr;
    xcb_window_t window = 0;

    // unmanaged: out of the window manager's hands, which could fit a large window to the screen.
    ColouredWindow(const QByteArray& display, uint32_t pixel, QSize size = { 200, 150 }, bool unmanaged = false)
    {
        // An empty display name becomes a null pointer, which makes xcb use the DISPLAY
        // environment variable.
        c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        window = xcb_generate_id(c);
        // X reads the values in ascending order of their mask bits, so the background pixel must
        // stand before override-redirect.
        const uint32_t values[] = { pixel, unmanaged ? 1u : 0u };
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 10, 10, uint16_t(size.width()),
                          uint16_t(size.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        const char title[] = "Picture test";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof title - 1,
                            title);
        xcb_map_window(c, window);
        xcb_flush(c);
    }
    // Closing the connection makes the server destroy the window, so leaving the scope is how a
    // test gets rid of it.
    ~ColouredWindow() { xcb_disconnect(c); }

    bool viewable() const
    {
        // The reply is a round trip: requests sent earlier on this connection have been carried
        // out when it arrives. It is null when the window no longer exists, which counts as not
        // viewable.
        xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window),
                                                                               nullptr);
        const bool result = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        return result;
    }
    void repaint(uint32_t pixel)
    {
        xcb_change_window_attributes(c, window, XCB_CW_BACK_PIXEL, &pixel);
        // A new background pixel alone leaves the screen as it is; clearing paints it. Width and
        // height 0 reach to the window's far edges, and the first 0 asks for no expose events.
        xcb_clear_area(c, 0, window, 0, 0, 0, 0);
        xcb_flush(c);
    }
};

// A null picture has no pixel to read, so the polling callers check isNull() first.
QColor middle(const QImage& picture)
{
    return picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

TEST(X11WindowPictures, CopiesAWindowAndFollowsItsChanges)
{
    auto system = X11WindowSystem::connect();
    ColouredWindow own({}, 0xff0000);
    ASSERT_TRUE(waitUntil([&] { return own.viewable(); }));
    QList<WindowId> told;
    system->setWindowPictureChanged([&](WindowId w) { told << w; });
    ASSERT_TRUE(system->watchWindowPicture(own.window));
    QImage picture;
    // Viewable does not yet mean painted and copied, so the take is repeated until the colour is
    // right. The last picture stays in the outer variable for the checks below.
    ASSERT_TRUE(waitUntil([&] {
        picture = system->takeWindowPicture(own.window, { 256, 256 });
        return !picture.isNull() && middle(picture) == QColor(Qt::red);
    }));
    EXPECT_EQ(picture.size(), QSize(200, 150)) << "smaller than the bound: not scaled";
    EXPECT_TRUE(system->picturesThroughSharedMemory()) << "a local Xvfb shares memory";

    // Reports left from the window's first painting would satisfy the next wait at once, so they
    // are dropped.
    told.clear();
    own.repaint(0x0000ff);
    ASSERT_TRUE(waitUntil([&] { return told.contains(own.window); }));
    // 200x150 into 100x100: the width sets the factor 0.5, which gives 100x75. This take also lets
    // the next change be reported again.
    picture = system->takeWindowPicture(own.window, { 100, 100 });
    EXPECT_EQ(middle(picture), QColor(Qt::blue));
    EXPECT_EQ(picture.size(), QSize(100, 75)) << "scaled down in proportion";

    // Reported once per change until taken: repaints between two takes make one report.
    told.clear();
    own.repaint(0x00ff00);
    own.repaint(0xffff00);
    ASSERT_TRUE(waitUntil([&] { return !told.isEmpty(); }));
    // The condition never holds, so this just handles events for 200 ms, time for a wrong second
    // report to arrive.
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(told, QList<WindowId> { own.window });
    // The picture shows the window as it is when taken, so the one report still leads to the
    // second colour.
    EXPECT_EQ(middle(system->takeWindowPicture(own.window, { 256, 256 })), QColor(Qt::yellow));

    told.clear();
    xcb_unmap_window(own.c, own.window);
    xcb_flush(own.c);
    ASSERT_TRUE(waitUntil([&] { return told.contains(own.window); })) << "an unmapped window's look changes";
    ASSERT_TRUE(waitUntil([&] { return !own.viewable(); }));
    EXPECT_TRUE(system->takeWindowPicture(own.window, { 256, 256 }).isNull());

    // The watch outlives the unmapping: watchWindowPicture() is not called again before the
    // picture returns.
    xcb_map_window(own.c, own.window);
    xcb_flush(own.c);
    ASSERT_TRUE(waitUntil([&] {
        picture = system->takeWindowPicture(own.window, { 256, 256 });
        return !picture.isNull() && middle(picture) == QColor(Qt::yellow);
    })) << "named again once mapped";
    system->unwatchWindowPicture(own.window);
    // The window is still mapped here, so only the ended watch accounts for the null picture.
    EXPECT_TRUE(system->takeWindowPicture(own.window, { 256, 256 }).isNull());
}

TEST(X11WindowPictures, AResizedWindowIsCopiedAtItsNewSize)
{
    auto system = X11WindowSystem::connect();
    ColouredWindow own({}, 0x00ff00, { 120, 80 });
    ASSERT_TRUE(waitUntil([&] { return own.viewable(); }));
    ASSERT_TRUE(system->watchWindowPicture(own.window));
    // A picture at the old size comes first, so the resize meets a watch that has already copied
    // the window.
    ASSERT_TRUE(waitUntil([&] { return !system->takeWindowPicture(own.window, { 256, 256 }).isNull(); }));
    const uint32_t size[] = { 160, 40 };
    xcb_configure_window(own.c, own.window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_flush(own.c);
    QImage picture;
    EXPECT_TRUE(waitUntil([&] {
        picture = system->takeWindowPicture(own.window, { 256, 256 });
        return picture.size() == QSize(160, 40);
    })) << picture.width()
        << "x" << picture.height();
}

TEST(X11WindowPictures, AHugeWindowIsCopiedScaledInBandsAndItsMemoryGoesWithIt)
{
    auto system = X11WindowSystem::connect();
    // 4000x3000 (48 MB of pixels): red, its lower half covered by a blue child.
    ColouredWindow own({}, 0xff0000, { 4000, 3000 }, true);
    const xcb_window_t lower = xcb_generate_id(own.c);
    const uint32_t blue[] = { 0x0000ff };
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(own.c)).data;
    // The child starts at y 1500, half of 3000, and spans the full width.
    xcb_create_window(own.c, XCB_COPY_FROM_PARENT, lower, own.window, 0, 1500, 4000, 1500, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, blue);
    xcb_map_window(own.c, lower);
    xcb_flush(own.c);
    ASSERT_TRUE(waitUntil([&] { return own.viewable(); }));
    ASSERT_TRUE(system->watchWindowPicture(own.window));
    QImage picture;
    ASSERT_TRUE(waitUntil([&] {
        picture = system->takeWindowPicture(own.window, { 256, 256 });
        // Row 185 of 192 lies at about y 2890 in the window, well inside the child. Waiting for
        // blue covers the moment when only the red parent is painted.
        return !picture.isNull() && picture.pixelColor(128, 185) == QColor(Qt::blue);
    }));
    // The width sets the factor: 256 / 4000 = 0.064, and 3000 * 0.064 = 192.
    EXPECT_EQ(picture.size(), QSize(256, 192));
    EXPECT_EQ(picture.pixelColor(128, 5), QColor(Qt::red));
    // The colours meet at row 96. Rows 90 and 100 lie close on either side, near the left and
    // right edges, so a band put in the wrong place would show.
    EXPECT_EQ(picture.pixelColor(5, 90), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(250, 100), QColor(Qt::blue));
    // A band's memory, not the window's; none once no window is watched.
    EXPECT_GT(system->pictureMemoryBytes(), 0u);
    // 8 << 20 is 8388608 bytes, far below the 48 MB the whole window would take.
    EXPECT_LE(system->pictureMemoryBytes(), size_t(8) << 20);
    system->unwatchWindowPicture(own.window);
    EXPECT_EQ(system->pictureMemoryBytes(), 0u);
}

TEST(X11WindowPictures, AGoneWindowIsRefusedQuietly)
{
    auto system = X11WindowSystem::connect();
    WindowId gone = 0;
    {
        ColouredWindow own({}, 0xff0000);
        gone = own.window;
    }
    // Gives the server time to notice the closed connection and destroy the window.
    waitUntil([] { return false; }, 100);
    EXPECT_FALSE(system->watchWindowPicture(gone));
    EXPECT_TRUE(system->takeWindowPicture(gone, { 256, 256 }).isNull());
    EXPECT_FALSE(system->watchWindowPicture(0));
}

// A private Xvfb with one extension left out.
struct ServerWithout {
    QProcess server;
    QByteArray display;
    explicit ServerWithout(const char* extension)
    {
        // With -displayfd 1 Xvfb picks a free display number and writes it to standard output once
        // it is ready, so servers do not collide on a fixed number.
        server.start(QStringLiteral("Xvfb"),
                     { "-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp", "-extension", extension });
        // A line "99" becomes ":99". If nothing arrives in 10 s the name stays empty, and tests
        // must stop there: ColouredWindow would take an empty name for the default display.
        if (server.waitForReadyRead(10000))
            display = ":" + server.readLine().trimmed();
    }
    ~ServerWithout()
    {
        server.terminate();
        server.waitForFinished(5000);
    }
};

TEST(X11WindowPictures, AServerWithoutCompositeWatchesNothing)
{
    // Declared first and so destroyed last: both connections close before their server is ended.
    ServerWithout x("Composite");
    ASSERT_FALSE(x.display.isEmpty());
    auto system = X11WindowSystem::connect(x.display);
    ColouredWindow own(x.display, 0xff0000);
    // The window is on screen before the watch is tried, so the refusal cannot come from an
    // unmapped window.
    ASSERT_TRUE(waitUntil([&] { return own.viewable(); }));
    EXPECT_FALSE(system->watchWindowPicture(own.window));
    EXPECT_TRUE(system->takeWindowPicture(own.window, { 256, 256 }).isNull());
}

TEST(X11WindowPictures, WithoutSharedMemoryThePictureComesThroughGetImage)
{
    ServerWithout x("MIT-SHM");
    ASSERT_FALSE(x.display.isEmpty());
    auto system = X11WindowSystem::connect(x.display);
    ColouredWindow own(x.display, 0x00ff00);
    ASSERT_TRUE(waitUntil([&] { return own.viewable(); }));
    ASSERT_TRUE(system->watchWindowPicture(own.window));
    QImage picture;
    EXPECT_TRUE(waitUntil([&] {
        picture = system->takeWindowPicture(own.window, { 100, 100 });
        return !picture.isNull() && middle(picture) == QColor(Qt::green);
    }));
    EXPECT_EQ(picture.size(), QSize(100, 75));
    // Asked after a successful take, so the answer describes the way that picture came.
    EXPECT_FALSE(system->picturesThroughSharedMemory());
}

} // namespace
