#pragma once
// The software drawing context of a window: a cairo context over the window's surface. Drawing code takes
// the native context; the window points it at a new surface when the surface's address or size changes.
#include "plat/_internal/backend/native/Handle.h"
#include "runtime/Object.h"

struct _cairo;

namespace plat::_internal::backend::native {

struct CairoContextRelease {
    void operator()(_cairo* cr) const noexcept;
};
using CairoContextHandle = Handle<_cairo*, CairoContextRelease>;

class NativeCairo : public rt::Object {
public:
    CairoContextHandle context;
    _cairo* native() const noexcept { return context.get(); }
};

struct CairoSurface;
struct CairoSurfaceRelease;

// A cairo context drawing into the surface; empty when cairo refuses.
CairoContextHandle plat_cairo_create(const Handle<CairoSurface*, CairoSurfaceRelease>& surface);
// Paints the whole clip in one colour (straight alpha, channels in [0, 1]). False without a context.
bool plat_cairo_paint_rgba(const NativeCairo& target, double red, double green, double blue, double alpha);

}  // namespace plat::_internal::backend::native
