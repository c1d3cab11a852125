#pragma once
// The metrics of one glyph, in the face's design units. A new record has no vectors and height 0.
#include <cstdint>
#include <optional>

#include "plat/math/Vector2.h"

namespace plat::text {

struct GlyphMetrics {
    std::optional<math::Vector2> advance;            // x horizontal, y vertical advance
    int32_t height = 0;
    std::optional<math::Vector2> horizontalBearing;  // bearings for horizontal layout
    std::optional<math::Vector2> verticalBearing;    // bearings for vertical layout

    static void registerClass();
};

}  // namespace plat::text
