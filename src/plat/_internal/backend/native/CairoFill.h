#pragma once
// The shape test of recorded fills through cairo: whether a point lies inside the area that a list of
// rectangles fills under cairo's fill rules.
#include <span>

#include "plat/_internal/backend/native/CairoSurface.h"

namespace plat::_internal::backend::native {

// True when (x, y) is inside the fill of the rectangles taken as one path, with the even-odd rule
// (overlaps cut holes) or the non-zero winding rule. An empty list fills nothing.
bool plat_cairo_in_fill(std::span<const CairoRect> rects, bool evenOdd, double x, double y);

}  // namespace plat::_internal::backend::native
