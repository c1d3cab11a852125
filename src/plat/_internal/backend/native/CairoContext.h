#pragma once
// cairo drawing contexts: the owning handle and the calls on it. Each call on an empty handle does
// nothing (the status reads as cairo's null-pointer error).
#include "plat/_internal/backend/native/CairoSurface.h"
#include "plat/_internal/backend/native/Handle.h"

struct _cairo;

namespace plat::_internal::backend::native {

struct CairoContextRelease {
    void operator()(_cairo* cr) const noexcept;
};
using CairoContextHandle = Handle<_cairo*, CairoContextRelease>;

// A cairo context drawing into the surface; empty when cairo refuses. The context holds its own
// reference to the surface, so the surface handle may be released first.
CairoContextHandle plat_cairo_create(const CairoSurfaceHandle& surface);
void plat_cairo_save(const CairoContextHandle& cr);
void plat_cairo_restore(const CairoContextHandle& cr);
// Straight colour, each channel in [0, 1].
void plat_cairo_set_source_rgba(const CairoContextHandle& cr, double red, double green, double blue, double alpha);
void plat_cairo_paint(const CairoContextHandle& cr);
// cairo's status code of the context (0 is success).
int plat_cairo_status(const CairoContextHandle& cr);
// Writes pending drawing into the pixels of the context's target surface.
void plat_cairo_flush_target(const CairoContextHandle& cr);

}  // namespace plat::_internal::backend::native
