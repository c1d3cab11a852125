/*
 * Draws through a Cairo context onto small in-memory surfaces and checks the resulting pixels and
 * status codes. Most cases set a source colour, paint the whole surface, then read the result back
 * from the surface handle they kept, not from the context. The last case needs no drawing: it
 * registers the runtime classes and assigns a field by name through reflection.
 */
#include "plat/graphics/cairo/Cairo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "plat/Classes.h"
#include "plat/graphics/RenderContext.h"
#include "plat/graphics/_internal/NativeOpenGLRenderContext.h"
#include "runtime/Anon.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"

namespace plat::graphics::cairo {
namespace {

namespace native = plat::_internal::backend::native;

// Packed as 0xAARRGGBB with full alpha, so premultiplying leaves the colour bytes unchanged.
constexpr std::uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kBlack = 0xFF000000;

// A failed read yields 1, which equals none of the three colours, so it fails the comparison.
std::uint32_t pixel(const native::CairoSurfaceHandle& s) { return native::plat_cairo_read_pixel(s, 1, 1).value_or(1); }

TEST(CairoTest, RestoreBringsBackTheSavedSource) {
    auto surface = native::plat_cairo_image_create(4, 4);
    auto cr = rt::make<Cairo>(surface);
    cr->setSourceRGBA(1, 0, 0, 1);
    cr->save();
    cr->setSourceRGBA(0, 0, 1, 1);
    cr->restore();
    cr->paint();
    EXPECT_EQ(cr->get_status(), 0);
    EXPECT_EQ(pixel(surface), kRed);
}

TEST(CairoTest, RecreateDrawsIntoTheNewTargetWithAFreshState) {
    auto first = native::plat_cairo_image_create(4, 4), second = native::plat_cairo_image_create(8, 2);
    auto cr = rt::make<Cairo>(first);
    cr->setSourceRGBA(0, 0, 1, 1);
    cr->paint();
    // Red must not survive the switch: if it did, the second surface would read red instead of
    // black.
    cr->setSourceRGBA(1, 0, 0, 1);
    cr->recreate(second);
    cr->paint();  // cairo's initial source: opaque black
    EXPECT_EQ(pixel(first), kBlue);
    EXPECT_EQ(pixel(second), kBlack);
}

TEST(CairoTest, FlushWritesIntoPixelsOwnedElsewhere) {
    std::vector<std::uint32_t> pixels(3 * 2, 0);
    // The stride is in bytes: 3 pixels of 4 bytes give 12, so rows have no padding and all 6 words
    // get painted.
    auto surface = native::plat_cairo_image_surface_create_for_data(pixels.data(), 3, 2, 3 * 4);
    auto cr = rt::make<Cairo>(surface);
    surface.reset();  // the context keeps its target alive
    cr->setSourceRGBA(0, 0, 1, 1);
    cr->paint();
    // Cairo may defer drawing, so flush before reading the vector directly.
    cr->flush();
    EXPECT_EQ(pixels, std::vector<std::uint32_t>(6, kBlue));
}

TEST(CairoTest, WithoutANativeContextEveryCallDoesNothing) {
    native::CairoSurfaceHandle none;
    auto cr = rt::make<Cairo>(none);
    cr->save();
    cr->setSourceRGBA(1, 0, 0, 1);
    cr->paint();
    cr->restore();
    cr->flush();
    EXPECT_NE(cr->get_status(), 0);
    EXPECT_FALSE(cr->native_());
    // A usable target later makes it usable.
    auto surface = native::plat_cairo_image_create(2, 2);
    cr->recreate(surface);
    cr->paint();
    EXPECT_EQ(cr->get_status(), 0);
    EXPECT_EQ(pixel(surface), kBlack);
}

TEST(CairoTest, RenderContextFieldTakesOnlyACairoByName) {
    rt::Registry::reset();
    plat::registerClasses();
    auto context = rt::make<RenderContext>();
    auto cr = rt::make<Cairo>(native::plat_cairo_image_create(1, 1));
    rt::Reflect::setField(rt::Dynamic(context), rt::String("cairo"), rt::Dynamic(cr));
    EXPECT_EQ(context->cairo, cr);
    EXPECT_EQ(rt::Reflect::field(rt::Dynamic(cr), "status").toInt(), 0);
    // A RenderContext is the wrong type here, and assigning it clears the field instead of keeping
    // the earlier cr.
    rt::Reflect::setField(rt::Dynamic(context), rt::String("cairo"), rt::Dynamic(context));
    EXPECT_FALSE(context->cairo);
    // Registration is global state, so it is cleared for later tests.
    rt::Registry::reset();
}

}  // namespace
}  // namespace plat::graphics::cairo
