// The keyboard's lock keys from the X server: Caps Lock is the Lock modifier; Num Lock is
// whichever modifier the server's mapping binds the Num_Lock key to.
#include "platform/system_facts.h"
#include "platform/x11_reply.h"

#include <QGuiApplication>
#include <xcb/xcb.h>

namespace platform {

namespace {

constexpr xcb_keysym_t numLockKeysym = 0xff7f; // XK_Num_Lock

// The modifier mask of the Num_Lock key, or 0 when no modifier holds it.
uint16_t numLockMask(xcb_connection_t* connection)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const uint8_t first = setup->min_keycode;
    const uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
    auto mappingCookie = xcb_get_modifier_mapping(connection);
    auto keyboardCookie = xcb_get_keyboard_mapping(connection, first, count);
    Reply<xcb_get_modifier_mapping_reply_t> mapping(xcb_get_modifier_mapping_reply(connection, mappingCookie, nullptr));
    Reply<xcb_get_keyboard_mapping_reply_t> keyboard(
        xcb_get_keyboard_mapping_reply(connection, keyboardCookie, nullptr));
    if (!mapping || !keyboard || keyboard->keysyms_per_keycode == 0)
        return 0;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(keyboard.value);
    const int keysymCount = xcb_get_keyboard_mapping_keysyms_length(keyboard.value);
    const auto isNumLock = [&](xcb_keycode_t code) {
        if (code < first)
            return false;
        const int start = (code - first) * keyboard->keysyms_per_keycode;
        for (int i = 0; i < keyboard->keysyms_per_keycode && start + i < keysymCount; ++i)
            if (keysyms[start + i] == numLockKeysym)
                return true;
        return false;
    };
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping.value);
    const int perModifier = mapping->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier)
        for (int i = 0; i < perModifier; ++i)
            if (isNumLock(codes[modifier * perModifier + i]))
                return uint16_t(1u << modifier);
    return 0;
}

} // namespace

std::optional<LockKeys> readLockKeys()
{
    auto* application = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = application ? application->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    const uint16_t numLock = numLockMask(connection);
    // The pointer query answers the modifier state of the core keyboard, locks included.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    Reply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr));
    if (!pointer)
        return std::nullopt;
    LockKeys keys;
    keys.capsLock = (pointer->mask & XCB_MOD_MASK_LOCK) != 0;
    keys.numLock = numLock != 0 && (pointer->mask & numLock) != 0;
    return keys;
}

} // namespace platform
