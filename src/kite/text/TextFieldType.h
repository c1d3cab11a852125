#pragma once
// Whether a text field takes input.
// An integer code that may be null (unset); the codes follow the alphabetical order of the names.
#include <cstdint>
#include <optional>

#include "runtime/String.h"

namespace kite::text {

struct TextFieldType {
    static constexpr int32_t DYNAMIC = 0;
    static constexpr int32_t INPUT = 1;
};

struct TextFieldType_Impl_ {
    // The code whose string form is exactly the text; null for any other text and for null.
    static std::optional<int32_t> fromString(const rt::String& text);
    // The string form of the code; null for null and for a value that is no code.
    static rt::String toString(std::optional<int32_t> code);
    static void registerClass();
};

}  // namespace kite::text
