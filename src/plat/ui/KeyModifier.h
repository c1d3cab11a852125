#pragma once
// Modifier and lock flags of a key event, as the native key event reports them.
#include <cstdint>

namespace plat::ui {

using KeyModifier = int32_t;

// Registered as "plat.ui._KeyModifier.KeyModifier_Impl_".
struct KeyModifier_Impl_ {
    static constexpr int32_t NONE = 0x0000;
    static constexpr int32_t LEFT_SHIFT = 0x0001;
    static constexpr int32_t RIGHT_SHIFT = 0x0002;
    static constexpr int32_t LEFT_CTRL = 0x0040;
    static constexpr int32_t RIGHT_CTRL = 0x0080;
    static constexpr int32_t LEFT_ALT = 0x0100;
    static constexpr int32_t RIGHT_ALT = 0x0200;
    static constexpr int32_t LEFT_META = 0x0400;
    static constexpr int32_t RIGHT_META = 0x0800;
    static constexpr int32_t NUM_LOCK = 0x1000;
    static constexpr int32_t CAPS_LOCK = 0x2000;
    static constexpr int32_t MODE = 0x4000;
    static constexpr int32_t CTRL = 0x00C0;
    static constexpr int32_t SHIFT = 0x0003;
    static constexpr int32_t ALT = 0x0300;
    static constexpr int32_t META = 0x0C00;

    static bool get_altKey(int32_t m) { return (m & ALT) != 0; }
    static bool get_capsLock(int32_t m) { return (m & CAPS_LOCK) != 0; }
    static bool get_ctrlKey(int32_t m) { return (m & CTRL) != 0; }
    static bool get_metaKey(int32_t m) { return (m & META) != 0; }
    static bool get_numLock(int32_t m) { return (m & NUM_LOCK) != 0; }
    static bool get_shiftKey(int32_t m) { return (m & SHIFT) != 0; }
    // A modifier set is a value: setting one of its flags changes nothing and gives the flag back.
    static bool setFlag(int32_t, bool value) noexcept { return value; }

    static void registerClass();
};

}  // namespace plat::ui
