// Caps Lock and Num Lock read from the X server, pressed on it by xdotool.
#include "platform/system_facts.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Presses a key on the server and waits until the locks read differently (at most 2 s).
LockKeys press(const char* key, const LockKeys& before)
{
    EXPECT_EQ(QProcess::execute("xdotool", { "key", key }), 0) << key;
    std::optional<LockKeys> now;
    (void)QTest::qWaitFor( // locks that never change are the caller's to check
        [&] {
            now = readLockKeys();
            return !now || now->capsLock != before.capsLock || now->numLock != before.numLock;
        },
        2000);
    return now.value_or(before);
}

} // namespace

TEST(X11LockKeys, FollowTheLockKeysPressedOnTheServer)
{
    const std::optional<LockKeys> start = readLockKeys();
    ASSERT_TRUE(start);
    for (const char* key : { "Caps_Lock", "Num_Lock" }) {
        const bool caps = std::string(key) == "Caps_Lock";
        const LockKeys before = *readLockKeys();
        const LockKeys pressed = press(key, before);
        EXPECT_EQ(pressed.capsLock, caps ? !before.capsLock : before.capsLock) << key;
        EXPECT_EQ(pressed.numLock, caps ? before.numLock : !before.numLock) << key;
        const LockKeys again = press(key, pressed);
        EXPECT_EQ(again.capsLock, before.capsLock) << key;
        EXPECT_EQ(again.numLock, before.numLock) << key;
    }
}
