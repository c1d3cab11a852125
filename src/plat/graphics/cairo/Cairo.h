#pragma once
// A cairo drawing context: a thin object over one native cairo context that follows the cairo API. A
// software window draws through one; the window points it at a new target surface when its pixels
// move or change size. Without a native context (cairo refused the target) every call does nothing
// and `status` reports cairo's null-pointer error.
#include <cstdint>

#include "plat/_internal/backend/native/CairoContext.h"
#include "runtime/Object.h"

namespace plat::graphics::cairo {

class Cairo : public rt::Object {
public:
    using Surface = plat::_internal::backend::native::CairoSurfaceHandle;
    using Context = plat::_internal::backend::native::CairoContextHandle;

    // A context drawing into `target`.
    explicit Cairo(const Surface& target);

    // Replaces the native context by a new one on `target`; the drawing state starts afresh.
    void recreate(const Surface& target);
    // Pushes and pops the drawing state (source, transform, clip, ...).
    void save();
    void restore();
    // Writes pending drawing into the target's pixels.
    void flush();
    void paint();
    void setSourceRGBA(double red, double green, double blue, double alpha);
    // cairo's status code: 0 while the context is usable.
    int32_t get_status() const;
    // Releases the native context now (its target's pixels are about to go); later calls do nothing.
    void dispose();

    // The native context, for the drawing calls of the renderers; empty without one.
    const Context& native_() const noexcept { return context_; }

    static void registerClass();

private:
    Context context_;
};

}  // namespace plat::graphics::cairo
