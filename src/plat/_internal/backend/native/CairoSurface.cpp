/*
 * Wraps cairo image surfaces, and the contexts and patterns made from them, in owning handles. A
 * surface either has its own pixels or draws into memory passed in; a context made from it does
 * the drawing. The first error in a context sticks and turns its later drawing calls into no-ops,
 * so one status check at the end covers a whole run of calls. Code that touches the pixels
 * directly must flush before it and mark the surface dirty after writing.
 */
#include "plat/_internal/backend/native/CairoSurface.h"
#include "plat/_internal/backend/native/CairoContext.h"

#include <cairo.h>

#include <cstddef>
#include <cstring>

namespace plat::_internal::backend::native {

// Owns one reference to the cairo surface. Contexts and patterns hold their own, so the cairo
// surface can outlive this wrapper.
struct CairoSurface {
    cairo_surface_t* cairo = nullptr;
};


// Needs a non-null surface, since the member is read before the wrapper is deleted.
void CairoSurfaceRelease::operator()(CairoSurface* surface) const noexcept {
    cairo_surface_destroy(surface->cairo);
    delete surface;
}

int plat_cairo_image_surface_get_width(const CairoSurfaceHandle& surface) {
    return surface ? cairo_image_surface_get_width(surface.get()->cairo) : 0;
}

int plat_cairo_image_surface_get_height(const CairoSurfaceHandle& surface) {
    return surface ? cairo_image_surface_get_height(surface.get()->cairo) : 0;
}

CairoSurfaceHandle plat_cairo_image_create(int width, int height) {
    // cairo never returns null: a size it refuses gives an "error surface" that must still be destroyed.
    cairo_surface_t* cairo = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(cairo) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(cairo);
        return {};
    }
    return CairoSurfaceHandle(new CairoSurface{cairo});
}

bool plat_cairo_fill_rect(const CairoSurfaceHandle& surface, const CairoRect& rect, const CairoColor& color) {
    if (!surface) return false;
    // A context per call keeps no drawing state between calls; cairo makes them cheaply.
    CairoContextHandle cr(cairo_create(surface.get()->cairo));
    // No status check is needed between these steps: if creating the context failed, they do
    // nothing and the final status reports it.
    cairo_set_source_rgba(cr.get(), color.red, color.green, color.blue, color.alpha);
    cairo_rectangle(cr.get(), rect.x, rect.y, rect.width, rect.height);
    cairo_fill(cr.get());
    return cairo_status(cr.get()) == CAIRO_STATUS_SUCCESS;
}

std::optional<std::uint32_t> plat_cairo_read_pixel(const CairoSurfaceHandle& surface, int x, int y) {
    if (!surface) return std::nullopt;
    cairo_surface_t* cairo = surface.get()->cairo;
    if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(cairo) || y >= cairo_image_surface_get_height(cairo))
        return std::nullopt;
    // Drawing may still be pending inside cairo; flushing makes the memory hold it.
    cairo_surface_flush(cairo);
    // The stride is in bytes and may exceed width * 4. With a stride of 48, pixel (3, 2) starts at
    // 2 * 48 + 3 * 4 = 108. Widening y first keeps the product from overflowing int on large
    // images.
    const unsigned char* row =
        cairo_image_surface_get_data(cairo) + static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(cairo);
    // ARGB32 pixels are native-endian 32-bit words; memcpy reads one without breaking aliasing rules.
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof pixel);
    return pixel;
}

void CairoContextRelease::operator()(_cairo* cr) const noexcept { cairo_destroy(cr); }

CairoContextHandle plat_cairo_create(const CairoSurfaceHandle& surface) {
    if (!surface) return {};
    // The context holds its own reference to the surface, so the surface handle may go first.
    cairo_t* cr = cairo_create(surface.get()->cairo);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        return {};
    }
    return CairoContextHandle(cr);
}

// The stride must be a multiple of 4 and hold a full row, so at least 400 bytes for a width of
// 100; otherwise cairo returns an error surface and the result is empty.
CairoSurfaceHandle plat_cairo_image_surface_create_for_data(void* pixels, int width, int height, int stride) {
    cairo_surface_t* s = cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32,
                                                             width, height, stride);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return {};
    }
    return CairoSurfaceHandle(new CairoSurface{s});
}

CairoSurfaceHandle plat_cairo_image_surface_create_for_data(void* pixels, int width, int height, int stride,
                                                            std::function<void()> release) {
    // cairo identifies user data by the address of the key, not its content, so the key has to be
    // static.
    static const cairo_user_data_key_t key{};
    CairoSurfaceHandle surface = plat_cairo_image_surface_create_for_data(pixels, width, height, stride);
    if (!surface) {
        if (release) release();
        return surface;
    }
    // The callback moves to the heap because it has to outlive this call; destroy runs it and then
    // frees it.
    auto* held = new std::function<void()>(std::move(release));
    auto destroy = [](void* data) {
        auto* f = static_cast<std::function<void()>*>(data);
        if (*f) (*f)();
        delete f;
    };
    if (cairo_surface_set_user_data(surface.get()->cairo, &key, held, destroy) != CAIRO_STATUS_SUCCESS) {
        // cairo has not taken the callback when this fails, so it is run and freed here, once.
        destroy(held);
        return {};
    }
    return surface;
}

// Call this after writing pixels directly, and flush before writing, so that cairo neither
// overwrites them nor uses stale cached content.
void plat_cairo_surface_mark_dirty(const CairoSurfaceHandle& surface) {
    if (surface) cairo_surface_mark_dirty(surface.get()->cairo);
}

void plat_cairo_surface_flush(const CairoSurfaceHandle& surface) {
    if (surface) cairo_surface_flush(surface.get()->cairo);
}

void plat_cairo_save(const CairoContextHandle& cr) {
    if (cr) cairo_save(cr.get());
}

// Each restore needs an earlier save; an unmatched one puts the context into a lasting error
// state.
void plat_cairo_restore(const CairoContextHandle& cr) {
    if (cr) cairo_restore(cr.get());
}

void plat_cairo_set_source_rgba(const CairoContextHandle& cr, double red, double green, double blue, double alpha) {
    if (cr) cairo_set_source_rgba(cr.get(), red, green, blue, alpha);
}

// Covers the whole current clip with the source and ignores the path.
void plat_cairo_paint(const CairoContextHandle& cr) {
    if (cr) cairo_paint(cr.get());
}

// An empty handle reports an error rather than success, so a failed creation is not mistaken for a
// working context.
int plat_cairo_status(const CairoContextHandle& cr) {
    return cr ? static_cast<int>(cairo_status(cr.get())) : static_cast<int>(CAIRO_STATUS_NULL_POINTER);
}

// The target is borrowed from the context, so it is not destroyed here.
void plat_cairo_flush_target(const CairoContextHandle& cr) {
    if (cr) cairo_surface_flush(cairo_get_target(cr.get()));
}

// The pattern references the surface instead of copying it, so the surface handle may go first.
CairoPatternHandle plat_cairo_pattern_create_for_surface(const CairoSurfaceHandle& surface) {
    if (!surface) return {};
    cairo_pattern_t* p = cairo_pattern_create_for_surface(surface.get()->cairo);
    if (cairo_pattern_status(p) != CAIRO_STATUS_SUCCESS) {
        cairo_pattern_destroy(p);
        return {};
    }
    return CairoPatternHandle(p);
}

}  // namespace plat::_internal::backend::native
