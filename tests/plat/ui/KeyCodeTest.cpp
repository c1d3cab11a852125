/*
 * Checks the numeric key and scan codes, the conversions between them, the modifier tests and the
 * names of device codes. Constants and plain operators are used directly, while conversions first
 * create the native application. The last test reaches the same classes by their registered names
 * and needs registerClasses first.
 */
#include "plat/ui/KeyCode.h"

#include <gtest/gtest.h>

#include "plat/Classes.h"
#include "plat/_internal/backend/native/SdlLoop.h"
#include "plat/ui/DeviceCodes.h"
#include "plat/ui/KeyModifier.h"
#include "plat/ui/ScanCode.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"
#include "runtime/Type.h"

namespace plat::ui {
namespace {

TEST(KeyCodeTest, NamedValues) {
    struct Case {
        int32_t key;
        int32_t expected;
    };
    // Keys that type a character use its character code, such as 97 for A. The others are
    // 1073741824 (2^30) plus their scan code: CAPS_LOCK is 2^30 + 57 and END is 2^30 + 77.
    for (Case c : {Case{KeyCode_Impl_::A, 97}, Case{KeyCode_Impl_::Z, 122}, Case{KeyCode_Impl_::NUMBER_0, 48},
                   Case{KeyCode_Impl_::RETURN, 13}, Case{KeyCode_Impl_::DELETE, 127},
                   Case{KeyCode_Impl_::CAPS_LOCK, 1073741881}, Case{KeyCode_Impl_::END, 1073741901},
                   Case{KeyCode_Impl_::SLEEP, 1073741824 + 282}, Case{ScanCode_Impl_::DELETE, 76},
                   Case{ScanCode_Impl_::A, 4}, Case{ScanCode_Impl_::NUMBER_1, 30}, Case{ScanCode_Impl_::RETURN, 40}})
        EXPECT_EQ(c.key, c.expected);
    EXPECT_EQ(KeyCode_Impl_::plus(KeyCode_Impl_::A, 1), 98);
    // The comparison is numeric, so keys carrying the 2^30 bit sort after the character keys.
    EXPECT_TRUE(KeyCode_Impl_::gt(KeyCode_Impl_::END, KeyCode_Impl_::DELETE));
}

TEST(KeyCodeTest, ConversionsGoThroughTheNativeLibrary) {
    auto loop = plat::_internal::backend::native::plat_application_create();
    ASSERT_TRUE(loop);
    // Scan code 4 is the A key, and the answer is the lowercase character code 97.
    EXPECT_EQ(KeyCode_Impl_::fromScanCode(4), 97);
    EXPECT_EQ(KeyCode_Impl_::toScanCode(KeyCode_Impl_::DELETE), 76);
    EXPECT_EQ(ScanCode_Impl_::toKeyCode(ScanCode_Impl_::END), KeyCode_Impl_::END);
    // This undoes the 2^30 offset: 1073741881 - 1073741824 = 57.
    EXPECT_EQ(ScanCode_Impl_::fromKeyCode(KeyCode_Impl_::CAPS_LOCK), 57);
    EXPECT_EQ(KeyCode_Impl_::fromScanCode(100000), 0);  // outside the table
}

TEST(KeyCodeTest, ModifierViews) {
    // 0x0201 combines the bits 0x0200 and 0x0001, so exactly two of the four views checked here
    // answer true.
    EXPECT_TRUE(KeyModifier_Impl_::get_shiftKey(0x0201));
    EXPECT_TRUE(KeyModifier_Impl_::get_altKey(0x0201));
    EXPECT_FALSE(KeyModifier_Impl_::get_ctrlKey(0x0201));
    EXPECT_FALSE(KeyModifier_Impl_::get_metaKey(0x0201));
    // 0x3000 is 0x1000 plus 0x2000, the two lock states, and neither may be taken for alt.
    EXPECT_TRUE(KeyModifier_Impl_::get_numLock(0x3000));
    EXPECT_TRUE(KeyModifier_Impl_::get_capsLock(0x3000));
    EXPECT_FALSE(KeyModifier_Impl_::get_altKey(0x3000));
    // The views share one signature, so they can be looped over as function pointers. MODE has its
    // own bit and must not trigger any of them.
    for (auto view : {&KeyModifier_Impl_::get_altKey, &KeyModifier_Impl_::get_capsLock, &KeyModifier_Impl_::get_ctrlKey,
                      &KeyModifier_Impl_::get_metaKey, &KeyModifier_Impl_::get_numLock, &KeyModifier_Impl_::get_shiftKey})
        EXPECT_FALSE(view(KeyModifier_Impl_::MODE));
}

TEST(KeyCodeTest, DeviceCodeNames) {
    EXPECT_EQ(GamepadButton_Impl_::toString(14), "DPAD_RIGHT");
    // 14 is the last named button. Numbers on either side of the range give a text containing the
    // number instead of failing.
    EXPECT_EQ(GamepadButton_Impl_::toString(15), "UNKNOWN (15)");
    EXPECT_EQ(GamepadButton_Impl_::toString(-1), "UNKNOWN (-1)");
    EXPECT_EQ(GamepadAxis_Impl_::toString(6), "UNKNOWN (6)");
    EXPECT_EQ(GamepadAxis_Impl_::toString(5), "TRIGGER_RIGHT");
    // Position 0 has no direction set, which is what makes it the center.
    EXPECT_TRUE(JoystickHatPosition_Impl_::get_center(0));
    EXPECT_FALSE(JoystickHatPosition_Impl_::get_up(0));
}

TEST(KeyCodeTest, CompanionsAreReachableByName) {
    plat::registerClasses();
    auto key = rt::Type::resolveClass("plat.ui._KeyCode.KeyCode_Impl_");
    ASSERT_TRUE(key);
    // Static members are read by passing the class itself as the object. The const_cast is needed
    // because the resolved class pointer is const; the class is only read here.
    EXPECT_EQ(rt::Reflect::field(rt::Dynamic(const_cast<rt::ClassInfo*>(key)), "END").toInt(), 1073741901);
    auto scan = rt::Type::resolveClass("plat.ui._ScanCode.ScanCode_Impl_");
    ASSERT_TRUE(scan);
    EXPECT_EQ(rt::Reflect::field(rt::Dynamic(const_cast<rt::ClassInfo*>(scan)), "DELETE").toInt(), 76);
    // The static function is fetched as a value first and then called with boxed arguments, giving
    // 97 + 1.
    rt::Dynamic plus = rt::Reflect::field(rt::Dynamic(const_cast<rt::ClassInfo*>(key)), "plus");
    rt::Dynamic args[] = {97, 1};
    EXPECT_EQ(rt::Reflect::callMethod(plus, args).toInt(), 98);
    // These tests have no fixture, so the reset that matches registerClasses is made by hand.
    rt::Registry::reset();
}

}  // namespace
}  // namespace plat::ui
