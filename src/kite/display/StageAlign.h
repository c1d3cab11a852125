#pragma once
// Where the content sits in a window of another size (no constant stands for centred). Codes count from 0 in the alphabetical order of
// the string forms; a property of this type may also hold none (an empty optional), never code 0.
#include <cstdint>
#include <optional>

#include "runtime/String.h"

namespace kite::display {

enum class StageAlign : int32_t { BOTTOM, BOTTOM_LEFT, BOTTOM_RIGHT, LEFT, RIGHT, TOP, TOP_LEFT, TOP_RIGHT };

struct StageAlign_Impl_ {
    // The code whose string form equals the text exactly; none for anything else, null included.
    static std::optional<StageAlign> fromString(const rt::String& text);
    // The string form of the code; a null string for none or a value that is no code.
    static rt::String toString(std::optional<StageAlign> value);
    static void registerClass();
};

}  // namespace kite::display
