#pragma once
// The requested rendering quality. Codes count from 0 in the alphabetical order of
// the string forms; a property of this type may also hold none (an empty optional), never code 0.
#include <cstdint>
#include <optional>

#include "runtime/String.h"

namespace kite::display {

enum class StageQuality : int32_t { BEST, HIGH, LOW, MEDIUM };

struct StageQuality_Impl_ {
    // The code whose string form equals the text exactly; none for anything else, null included.
    static std::optional<StageQuality> fromString(const rt::String& text);
    // The string form of the code; a null string for none or a value that is no code.
    static rt::String toString(std::optional<StageQuality> value);
    static void registerClass();
};

}  // namespace kite::display
