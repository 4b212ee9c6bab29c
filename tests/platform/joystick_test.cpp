/*
 * Feeds js_event records through a pipe to a platform::Joystick, so that held buttons, ignored
 * axes and unplugging can be checked without a device.
 */
#include "platform/joystick.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/joystick.h>
#include <unistd.h>

namespace {
void sendButton(int fd, quint8 number, qint16 value, quint8 extra = 0)
{
    js_event event {};
    event.type = JS_EVENT_BUTTON | extra;
    event.number = number;
    event.value = value;
    ASSERT_EQ(::write(fd, &event, sizeof event), ssize_t(sizeof event));
}
} // namespace

TEST(Joystick, ButtonsFollowTheEventsAndAnUnpluggedJoystickReadsAllUp)
{
    int pipeFds[2];
    // Nonblocking, so reading the drained pipe returns at once while its write end is still open.
    ASSERT_EQ(::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC), 0);
    auto joystick = platform::Joystick::fromDescriptor(pipeFds[0]);
    EXPECT_TRUE(joystick->present());

    sendButton(pipeFds[1], 0, 1, JS_EVENT_INIT); // initial state: held
    sendButton(pipeFds[1], 1, 1);
    js_event axis {};
    axis.type = JS_EVENT_AXIS;
    axis.number = 1;
    axis.value = 500;
    ASSERT_EQ(::write(pipeFds[1], &axis, sizeof axis), ssize_t(sizeof axis));
    joystick->readPending();
    EXPECT_TRUE(joystick->button(0));
    EXPECT_TRUE(joystick->button(1));
    EXPECT_FALSE(joystick->button(2));

    sendButton(pipeFds[1], 0, 0);
    joystick->readPending();
    EXPECT_FALSE(joystick->button(0));
    EXPECT_TRUE(joystick->button(1));

    ::close(pipeFds[1]);
    // With the only write end closed, the read meets end of file, which plays the part of
    // unplugging. Button 1 was still held, so its reading up shows that the state was cleared.
    joystick->readPending();
    EXPECT_FALSE(joystick->present());
    EXPECT_FALSE(joystick->button(1));

    platform::Joystick none(QStringLiteral("/nonexistent/js0"));
    EXPECT_FALSE(none.present());
    EXPECT_FALSE(none.button(0));
}
