#pragma once
// The style of a font.
// An integer code that may be null (unset); the codes follow the alphabetical order of the names.
#include <cstdint>
#include <optional>

#include "runtime/String.h"

namespace kite::text {

struct FontStyle {
    static constexpr int32_t BOLD = 0;
    static constexpr int32_t BOLD_ITALIC = 1;
    static constexpr int32_t ITALIC = 2;
    static constexpr int32_t REGULAR = 3;
};

struct FontStyle_Impl_ {
    // The code whose string form is exactly the text; null for any other text and for null.
    static std::optional<int32_t> fromString(const rt::String& text);
    // The string form of the code; null for null and for a value that is no code.
    static rt::String toString(std::optional<int32_t> code);
    static void registerClass();
};

}  // namespace kite::text
