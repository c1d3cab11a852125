/*
 * Forwards drawing calls to the native cairo functions through the one context handle the object
 * holds. The constructor fills that handle, recreate replaces it and dispose empties it, while the
 * other methods only pass it on.
 */
#include "plat/graphics/cairo/Cairo.h"

#include "runtime/ClassBuilder.h"

namespace plat::graphics::cairo {

namespace native = plat::_internal::backend::native;

Cairo::Cairo(const Surface& target) : context_(native::plat_cairo_create(target)) {}

// The new context is created before the assignment replaces the old handle. Save levels pushed on
// the old context do not carry over, so a restore must not be paired across this call.
void Cairo::recreate(const Surface& target) { context_ = native::plat_cairo_create(target); }

void Cairo::save() { native::plat_cairo_save(context_); }

void Cairo::restore() { native::plat_cairo_restore(context_); }

void Cairo::flush() { native::plat_cairo_flush_target(context_); }

void Cairo::paint() { native::plat_cairo_paint(context_); }

void Cairo::setSourceRGBA(double red, double green, double blue, double alpha) {
    native::plat_cairo_set_source_rgba(context_, red, green, blue, alpha);
}

int32_t Cairo::get_status() const { return native::plat_cairo_status(context_); }

// Only the handle is emptied; the object remains, and recreate can give it a new context.
void Cairo::dispose() { context_.reset(); }

// No constructor by name: a target surface exists only inside the platform layer.
void Cairo::registerClass() {
    rt::ClassBuilder<Cairo>("plat.graphics.cairo.Cairo")
        .property("status", &Cairo::get_status)
        .method("dispose", &Cairo::dispose)
        .method("flush", &Cairo::flush)
        .method("paint", &Cairo::paint)
        .method("restore", &Cairo::restore)
        .method("save", &Cairo::save)
        .method("setSourceRGBA", &Cairo::setSourceRGBA);
}

}  // namespace plat::graphics::cairo
