#pragma once
// A text field's automatic sizing.
// An integer code that may be null (unset); the codes follow the alphabetical order of the names.
#include <cstdint>
#include <optional>

#include "runtime/String.h"

namespace kite::text {

struct TextFieldAutoSize {
    static constexpr int32_t CENTER = 0;
    static constexpr int32_t LEFT = 1;
    static constexpr int32_t NONE = 2;
    static constexpr int32_t RIGHT = 3;
};

struct TextFieldAutoSize_Impl_ {
    // The code whose string form is exactly the text; null for any other text and for null.
    static std::optional<int32_t> fromString(const rt::String& text);
    // The string form of the code; null for null and for a value that is no code.
    static rt::String toString(std::optional<int32_t> code);
    static void registerClass();
};

}  // namespace kite::text
