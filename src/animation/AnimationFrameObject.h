#pragma once
// One change to one child on one frame: create (0), update (1) or remove (2) the child placed under `id`,
// with the properties to give it. Absent optional properties leave the child's own.
#include <optional>
#include <vector>

#include "animation/core/FilterType.h"
#include "kite/display/BlendMode.h"
#include "kite/geom/ColorTransform.h"
#include "kite/geom/Matrix.h"

namespace animation {

class AnimationFrameObject : public rt::Object {
public:
    std::optional<kite::display::BlendMode> blendMode;
    rt::Dynamic cacheAsBitmap;  // raw; null when absent
    int32_t clipDepth = 0;
    std::optional<kite::geom::ColorTransform> colorTransform;
    int32_t depth = 0;
    std::optional<std::vector<core::FilterType>> filters;
    int32_t id = 0;
    std::optional<kite::geom::Matrix> matrix;
    rt::String name;
    int32_t symbol = 0;
    int32_t type = 0;
    rt::Dynamic visible;  // raw; null when absent

    static void registerClass();
};

}  // namespace animation
