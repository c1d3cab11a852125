#pragma once
// The direction of a run, as HarfBuzz's direction values.
#include <cstdint>

#include "runtime/String.h"

namespace kite::text::_internal {

struct TextDirection {
    static constexpr int32_t INVALID = 0;
    static constexpr int32_t LEFT_TO_RIGHT = 4;
    static constexpr int32_t RIGHT_TO_LEFT = 5;
    static constexpr int32_t TOP_TO_BOTTOM = 6;
    static constexpr int32_t BOTTOM_TO_TOP = 7;

    static bool forward(int32_t d) { return d == LEFT_TO_RIGHT || d == TOP_TO_BOTTOM; }
    static bool backward(int32_t d) { return d == RIGHT_TO_LEFT || d == BOTTOM_TO_TOP; }
    static bool horizontal(int32_t d) { return d == LEFT_TO_RIGHT || d == RIGHT_TO_LEFT; }
    static bool vertical(int32_t d) { return d == TOP_TO_BOTTOM || d == BOTTOM_TO_TOP; }
    // 4 to 7 as they are, anything else 0.
    static int32_t toHBDirection(int32_t d) { return d >= LEFT_TO_RIGHT && d <= BOTTOM_TO_TOP ? d : INVALID; }
    // "leftToRight", "rightToLeft", "topToBottom", "bottomToTop"; "" for anything else.
    static rt::String toString(int32_t d);

    static void registerClass();
};

}  // namespace kite::text::_internal
