#pragma once
// How the content follows the window's size. Codes count from 0 in the alphabetical order of
// the string forms; a property of this type may also hold none (an empty optional), never code 0.
#include <cstdint>
#include <optional>

#include "runtime/String.h"

namespace kite::display {

enum class StageScaleMode : int32_t { EXACT_FIT, NO_BORDER, NO_SCALE, SHOW_ALL };

struct StageScaleMode_Impl_ {
    // The code whose string form equals the text exactly; none for anything else, null included.
    static std::optional<StageScaleMode> fromString(const rt::String& text);
    // The string form of the code; a null string for none or a value that is no code.
    static rt::String toString(std::optional<StageScaleMode> value);
    static void registerClass();
};

}  // namespace kite::display
