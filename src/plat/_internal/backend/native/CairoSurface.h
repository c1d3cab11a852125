#pragma once

#include "plat/_internal/backend/native/Handle.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace plat::_internal::backend::native {

struct CairoSurface;  // Opaque; a 32-bit premultiplied ARGB image surface in memory.

struct CairoSurfaceRelease {
    void operator()(CairoSurface* surface) const noexcept;
};
using CairoSurfaceHandle = Handle<CairoSurface*, CairoSurfaceRelease>;

struct CairoRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// Straight (not premultiplied) colour, each channel in [0, 1].
struct CairoColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
};

// A fully transparent image; an empty handle when cairo refuses the size (negative, or past its limit).
CairoSurfaceHandle plat_cairo_image_create(int width, int height);

// Paints `rect` over the surface in `color`, blended over what is there. False on an empty handle or when
// cairo fails to draw.
bool plat_cairo_fill_rect(const CairoSurfaceHandle& surface, const CairoRect& rect, const CairoColor& color);

// The pixel at (x, y) as 0xAARRGGBB with premultiplied colour; nothing when (x, y) is outside the surface.
std::optional<std::uint32_t> plat_cairo_read_pixel(const CairoSurfaceHandle& surface, int x, int y);

// A cairo ARGB32 surface over pixels owned by someone else (a window surface); they must outlive it.
CairoSurfaceHandle plat_cairo_image_surface_create_for_data(void* pixels, int width, int height, int stride);
// The same over pixels that `release` lets go of: cairo calls it once, when the surface itself goes (after
// the last context or pattern on it), so the pixels live exactly as long as anything can draw into them.
// On failure `release` runs at once.
CairoSurfaceHandle plat_cairo_image_surface_create_for_data(void* pixels, int width, int height, int stride,
                                                            std::function<void()> release);
// Tells cairo that the pixels were written behind its back.
// The size of an image surface in pixels; 0 for an empty handle.
int plat_cairo_image_surface_get_width(const CairoSurfaceHandle& surface);
int plat_cairo_image_surface_get_height(const CairoSurfaceHandle& surface);
void plat_cairo_surface_mark_dirty(const CairoSurfaceHandle& surface);
// Writes pending drawing into the pixels.
void plat_cairo_surface_flush(const CairoSurfaceHandle& surface);

}  // namespace plat::_internal::backend::native
