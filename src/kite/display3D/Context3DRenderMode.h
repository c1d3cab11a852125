#pragma once
// Hardware or software rendering when a context is requested: a nullable integer code, numbered in the order of the string forms.
#include <cstdint>
#include <optional>
#include <string_view>

#include "runtime/String.h"

namespace kite::display3D {

struct Context3DRenderMode {
    static constexpr int32_t AUTO = 0;  // "auto"
    static constexpr int32_t SOFTWARE = 1;  // "software"
};

struct Context3DRenderMode_Impl_ {
    static constexpr std::string_view constants[] = {"AUTO", "SOFTWARE"};
    static constexpr std::string_view names[] = {"auto", "software"};

    // The code of exactly that string form (case-sensitive); none for null or any other text.
    static std::optional<int32_t> fromString(const rt::String& text);
    // The string form of the code; a null string for none or any other code.
    static rt::String toString(std::optional<int32_t> value);

    static void registerClass();
};

}  // namespace kite::display3D
