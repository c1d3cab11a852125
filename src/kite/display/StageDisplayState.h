#pragma once
// Windowed or full screen. Codes count from 0 in the alphabetical order of
// the string forms; a property of this type may also hold none (an empty optional), never code 0.
#include <cstdint>
#include <optional>

#include "runtime/String.h"

namespace kite::display {

enum class StageDisplayState : int32_t { FULL_SCREEN, FULL_SCREEN_INTERACTIVE, NORMAL };

struct StageDisplayState_Impl_ {
    // The code whose string form equals the text exactly; none for anything else, null included.
    static std::optional<StageDisplayState> fromString(const rt::String& text);
    // The string form of the code; a null string for none or a value that is no code.
    static rt::String toString(std::optional<StageDisplayState> value);
    static void registerClass();
};

}  // namespace kite::display
