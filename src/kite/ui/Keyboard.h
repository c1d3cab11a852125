#pragma once
// The display framework's key codes, and the conversions that turn a platform key event into the
// values of a display keyboard event: the key code, the key location and the character code.
#include <cstdint>

namespace kite::ui {

class Keyboard {
public:
    static constexpr int32_t NUMBER_0 = 48, NUMBER_1 = 49, NUMBER_2 = 50, NUMBER_3 = 51, NUMBER_4 = 52,
                             NUMBER_5 = 53, NUMBER_6 = 54, NUMBER_7 = 55, NUMBER_8 = 56, NUMBER_9 = 57;
    static constexpr int32_t A = 65, B = 66, C = 67, D = 68, E = 69, F = 70, G = 71, H = 72, I = 73, J = 74, K = 75,
                             L = 76, M = 77, N = 78, O = 79, P = 80, Q = 81, R = 82, S = 83, T = 84, U = 85, V = 86,
                             W = 87, X = 88, Y = 89, Z = 90;
    static constexpr int32_t NUMPAD_0 = 96, NUMPAD_1 = 97, NUMPAD_2 = 98, NUMPAD_3 = 99, NUMPAD_4 = 100,
                             NUMPAD_5 = 101, NUMPAD_6 = 102, NUMPAD_7 = 103, NUMPAD_8 = 104, NUMPAD_9 = 105;
    static constexpr int32_t NUMPAD_MULTIPLY = 106, NUMPAD_ADD = 107, NUMPAD_ENTER = 108, NUMPAD_SUBTRACT = 109,
                             NUMPAD_DECIMAL = 110, NUMPAD_DIVIDE = 111;
    static constexpr int32_t F1 = 112, F2 = 113, F3 = 114, F4 = 115, F5 = 116, F6 = 117, F7 = 118, F8 = 119,
                             F9 = 120, F10 = 121, F11 = 122, F12 = 123, F13 = 124, F14 = 125, F15 = 126;
    static constexpr int32_t BACKSPACE = 8, TAB = 9, ALTERNATE = 18, ENTER = 13, COMMAND = 15, SHIFT = 16,
                             CONTROL = 17, BREAK = 19, CAPS_LOCK = 20, NUMPAD = 21, ESCAPE = 27, SPACE = 32;
    static constexpr int32_t PAGE_UP = 33, PAGE_DOWN = 34, END = 35, HOME = 36, LEFT = 37, RIGHT = 39, UP = 38,
                             DOWN = 40, INSERT = 45, DELETE = 46, NUMLOCK = 144;
    static constexpr int32_t SEMICOLON = 186, EQUAL = 187, COMMA = 188, MINUS = 189, PERIOD = 190, SLASH = 191,
                             BACKQUOTE = 192;
    static constexpr int32_t LEFTBRACKET = 219, BACKSLASH = 220, RIGHTBRACKET = 221, QUOTE = 222;

    // Plain flags that nothing updates.
    static bool capsLock;
    static bool numLock;

    static bool isAccessible() { return false; }
    // The display key code of a platform key code; codes without a counterpart are returned unchanged.
    static int32_t convertKeyCode_(int32_t key);
    // The character the key types, 0 for none.
    static int32_t getCharCode_(int32_t key, bool shift = false);
    // 0 standard, 1 left, 2 right, 3 numeric keypad.
    static int32_t getKeyLocation_(int32_t key);

    static void registerClass();
};

}  // namespace kite::ui
