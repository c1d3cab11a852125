// Drawing data from fuzz bytes (non-finite, huge and negative values, negative and huge indices, short
// vectors) played onto a Graphics through records, paths, quads and triangles, then rasterised,
// hit-tested and outlined as a mask. The bounds stay finite and every cairo context stays usable.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "FuzzInput.h"
#include "kite/Classes.h"
#include "kite/Vector.h"
#include "kite/display/BitmapData.h"
#include "kite/display/Graphics.h"
#include "kite/display/GraphicsBitmapFill.h"
#include "kite/display/GraphicsEndFill.h"
#include "kite/display/GraphicsGradientFill.h"
#include "kite/display/GraphicsPath.h"
#include "kite/display/GraphicsQuadPath.h"
#include "kite/display/GraphicsSolidFill.h"
#include "kite/display/GraphicsStroke.h"
#include "kite/display/GraphicsTrianglePath.h"
#include "kite/display/Shape.h"
#include "kite/display/_internal/CairoGraphics.h"
#include "plat/graphics/cairo/Cairo.h"
#include "runtime/Array.h"
#include "runtime/Thrown.h"

namespace {

namespace native = plat::_internal::backend::native;
using namespace kite::display;

// Turns the input into drawing arguments. Each helper mixes ordinary values with awkward ones, so
// that one input can get past simple guards and still bring a bad number to the deeper drawing
// code.
struct Reader : fuzz::Input {
    using fuzz::Input::Input;
    // Small values mostly, and now and then one that a drawing must survive.
    double number() {
        // Selector values 0 to 5 give the special numbers and 7 to 15 share the wide range. That
        // range, -64 to 192, reaches past both ends of the 128 raster cap set below, so shapes are
        // clipped as well as drawn whole.
        switch (below(16)) {
            case 0: return std::numeric_limits<double>::quiet_NaN();
            case 1: return INFINITY;
            case 2: return -INFINITY;
            case 3: return 1e300;
            case 4: return -1e9;
            case 5: return 1e7;
            case 6: return range(-8, 8);
            default: return range(-64, 192);
        }
    }
    int32_t integer() {
        // The three highest byte values are kept for extremes. The others wrap to -2 to 13: byte 0
        // gives -2 and byte 20 gives 20 % 16 - 2 = 2. Small indices can thus be valid, negative or
        // just past the end of a short vector.
        uint8_t b = byte();
        if (b == 255) return INT32_MAX;
        if (b == 253) return 300;  // a ratio past 255
        if (b == 254) return INT32_MIN;
        return int32_t(b % 16) - 2;
    }
    rt::Ref<kite::_Vector::FloatVector> floats() {
        // A null vector is a different case from an empty one, which the length below can also
        // give. Lengths run to 23 and need not be even, so a coordinate pair may be cut short.
        if (below(8) == 0) return nullptr;
        auto v = rt::make<kite::_Vector::FloatVector>();
        for (int n = below(24); n > 0; --n) v->push(number());
        return v;
    }
    rt::Ref<kite::_Vector::IntVector> ints() {
        if (below(4) == 0) return nullptr;
        auto v = rt::make<kite::_Vector::IntVector>();
        for (int n = below(12); n > 0; --n) v->push(integer());
        return v;
    }
    // Gives 0 to 3, or no value when the remainder is 4: byte 7 gives 2, byte 9 gives nothing. An
    // absent option therefore comes up beside the set ones.
    std::optional<int32_t> code() {
        uint8_t b = byte();
        return b % 5 == 4 ? std::nullopt : std::optional<int32_t>(b % 5);
    }
};

// The text goes out before the abort, which the fuzzer reports as a crash. Both raster checks use
// the same text, so only the stack tells the first pass from the second.
void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "failed: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The fuzzer calls this function many times in one process, and the static makes registration
    // happen on the first call only.
    static bool registered = (kite::registerClasses(), true);
    (void)registered;
    // A small raster cap keeps every raster cheap.
    Graphics::maxTextureWidth = Graphics::maxTextureHeight = 128;
    Reader in(data, size);
    auto shape = rt::make<Shape>();
    Graphics& g = shape->get_graphics();
    auto bitmap = rt::make<BitmapData>(1 + in.below(8), 1 + in.below(8), true, 0x80FF8040);
    // Records are only collected in the loop and played together after it, while cases 8 to 10
    // draw on g at once. Direct drawing therefore comes before all recorded drawing, whatever the
    // order of the steps.
    rt::Array records;
    for (int step = 0; step < 64 && !in.empty(); ++step) {
        // The try sits inside the loop, so a refused call costs one step and the records gathered
        // so far are kept.
        try {
            switch (in.below(12)) {
                case 0: records.push(rt::Dynamic(rt::make<GraphicsSolidFill>(in.integer(), in.number()))); break;
                case 1: {
                    auto colors = rt::make<kite::_Vector::NativeArray<int32_t>>();
                    auto alphas = rt::make<kite::_Vector::NativeArray<double>>();
                    auto ratios = rt::make<kite::_Vector::NativeArray<int32_t>>();
                    // The three lengths are read separately, each 0 to 3, so the arrays can
                    // disagree, such as three colors with one alpha.
                    for (int n = in.below(4); n > 0; --n) colors->items.push_back(in.integer());
                    for (int n = in.below(4); n > 0; --n) alphas->items.push_back(in.number());
                    for (int n = in.below(4); n > 0; --n) ratios->items.push_back(in.integer());
                    auto m = rt::make<rt::Boxed<kite::geom::Matrix>>(in.number(), in.number(), in.number(),
                                                                       in.number(), in.number(), in.number());
                    records.push(rt::Dynamic(
                        rt::make<GraphicsGradientFill>(in.code(), colors, alphas, ratios, m, in.code(), in.code(), in.number())));
                    break;
                }
                case 2: {
                    // Any of the six components may be zero, NaN or infinite, so the matrix may
                    // have no inverse.
                    auto m = rt::make<rt::Boxed<kite::geom::Matrix>>(in.number(), in.number(), in.number(),
                                                                       in.number(), in.number(), in.number());
                    records.push(rt::Dynamic(rt::make<GraphicsBitmapFill>(bitmap, m, in.flag(), in.flag())));
                    break;
                }
                case 3: records.push(rt::Dynamic(rt::make<GraphicsEndFill>())); break;
                case 4: {
                    // The fill belongs to the stroke and is not pushed as a record of its own.
                    auto fill = rt::make<GraphicsSolidFill>(in.integer(), in.number());
                    records.push(rt::Dynamic(rt::make<GraphicsStroke>(in.number(), false, in.code(), in.code(),
                                                                      in.code(), in.number(), fill)));
                    break;
                }
                // Commands and coordinates have unrelated lengths, so up to 11 commands may meet
                // too few coordinates, or a null vector.
                case 5: records.push(rt::Dynamic(rt::make<GraphicsPath>(in.ints(), in.floats(), in.code()))); break;
                case 6: records.push(rt::Dynamic(rt::make<GraphicsQuadPath>(in.floats(), in.ints(), in.floats()))); break;
                case 7:
                    records.push(rt::Dynamic(rt::make<GraphicsTrianglePath>(in.floats(), in.ints(), in.floats(), in.code())));
                    break;
                case 8: g.drawPath(in.ints(), in.floats(), in.code()); break;
                case 9: g.drawQuads(in.floats(), in.ints(), in.floats()); break;
                case 10: g.drawTriangles(in.floats(), in.ints(), in.floats(), in.code()); break;
                // An empty value among the records makes the playback meet an element that is no
                // drawing record.
                default: records.push(rt::Dynamic()); break;
            }
        } catch (const rt::Thrown&) {
            // drawTriangles' documented refusal of a vertex count that is no multiple of 3.
        }
    }
    // A throw here may leave the drawing half built. The checks below still run on it, since
    // whatever was accepted must hold.
    try {
        g.drawGraphicsData(records);
    } catch (const rt::Thrown&) {
    }

    // A drawing may have no bounds, and then there is nothing to check.
    if (g.bounds_) {
        const auto& b = *g.bounds_;
        check(std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.width) && std::isfinite(b.height), "finite bounds");
    }
    kite::display::_internal::CairoGraphics::Renderer renderer;
    renderer.worldAlpha = in.byte() / 255.0;
    kite::display::_internal::CairoGraphics::render(g, renderer);
    // A cairo context keeps its first error and ignores later drawing, so one look at the status
    // after the pass covers every call made on it. Zero means success. There may be no context
    // when nothing was rasterised.
    if (g.cairo_) check(native::plat_cairo_status(g.cairo_->native_()) == 0, "raster context usable");
    const kite::geom::Matrix identity;
    // The points may be NaN or infinite too. The answers are dropped because only getting through
    // the test matters.
    for (int k = 0; k < 4; ++k) (void)g.hitTest_(in.number(), in.number(), true, identity);
    // The mask gets a context of its own, so an error in it cannot be confused with one in the
    // raster.
    auto mask = rt::make<plat::graphics::cairo::Cairo>(native::plat_cairo_image_create(4, 4));
    kite::display::_internal::CairoGraphics::renderMask(g, *mask);
    check(native::plat_cairo_status(mask->native_()) == 0, "mask context usable");
    // A second pass over the same raster after a change.
    g.lineTo(in.number(), in.number());
    kite::display::_internal::CairoGraphics::render(g, renderer);
    // The context is read from g again, so the check applies to the one it holds after the second
    // pass.
    if (g.cairo_) check(native::plat_cairo_status(g.cairo_->native_()) == 0, "raster context usable");
    return 0;
}
