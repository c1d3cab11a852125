/*
 * Translates keyboard codes for the stage and holds the cursor and gamepad settings it reads. A
 * platform key code goes through convertKeyCode to become a display key code, and that result, not
 * the platform code, is what getCharCode expects. getKeyLocation works on the platform code
 * instead, because conversion merges the left and right modifiers and loses the side. The cursor
 * name, the hidden flag and the game-input entry points are static, shared by the whole program,
 * and go back to their starting values on a runtime reset.
 */
#include "kite/display/_internal/InputServices.h"

#include "runtime/Registry.h"

namespace kite::display::_internal {

rt::String InputServices::cursor = "auto";
bool InputServices::hidden = false;
InputServices::GameInput InputServices::gameInput;

namespace {

constexpr int32_t kScanMask = 0x40000000;  // platform codes of keys without a character

int32_t convertSpecial(int32_t code) {
    switch (code) {
        case 0x39: return 20;                       // caps lock
        case 0x46: return 301;                      // print screen
        case 0x47: return 145;                      // scroll lock
        case 0x48: return 19;                       // pause
        case 0x49: return 45;                       // insert
        case 0x4A: return 36;                       // home
        case 0x4B: return 33;                       // page up
        case 0x4D: return 35;                       // end
        case 0x4E: return 34;                       // page down
        case 0x4F: return 39;                       // right
        case 0x50: return 37;                       // left
        case 0x51: return 40;                       // down
        case 0x52: return 38;                       // up
        case 0x53: return 144;                      // num lock
        case 0x54: return 111;                      // pad /
        case 0x55: return 106;                      // pad *
        case 0x56: return 109;                      // pad -
        case 0x57: return 107;                      // pad +
        case 0x58: return 13;                       // pad enter
        case 0x62: return 96;                       // pad 0
        case 0x63: return 110;                      // pad .
        case 0xE0: case 0xE4: return 17;            // control
        case 0xE1: case 0xE5: return 16;            // shift
        case 0xE2: case 0xE6: return 18;            // alt
        case 0xE3: case 0xE7: return 15;            // command
        default: break;
    }
    // The codes on both sides run without gaps, so an offset is enough: 0x3A gives 112, 0x3C gives
    // 114 and 0x45 gives 123.
    if (code >= 0x3A && code <= 0x45) return 112 + (code - 0x3A);  // F1..F12
    if (code >= 0x68 && code <= 0x6A) return 124 + (code - 0x68);  // F13..F15
    // Pad 0 follows pad 9 in the platform codes but precedes pad 1 in the display codes, so it has
    // its own case above: 0x59 gives 97, 0x61 gives 105, 0x62 gives 96.
    if (code >= 0x59 && code <= 0x61) return 97 + (code - 0x59);   // pad 1..9
    // Puts back the bit that the caller stripped, so an unlisted key leaves with the code it came
    // with and is not mistaken for a character.
    return kScanMask | code;
}

}  // namespace

int32_t InputServices::convertKeyCode(int32_t keyCode) {
    if (keyCode & kScanMask) return convertSpecial(keyCode & ~kScanMask);
    // 'a' (97) becomes 65. A code that is already upper case reaches the default below and gives
    // the same result.
    if (keyCode >= 'a' && keyCode <= 'z') return keyCode - 32;
    switch (keyCode) {
        case 127: return 46;  // delete
        case '`': return 192;
        case '-': return 189;
        case '=': return 187;
        case '[': return 219;
        case ']': return 221;
        case '\\': return 220;
        case ';': return 186;
        case '\'': return 222;
        case ',': return 188;
        case '.': return 190;
        case '/': return 191;
        default: return keyCode;  // backspace 8, tab 9, enter 13, escape 27, space 32, digits
    }
}

int32_t InputServices::getCharCode(int32_t keyCode, bool shift) {
    if (keyCode >= 65 && keyCode <= 90) return shift ? keyCode : keyCode + 32;
    // The string is indexed by the digit's value: with shift, 50 ('2') picks index 2, which is
    // '@'.
    if (keyCode >= 48 && keyCode <= 57) return shift ? static_cast<int32_t>(")!@#$%^&*("[keyCode - 48]) : keyCode;
    if (keyCode >= 96 && keyCode <= 105) return keyCode - 48;  // pad digits
    switch (keyCode) {
        case 8: case 9: case 13: case 27: case 32: return keyCode;
        case 46: return 127;
        case 106: return '*';
        case 107: return '+';
        case 109: return '-';
        case 110: return '.';
        case 111: return '/';
        case 186: return shift ? ':' : ';';
        case 187: return shift ? '+' : '=';
        case 188: return shift ? '<' : ',';
        case 189: return shift ? '_' : '-';
        case 190: return shift ? '>' : '.';
        case 191: return shift ? '?' : '/';
        case 192: return shift ? '~' : '`';
        case 219: return shift ? '{' : '[';
        case 220: return shift ? '|' : '\\';
        case 221: return shift ? '}' : ']';
        case 222: return shift ? '"' : '\'';
        default: return 0;
    }
}

int32_t InputServices::getKeyLocation(int32_t keyCode) {
    // The bounds include the 0x40000000 bit, so a converted code gives 0 here: both shift keys
    // convert to 16, which names no side.
    if ((keyCode >= 0x40000054 && keyCode <= 0x40000063) || keyCode == 0x400000DC) return 3;
    if (keyCode >= 0x400000E0 && keyCode <= 0x400000E3) return 1;
    if (keyCode >= 0x400000E4 && keyCode <= 0x400000E7) return 2;
    return 0;
}

plat::ui::MouseCursor InputServices::toPlatCursor(const rt::String& name) {
    std::string_view n = name.view();
    // Names are compared exactly; "auto" and unknown names end at the arrow.
    if (n == "button" || n == "hand") return plat::ui::MouseCursor::POINTER;
    if (n == "ibeam") return plat::ui::MouseCursor::TEXT;
    return plat::ui::MouseCursor::ARROW;
}

void InputServices::registerClass() {
    // Replacing gameInput drops the installed callbacks, so after a reset they have to be
    // installed again before gamepad events reach them.
    rt::Registry::addResetHook([] {
        cursor = "auto";
        hidden = false;
        gameInput = GameInput{};
    });
}

}  // namespace kite::display::_internal
