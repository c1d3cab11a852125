/*
 * Translates platform key codes into the display framework's numbering and derives a character and
 * a key location from them. The three conversions share no state, but their inputs differ:
 * convertKeyCode_ and getKeyLocation_ take the platform code, while getCharCode_ takes the display
 * code that convertKeyCode_ returns. The location has to be worked out from the platform code,
 * because conversion merges left and right modifiers and the two enter keys. registerClass
 * publishes the codes and the conversions by name to the runtime.
 */
#include "kite/ui/Keyboard.h"

#include "plat/ui/KeyCode.h"
#include "runtime/ClassBuilder.h"

namespace kite::ui {

using K = plat::ui::KeyCode_Impl_;

bool Keyboard::capsLock = false;
bool Keyboard::numLock = false;

// Contiguous runs are shifted as a block and the rest goes through the switch. Keyboard has an
// integer constant K as well, but a name before :: is looked up only among types, namespaces and
// templates, so K:: still reaches the platform alias; a bare K in here would be 75.
int32_t Keyboard::convertKeyCode_(int32_t key) {
    // The subtraction presumes platform letters numbered 97 to 122: 97 becomes 65, the A that
    // getCharCode_ expects.
    if (key >= K::A && key <= K::Z) return key - 32;
    // Keeps the distance from the start of the run, so the platform code four above K::F1 gives
    // 112 + 4 = 116, which is F5. This holds only while both numberings are contiguous over the
    // run.
    if (key >= K::F1 && key <= K::F12) return F1 + (key - K::F1);
    if (key >= K::F13 && key <= K::F15) return F13 + (key - K::F13);
    if (key >= K::NUMPAD_1 && key <= K::NUMPAD_9) return NUMPAD_1 + (key - K::NUMPAD_1);
    switch (key) {
        case K::NUMPAD_0: return NUMPAD_0;
        // A symbol typed with shift is led back to the digit key that carries it on a US layout,
        // so the key code is 49 for the exclamation mark as for the digit 1.
        case K::EXCLAMATION: return NUMBER_1;
        case K::AT: return NUMBER_2;
        case K::HASH: return NUMBER_3;
        case K::DOLLAR: return NUMBER_4;
        case K::PERCENT: return NUMBER_5;
        case K::CARET: return NUMBER_6;
        case K::AMPERSAND: return NUMBER_7;
        case K::ASTERISK: return NUMBER_8;
        case K::LEFT_PARENTHESIS: return NUMBER_9;
        case K::RIGHT_PARENTHESIS: return NUMBER_0;
        case K::QUOTE: case K::SINGLE_QUOTE: return QUOTE;
        case K::COMMA: return COMMA;
        case K::MINUS: case K::UNDERSCORE: return MINUS;
        case K::PERIOD: case K::GREATER_THAN: return PERIOD;
        case K::SLASH: case K::QUESTION: return SLASH;
        case K::COLON: case K::SEMICOLON: return SEMICOLON;
        case K::EQUALS: return EQUAL;
        case K::LEFT_BRACKET: return LEFTBRACKET;
        case K::BACKSLASH: return BACKSLASH;
        case K::RIGHT_BRACKET: return RIGHTBRACKET;
        case K::GRAVE: return BACKQUOTE;
        case K::DELETE: return DELETE;
        case K::CAPS_LOCK: return CAPS_LOCK;
        // Keyboard has no named constant for this code, nor for 145 and 302 below, and
        // getCharCode_ gives 0 for all three.
        case K::PRINT_SCREEN: return 301;
        case K::SCROLL_LOCK: return 145;
        case K::PAUSE: return BREAK;
        case K::INSERT: return INSERT;
        case K::HOME: return HOME;
        case K::PAGE_UP: return PAGE_UP;
        case K::END: return END;
        case K::PAGE_DOWN: return PAGE_DOWN;
        case K::RIGHT: return RIGHT;
        case K::LEFT: return LEFT;
        case K::DOWN: return DOWN;
        case K::UP: return UP;
        case K::NUM_LOCK: return NUMLOCK;
        case K::NUMPAD_DIVIDE: return NUMPAD_DIVIDE;
        case K::NUMPAD_MULTIPLY: return NUMPAD_MULTIPLY;
        case K::NUMPAD_MINUS: return NUMPAD_SUBTRACT;
        case K::NUMPAD_PLUS: return NUMPAD_ADD;
        // Keypad enter becomes the ordinary ENTER, 13, and not NUMPAD_ENTER, 108, so getCharCode_
        // then yields 13 for it.
        case K::NUMPAD_ENTER: case K::RETURN2: return ENTER;
        case K::NUMPAD_PERIOD: case K::NUMPAD_DECIMAL: return NUMPAD_DECIMAL;
        case K::APPLICATION: return 302;
        // From here to COMMAND both sides of a modifier fold into one code; only getKeyLocation_,
        // given the platform code, can still tell them apart.
        case K::LEFT_CTRL: case K::RIGHT_CTRL: return CONTROL;
        case K::LEFT_SHIFT: case K::RIGHT_SHIFT: return SHIFT;
        case K::LEFT_ALT: case K::RIGHT_ALT: return ALTERNATE;
        case K::LEFT_META: case K::RIGHT_META: return COMMAND;
        default: return key;
    }
}

// Pass the platform code, not a converted one. The range tests rely on the order of the platform's
// constants: whatever is numbered between the two ends of a range gets that location.
int32_t Keyboard::getKeyLocation_(int32_t key) {
    // NUMPAD_DECIMAL is tested by itself because the range ends at NUMPAD_PERIOD.
    if ((key >= K::NUMPAD_DIVIDE && key <= K::NUMPAD_PERIOD) || key == K::NUMPAD_DECIMAL) return 3;
    if (key >= K::LEFT_CTRL && key <= K::LEFT_META) return 1;
    if (key >= K::RIGHT_CTRL && key <= K::RIGHT_META) return 2;
    return 0;
}

// Expects a display key code and assumes a US layout. Digits, letters and keypad digits are
// computed, and other keys are searched for in a small table.
int32_t Keyboard::getCharCode_(int32_t key, bool shift) {
    // Indexed by the digit: NUMBER_2 with shift reads entry 50 - 48 = 2, which is 64, the at sign.
    static constexpr int32_t kShiftedDigits[10] = {41, 33, 64, 35, 36, 37, 94, 38, 42, 40};
    if (key >= NUMBER_0 && key <= NUMBER_9) return shift ? kShiftedDigits[key - NUMBER_0] : key;
    if (key >= A && key <= Z) return shift ? key : key + 32;
    // Shift is ignored here: NUMPAD_5 is 101 and gives 53, the character 5.
    if (key >= NUMPAD_0 && key <= NUMPAD_9) return key - 48;
    // Keys whose character does not depend on shift, then those with a shifted form.
    struct Row { int32_t key, plain, shifted; };
    // A zero means that the key types nothing in that state: TAB gives 9 alone and 0 with shift.
    static constexpr Row kRows[] = {
        {BACKSPACE, 8, 8}, {TAB, 9, 0}, {ENTER, 13, 13}, {ESCAPE, 27, 0}, {SPACE, 32, 0}, {DELETE, 127, 127},
        {NUMPAD_MULTIPLY, 42, 42}, {NUMPAD_ADD, 43, 43}, {NUMPAD_ENTER, 44, 44}, {NUMPAD_SUBTRACT, 0, 0},
        {NUMPAD_DECIMAL, 45, 45}, {NUMPAD_DIVIDE, 46, 46}, {SEMICOLON, 59, 58}, {EQUAL, 61, 43}, {COMMA, 44, 60},
        {MINUS, 45, 95}, {PERIOD, 46, 62}, {SLASH, 47, 63}, {BACKQUOTE, 96, 126}, {LEFTBRACKET, 91, 123},
        {BACKSLASH, 92, 124}, {RIGHTBRACKET, 93, 125}, {QUOTE, 39, 34},
    };
    for (const Row& row : kRows)
        if (row.key == key) return shift ? row.shifted : row.plain;
    // Keys outside the table, such as arrows and function keys, type no character.
    return 0;
}

void Keyboard::registerClass() {
    // The flags are static, so the hook puts them back to their starting values when the registry
    // is reset.
    rt::Registry::addResetHook([] { capsLock = numLock = false; });
    rt::ClassBuilder<Keyboard> b("kite.ui.Keyboard");
// Builds the published name and the value from one token, so the two cannot drift apart.
#define KITE_KEY(name) b.staticConstant(#name, Keyboard::name);
    KITE_KEY(NUMBER_0) KITE_KEY(NUMBER_1) KITE_KEY(NUMBER_2) KITE_KEY(NUMBER_3) KITE_KEY(NUMBER_4)
    KITE_KEY(NUMBER_5) KITE_KEY(NUMBER_6) KITE_KEY(NUMBER_7) KITE_KEY(NUMBER_8) KITE_KEY(NUMBER_9)
    KITE_KEY(A) KITE_KEY(B) KITE_KEY(C) KITE_KEY(D) KITE_KEY(E) KITE_KEY(F) KITE_KEY(G) KITE_KEY(H) KITE_KEY(I)
    KITE_KEY(J) KITE_KEY(K) KITE_KEY(L) KITE_KEY(M) KITE_KEY(N) KITE_KEY(O) KITE_KEY(P) KITE_KEY(Q) KITE_KEY(R)
    KITE_KEY(S) KITE_KEY(T) KITE_KEY(U) KITE_KEY(V) KITE_KEY(W) KITE_KEY(X) KITE_KEY(Y) KITE_KEY(Z)
    KITE_KEY(NUMPAD_0) KITE_KEY(NUMPAD_1) KITE_KEY(NUMPAD_2) KITE_KEY(NUMPAD_3) KITE_KEY(NUMPAD_4)
    KITE_KEY(NUMPAD_5) KITE_KEY(NUMPAD_6) KITE_KEY(NUMPAD_7) KITE_KEY(NUMPAD_8) KITE_KEY(NUMPAD_9)
    KITE_KEY(NUMPAD_MULTIPLY) KITE_KEY(NUMPAD_ADD) KITE_KEY(NUMPAD_ENTER) KITE_KEY(NUMPAD_SUBTRACT)
    KITE_KEY(NUMPAD_DECIMAL) KITE_KEY(NUMPAD_DIVIDE)
    KITE_KEY(F1) KITE_KEY(F2) KITE_KEY(F3) KITE_KEY(F4) KITE_KEY(F5) KITE_KEY(F6) KITE_KEY(F7) KITE_KEY(F8)
    KITE_KEY(F9) KITE_KEY(F10) KITE_KEY(F11) KITE_KEY(F12) KITE_KEY(F13) KITE_KEY(F14) KITE_KEY(F15)
    KITE_KEY(BACKSPACE) KITE_KEY(TAB) KITE_KEY(ALTERNATE) KITE_KEY(ENTER) KITE_KEY(COMMAND) KITE_KEY(SHIFT)
    KITE_KEY(CONTROL) KITE_KEY(BREAK) KITE_KEY(CAPS_LOCK) KITE_KEY(NUMPAD) KITE_KEY(ESCAPE) KITE_KEY(SPACE)
    KITE_KEY(PAGE_UP) KITE_KEY(PAGE_DOWN) KITE_KEY(END) KITE_KEY(HOME) KITE_KEY(LEFT) KITE_KEY(RIGHT) KITE_KEY(UP)
    KITE_KEY(DOWN) KITE_KEY(INSERT) KITE_KEY(DELETE) KITE_KEY(NUMLOCK)
    KITE_KEY(SEMICOLON) KITE_KEY(EQUAL) KITE_KEY(COMMA) KITE_KEY(MINUS) KITE_KEY(PERIOD) KITE_KEY(SLASH)
    KITE_KEY(BACKQUOTE) KITE_KEY(LEFTBRACKET) KITE_KEY(BACKSLASH) KITE_KEY(RIGHTBRACKET) KITE_KEY(QUOTE)
#undef KITE_KEY
    b.staticField("capsLock", &capsLock)
        .staticField("numLock", &numLock)
        .staticMethod("isAccessible", &isAccessible)
        .staticMethod("__convertKeyCode", &convertKeyCode_)
        .staticMethod("__getCharCode", &getCharCode_, rt::defaults(false))
        .staticMethod("__getKeyLocation", &getKeyLocation_);
}

}  // namespace kite::ui
