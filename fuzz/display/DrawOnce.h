#pragma once
// One frame of a stage drawn by the software renderer into a raster of its own, for the targets that draw
// outside data at the data's own size. The raster's sides are capped, as a small GPU caps its rasters.
// What the renderer cannot draw it skips: a throw out of the frame would end the piece in the player, so
// here it ends the run. After the frame cairo must still be usable.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "kite/display/CairoRenderer.h"
#include "kite/display/Stage.h"
#include "plat/_internal/backend/native/CairoContext.h"
#include "plat/graphics/cairo/Cairo.h"

namespace fuzz {

constexpr int32_t kMaxRasterSide = 256;

// The side of a raster for an extent: its whole pixels, at least 1 and at most the cap.
inline int32_t rasterSide(double extent) {
    if (!(extent >= 1)) return 1;
    return static_cast<int32_t>(std::min<double>(extent, kMaxRasterSide));
}

inline void drawWithCairo(kite::display::Stage& stage, int32_t width, int32_t height) {
    namespace native = plat::_internal::backend::native;
    auto surface = native::plat_cairo_image_create(width, height);
    auto cairo = rt::make<plat::graphics::cairo::Cairo>(surface);
    auto renderer = rt::make<kite::display::CairoRenderer>(cairo);
    renderer->stage_ = &stage;
    renderer->clear_();
    renderer->render_(stage);
    if (native::plat_cairo_status(cairo->native_()) != 0) std::abort();
}

}  // namespace fuzz
