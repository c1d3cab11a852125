// Filter parameters as library data gives them (any doubles, NaN and the infinities included; matrices of
// any length; any channel codes and map sizes) through the constructors, the setters, every GPU pass and
// the CPU forms on small rasters; and Perlin fills with fuzzed seeds, octaves, bases and stitching. Under
// ASan and UBSan nothing may crash, overflow or read outside the pixels.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "FuzzInput.h"
#include "kite/display/BitmapData.h"
#include "kite/display/_internal/PerlinNoise.h"
#include "kite/filters/BlurFilter.h"
#include "kite/filters/ColorMatrixFilter.h"
#include "kite/filters/ConvolutionFilter.h"
#include "kite/filters/DisplacementMapFilter.h"
#include "kite/filters/DropShadowFilter.h"
#include "kite/filters/GlowFilter.h"
#include "runtime/Registry.h"
#include "runtime/Thrown.h"

namespace {

using kite::display::BitmapData;
using namespace kite::filters;

// Turns the raw input into argument values. The extremes are cases of their own, because plain
// bytes would seldom spell out an infinity or the largest int32.
struct Reader : fuzz::Input {
    using fuzz::Input::Input;
    // Two of the six choices are the int32 limits, where a negation or an added 1 overflows; one
    // is any int32; the other three stay within -128 to 127, so that ordinary values come up too.
    int32_t integer() {
        switch (below(6)) {
            case 0: return std::numeric_limits<int32_t>::min();
            case 1: return std::numeric_limits<int32_t>::max();
            case 2: return takeBigEndian<int32_t>();
            default: return take<int8_t>();
        }
    }
    // Half of the ten choices are values that do not convert to an int32: NaN, the infinities and
    // 1e300 of either sign. The others are eighths from -128 to 127.875.
    double number() {
        switch (below(10)) {
            case 0: return std::numeric_limits<double>::quiet_NaN();
            case 1: return std::numeric_limits<double>::infinity();
            case 2: return -std::numeric_limits<double>::infinity();
            case 3: return 1e300;
            case 4: return -1e300;
            default: {
                // Read in a statement of its own, since C++ leaves the order of the operands of +
                // open: the same input must give the same number with every compiler. A byte of -3
                // and then 5 eighths give -2.375.
                const int whole = take<int8_t>();
                return whole + below(8) * 0.125;
            }
        }
    }
    // Null, or 0 to 23 entries, some of them a string where a number is expected.
    rt::Ref<rt::Array> list() {
        if (below(8) == 0) return nullptr;
        auto a = rt::make<rt::Array>();
        for (int i = below(24); i > 0; --i) a->push(below(16) == 0 ? rt::Dynamic(rt::String("x")) : rt::Dynamic(number()));
        return a;
    }
    // 0 to 6 a side; a side of 0 makes a bitmap without pixels.
    rt::Ref<BitmapData> bitmap() {
        auto b = rt::make<BitmapData>(below(7), below(7), flag(), integer());
        // The disposed bitmap is still returned, so callers also get one whose pixels were
        // released.
        if (below(16) == 0) b->dispose();
        return b;
    }
};

// Builds one of six filters. The setters run after the constructor with fresh values, so a filter
// can reach states that its constructor arguments alone did not give.
rt::Ref<BitmapFilter> makeFilter(Reader& r) {
    switch (r.below(6)) {
        case 0: {
            auto f = rt::make<BlurFilter>(r.number(), r.number(), r.integer());
            f->set_blurX(r.number());
            f->set_quality(r.integer());
            return f;
        }
        case 1: {
            auto f = rt::make<GlowFilter>(r.integer(), r.number(), r.number(), r.number(), r.number(), r.integer(),
                                          r.flag(), r.flag());
            f->set_blurY(r.number());
            f->set_strength(r.number());
            f->set_inner(r.flag());
            return f;
        }
        case 2: {
            auto f = rt::make<DropShadowFilter>(r.number(), r.number(), r.integer(), r.number(), r.number(), r.number(),
                                                r.number(), r.integer(), r.flag(), r.flag(), r.flag());
            f->set_angle(r.number());
            f->set_distance(r.number());
            f->set_hideObject(r.flag());
            return f;
        }
        case 3: {
            auto f = rt::make<ColorMatrixFilter>(r.list());
            if (r.flag()) f->set_matrix(r.list());
            return f;
        }
        case 4: {
            auto f = rt::make<ConvolutionFilter>(r.integer(), r.integer(), r.list(), r.number(), r.number(), r.flag());
            // A matrix that the setter refuses with a Thrown does not end the input: the filter is
            // used as the failed call left it. The constructor stands outside the try.
            try {
                f->set_matrix(r.list());
            } catch (const rt::Thrown&) {
            }
            return f;
        }
        default: {
            std::optional<kite::geom::Point> point;
            // Without the flag the filter gets an empty optional instead of a point.
            if (r.flag()) point = kite::geom::Point(r.number(), r.number());
            auto f = rt::make<DisplacementMapFilter>(r.bitmap(), point, r.integer(), r.integer(), r.number(),
                                                     r.number(), rt::String(), r.integer(), r.number());
            f->set_componentX(r.integer());
            f->smooth_ = r.flag();
            return f;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader r(data, size);
    if (r.flag()) {
        auto filter = makeFilter(r);
        // The cap bounds the loop below, since fuzzed settings may influence the pass count.
        const int32_t passes = std::min(filter->numShaderPasses_, 64);
        auto copy = rt::make<BitmapData>(4, 4);
        // Goes one index below the first pass and, under the cap, one beyond the last: 3 passes
        // give p from -1 to 3.
        for (int32_t p = -1; p <= passes; ++p) filter->initShader_(nullptr, p, copy);
        filter->clone();

        auto source = r.bitmap(), dest = r.bitmap();
        const kite::geom::Rectangle rect(r.number(), r.number(), r.number(), r.number());
        const kite::geom::Point point(r.number(), r.number());
        // The filter runs twice on the same bitmaps, directly and then through the bitmap's own
        // method, so the second run meets a destination the first may have written.
        filter->applyFilter_(dest, source, rect, point);
        source->applyFilter(dest.get(), rect, point, filter.get());
    } else {
        auto b = r.bitmap();
        // The remainder keeps the sign, so the second argument lies between -39 and 39: the int32
        // minimum gives -8, the maximum 7.
        kite::display::_internal::PerlinNoise noise(r.integer(), r.integer() % 40, r.integer(), r.flag(), r.number(),
                                                    r.flag(), r.number());
        noise.fill(b.get(), r.number(), r.number(), r.number());
    }
    // One process runs many inputs, so both branches end here, with a reset before the next.
    rt::Registry::reset();
    return 0;
}
