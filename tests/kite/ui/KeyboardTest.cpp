/*
 * Checks how SDL key codes become display-level key codes, key locations and character codes.
 * Compile-time assertions first tie the platform's key names to SDL's constants, so the raw
 * numbers in the tables can be read as SDL codes. The first test then follows the two-stage path,
 * from platform key to display code and from display code to character, while the second feeds
 * display codes straight into the character lookup.
 */
#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include "kite/ui/Keyboard.h"
#include "plat/ui/KeyCode.h"

namespace kite::ui {
namespace {

using K = plat::ui::KeyCode_Impl_;

// The platform key codes that the conversions name are SDL2's own.
static_assert(K::A == SDLK_a && K::Z == SDLK_z && K::DELETE == SDLK_DELETE && K::GRAVE == SDLK_BACKQUOTE);
// SDL numbers F1 to F12 in one run and F13 onward in another, so the ends of both runs are pinned.
static_assert(K::F1 == SDLK_F1 && K::F12 == SDLK_F12 && K::F13 == SDLK_F13 && K::F15 == SDLK_F15);
// In SDL the keypad's 0 comes after its 9, so it is checked apart from the run from 1 to 9.
static_assert(K::NUMPAD_1 == SDLK_KP_1 && K::NUMPAD_9 == SDLK_KP_9 && K::NUMPAD_0 == SDLK_KP_0);
static_assert(K::CAPS_LOCK == SDLK_CAPSLOCK && K::PRINT_SCREEN == SDLK_PRINTSCREEN &&
              K::SCROLL_LOCK == SDLK_SCROLLLOCK && K::PAUSE == SDLK_PAUSE);
static_assert(K::INSERT == SDLK_INSERT && K::HOME == SDLK_HOME && K::PAGE_UP == SDLK_PAGEUP && K::END == SDLK_END &&
              K::PAGE_DOWN == SDLK_PAGEDOWN);
static_assert(K::RIGHT == SDLK_RIGHT && K::LEFT == SDLK_LEFT && K::DOWN == SDLK_DOWN && K::UP == SDLK_UP &&
              K::NUM_LOCK == SDLK_NUMLOCKCLEAR);
static_assert(K::NUMPAD_DIVIDE == SDLK_KP_DIVIDE && K::NUMPAD_MULTIPLY == SDLK_KP_MULTIPLY &&
              K::NUMPAD_MINUS == SDLK_KP_MINUS && K::NUMPAD_PLUS == SDLK_KP_PLUS && K::NUMPAD_ENTER == SDLK_KP_ENTER);
static_assert(K::RETURN2 == SDLK_RETURN2 && K::NUMPAD_PERIOD == SDLK_KP_PERIOD && K::NUMPAD_DECIMAL == SDLK_KP_DECIMAL &&
              K::APPLICATION == SDLK_APPLICATION && K::MODE == SDLK_MODE);
static_assert(K::LEFT_CTRL == SDLK_LCTRL && K::LEFT_SHIFT == SDLK_LSHIFT && K::LEFT_ALT == SDLK_LALT &&
              K::LEFT_META == SDLK_LGUI && K::RIGHT_CTRL == SDLK_RCTRL && K::RIGHT_SHIFT == SDLK_RSHIFT &&
              K::RIGHT_ALT == SDLK_RALT && K::RIGHT_META == SDLK_RGUI);

TEST(KeyboardTest, PlatformKeysToDisplayValues) {
    // platform key, display key, location, character, shifted character
    struct Case { int32_t key, code, location, ch, shifted; };
    // Codes from 0x40000000 up are SDL scancodes with bit 30 set. Key 0x40000062 becomes 96 at
    // location 3 and types 48. A symbol maps to the key that carries it: 36 gives 52, whose
    // shifted character is 36 again. The code 0x40000101 comes through unchanged and types
    // nothing.
    for (Case c : {Case{122, 90, 0, 122, 90}, Case{0x4000006A, 126, 0, 0, 0}, Case{0x40000062, 96, 3, 48, 48},
                   Case{0x400000E0, 17, 1, 0, 0}, Case{0x400000E7, 15, 2, 0, 0}, Case{36, 52, 0, 52, 36},
                   Case{39, 222, 0, 39, 34}, Case{43, 43, 0, 0, 0}, Case{60, 60, 0, 0, 0}, Case{9, 9, 0, 9, 0},
                   Case{32, 32, 0, 32, 0}, Case{27, 27, 0, 27, 0}, Case{33, 49, 0, 49, 33}, Case{49, 49, 0, 49, 33},
                   Case{0x4000009E, 13, 0, 13, 13}, Case{0x40000058, 13, 3, 13, 13}, Case{0x400000DC, 110, 3, 45, 45},
                   Case{0x40000055, 106, 3, 42, 42}, Case{0x40000056, 109, 3, 0, 0}, Case{0x40000054, 111, 3, 46, 46},
                   Case{127, 46, 0, 127, 127}, Case{0x40000101, 0x40000101, 0, 0, 0}, Case{96, 192, 0, 96, 126},
                   Case{0x40000046, 301, 0, 0, 0}, Case{0x40000048, 19, 0, 0, 0}}) {
        // The location has to come from the platform key: 0x4000009E and 0x40000058 both convert
        // to 13, but their locations are 0 and 3. The character is looked up from the converted
        // code.
        int32_t code = Keyboard::convertKeyCode_(c.key);
        EXPECT_EQ(code, c.code) << c.key;
        EXPECT_EQ(Keyboard::getKeyLocation_(c.key), c.location) << c.key;
        EXPECT_EQ(Keyboard::getCharCode_(code), c.ch) << c.key;
        EXPECT_EQ(Keyboard::getCharCode_(code, true), c.shifted) << c.key;
    }
    EXPECT_FALSE(Keyboard::capsLock);
    EXPECT_FALSE(Keyboard::isAccessible());
}

// Every display key that types a character, with and without Shift: the digits' shifted symbols, the
// punctuation pairs, and the keypad rows whose characters are those listed for them (the Enter row types
// a comma, the decimal row a minus sign and the divide row a full stop).
TEST(KeyboardTest, CharacterCodesWithAndWithoutShift) {
    struct Case { int32_t code, plain, shifted; };
    // Codes 112, 185 and 223 lie next to 111, 186 and 222, just outside the codes that type
    // something, and give 0. Code 27 loses its character under Shift while 8 keeps it. Letters go
    // in as capitals: 65 gives 97 plain and 65 shifted.
    for (Case c : {Case{48, 48, 41}, Case{49, 49, 33}, Case{50, 50, 64}, Case{51, 51, 35}, Case{52, 52, 36},
                   Case{53, 53, 37}, Case{54, 54, 94}, Case{55, 55, 38}, Case{56, 56, 42}, Case{57, 57, 40},
                   Case{186, 59, 58}, Case{187, 61, 43}, Case{188, 44, 60}, Case{189, 45, 95}, Case{190, 46, 62},
                   Case{191, 47, 63}, Case{192, 96, 126}, Case{219, 91, 123}, Case{220, 92, 124}, Case{221, 93, 125},
                   Case{222, 39, 34}, Case{96, 48, 48}, Case{105, 57, 57}, Case{106, 42, 42}, Case{107, 43, 43},
                   Case{108, 44, 44}, Case{109, 0, 0}, Case{110, 45, 45}, Case{111, 46, 46}, Case{8, 8, 8},
                   Case{46, 127, 127}, Case{27, 27, 0}, Case{65, 97, 65}, Case{90, 122, 90}, Case{112, 0, 0},
                   Case{185, 0, 0}, Case{223, 0, 0}}) {
        EXPECT_EQ(Keyboard::getCharCode_(c.code), c.plain) << c.code;
        EXPECT_EQ(Keyboard::getCharCode_(c.code, true), c.shifted) << c.code;
    }
}

}  // namespace
}  // namespace kite::ui
