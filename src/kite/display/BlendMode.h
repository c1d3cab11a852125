#pragma once
// How a display object or tile is composited over what lies below it. Codes count from 0 in the alphabetical order of
// the string forms; a property of this type may also hold none (an empty optional), never code 0.
#include <cstdint>
#include <optional>

#include "runtime/String.h"

namespace kite::display {

enum class BlendMode : int32_t { ADD, ALPHA, DARKEN, DIFFERENCE, ERASE, HARDLIGHT, INVERT, LAYER, LIGHTEN, MULTIPLY, NORMAL, OVERLAY, SCREEN, SHADER, SUBTRACT };

struct BlendMode_Impl_ {
    // The code whose string form equals the text exactly; none for anything else, null included.
    static std::optional<BlendMode> fromString(const rt::String& text);
    // The string form of the code; a null string for none or a value that is no code.
    static rt::String toString(std::optional<BlendMode> value);
    static void registerClass();
};

}  // namespace kite::display
