#pragma once
// The kind of element a GPU vertex buffer holds, which fixes its vertices per element.
#include <cstdint>
#include <string_view>

#include "runtime/Registry.h"

namespace kite::display::_internal {

enum class Context3DElementType : int32_t { QUADS, TRIANGLES, TRIANGLE_INDICES };

// Vertices of one element: 4 for quads, 3 for triangles.
constexpr int32_t verticesPerElement(Context3DElementType type) {
    return type == Context3DElementType::QUADS ? 4 : 3;
}

}  // namespace kite::display::_internal

template <>
struct rt::EnumNames<kite::display::_internal::Context3DElementType> {
    static constexpr std::string_view name = "kite.display._internal.Context3DElementType";
    static constexpr std::string_view values[] = {"QUADS", "TRIANGLES", "TRIANGLE_INDICES"};
};
