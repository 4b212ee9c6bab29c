// The session's XSETTINGS read from the X server: a settings manager of the test's own (another
// client) owns _XSETTINGS_S<screen> and keeps the property on its window.
#include "platform/session_motion.h"

#include <QTest>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

using namespace platform;

namespace {

// Checks that a settings property published by one X client is read back byte for byte, decides
// the reduced-motion answer, and is no longer found once that client is gone. The test builds the
// property bytes, hands them to a manager with its own X connection, then reads through the
// platform functions. Destroying the manager closes that connection, which has to happen before
// absence can be tested.
xcb_atom_t atomOf(xcb_connection_t* c, const char* name)
{
    // The 0 means the atom is created if no client has interned it yet.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name),
                                                           nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// A settings manager holding the selection while it lives.
struct SettingsManager {
    xcb_connection_t* c = nullptr;
    xcb_window_t window = 0;

    SettingsManager(const QByteArray& property)
    {
        int screenNumber = 0;
        c = xcb_connect(nullptr, &screenNumber);
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screenNumber; ++i)
            xcb_screen_next(&screens);
        window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screens.data->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t settings = atomOf(c, "_XSETTINGS_SETTINGS");
        // Written before the selection is claimed, so a reader that finds the owner also finds its
        // property.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, settings, settings, 8, uint32_t(property.size()),
                            property.constData());
        const QByteArray selection = "_XSETTINGS_S" + QByteArray::number(screenNumber);
        xcb_set_selection_owner(c, window, atomOf(c, selection.constData()), XCB_CURRENT_TIME);
        // The reply arrives after the server has handled the earlier requests, so a read on
        // another connection cannot run ahead of them.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // a round trip
    }
    ~SettingsManager() { xcb_disconnect(c); }
};

// Net/EnableAnimations = value, least significant byte first.
QByteArray animationsProperty(qint32 value)
{
    // The explicit 12 is needed because a plain C string would end at the first zero byte.
    QByteArray p("\0\0\0\0"
                 "\1\0\0\0"
                 "\1\0\0\0",
                 12);
    // 0x14 is 20, the length of the name, and must change with it.
    p.append("\0\0\x14\0", 4).append("Net/EnableAnimations").append("\0\0\0\0", 4);
    // Value 1 appends 1, 0, 0, 0.
    for (int i = 0; i < 4; ++i)
        p.append(char((quint32(value) >> (8 * i)) & 0xff));
    return p;
}

} // namespace

TEST(X11XSettings, ReadsTheManagersPropertyAndNothingOnceItIsGone)
{
    ASSERT_FALSE(ReadXSettingsProperty()) << "the test's display already has a settings manager";
    for (qint32 value : { 0, 1 }) {
        auto manager = std::make_unique<SettingsManager>(animationsProperty(value));
        const std::optional<QByteArray> read = ReadXSettingsProperty();
        // Stops here on failure, since the next line dereferences the result.
        ASSERT_TRUE(read) << value;
        EXPECT_EQ(*read, animationsProperty(value));
        EXPECT_EQ(SessionAsksReducedMotion(read, QString()), value == 0);
        // Disconnecting does not wait for the server's cleanup, hence the polling for up to five
        // seconds.
        manager.reset();
        // The server drops the selection with its owner's window.
        EXPECT_TRUE(QTest::qWaitFor([] { return !ReadXSettingsProperty(); }, 5000)) << value;
    }
}
