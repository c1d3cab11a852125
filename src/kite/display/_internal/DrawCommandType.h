#pragma once
// The kinds of drawing command a command list records, numbered in the alphabetical order of their
// names, with UNKNOWN last: the kind a reader has read before its first command.
#include <cstdint>

#include "runtime/ByNameTraits.h"

namespace kite::display::_internal {

enum class DrawCommandType : uint8_t {
    BEGIN_BITMAP_FILL = 0,
    BEGIN_FILL = 1,
    BEGIN_GRADIENT_FILL = 2,
    BEGIN_SHADER_FILL = 3,
    CUBIC_CURVE_TO = 4,
    CURVE_TO = 5,
    DRAW_CIRCLE = 6,
    DRAW_ELLIPSE = 7,
    DRAW_QUADS = 8,
    DRAW_RECT = 9,
    DRAW_ROUND_RECT = 10,
    DRAW_TILES = 11,
    DRAW_TRIANGLES = 12,
    END_FILL = 13,
    LINE_BITMAP_STYLE = 14,
    LINE_GRADIENT_STYLE = 15,
    LINE_STYLE = 16,
    LINE_TO = 17,
    MOVE_TO = 18,
    OVERRIDE_BLEND_MODE = 19,
    OVERRIDE_MATRIX = 20,
    WINDING_EVEN_ODD = 21,
    WINDING_NON_ZERO = 22,
    UNKNOWN = 23,
};

}  // namespace kite::display::_internal

template <>
struct rt::EnumNames<kite::display::_internal::DrawCommandType> {
    static constexpr std::string_view name = "kite.display._internal.DrawCommandType";
    static constexpr std::string_view values[] = {
        "BEGIN_BITMAP_FILL", "BEGIN_FILL", "BEGIN_GRADIENT_FILL", "BEGIN_SHADER_FILL", "CUBIC_CURVE_TO",
        "CURVE_TO", "DRAW_CIRCLE", "DRAW_ELLIPSE", "DRAW_QUADS", "DRAW_RECT", "DRAW_ROUND_RECT", "DRAW_TILES",
        "DRAW_TRIANGLES", "END_FILL", "LINE_BITMAP_STYLE", "LINE_GRADIENT_STYLE", "LINE_STYLE", "LINE_TO",
        "MOVE_TO", "OVERRIDE_BLEND_MODE", "OVERRIDE_MATRIX", "WINDING_EVEN_ODD", "WINDING_NON_ZERO", "UNKNOWN"};
};
