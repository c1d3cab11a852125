/*
 * Turns weighted sums of noise octaves into opaque pixels. The constructor holds the octave count
 * in range and has calculateOctaves fill the frequency and weight tables; the factor it leaves in
 * persistence_max is what noiseToColor scales by, so the tables come before a colour is asked for.
 * color packs up to three converted channels into one pixel, and stitching takes such a pixel and
 * mixes in pixels it reads back from the bitmap. The static functions are plain arithmetic that
 * touches no object state.
 */
#include "kite/display/_internal/AbstractNoise.h"

#include <algorithm>
#include <cmath>

#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"

namespace kite::display::_internal {

AbstractNoise::AbstractNoise(int32_t, int32_t octaves_, int32_t channels_, bool grayscale_, double falloff,
                             bool stitch_, double stitchThreshold)
    : octaves(std::clamp(octaves_, 1, MAX_OCTAVES)), stitch(stitch_), stitch_threshold(stitchThreshold),
      channels(channels_), grayscale(grayscale_) {
    // Runs after the initialiser list because octaves is its loop bound.
    calculateOctaves(falloff);
}

double AbstractNoise::calculateOctaves(double falloff) {
    octaves_frequencies = rt::make<rt::Array>();
    octaves_persistences = rt::make<rt::Array>();
    double sum = 0;
    // octaves is a public field, so the constructor's clamp may no longer hold when the tables are
    // rebuilt.
    const int32_t count = std::clamp(octaves, 1, MAX_OCTAVES);
    for (int32_t i = 0; i < count; ++i) {
        const double weight = std::pow(falloff, i);
        octaves_frequencies->push(rt::Dynamic(std::pow(2.0, i)));
        octaves_persistences->push(rt::Dynamic(weight));
        sum += weight;
    }
    // With falloff 0.5 and 3 octaves the weights are 1, 0.5 and 0.25, so the factor is 1 / 1.75.
    persistence_max = 1 / sum;
    return persistence_max;
}

void AbstractNoise::fill(BitmapData*, double, double, double) {}

int32_t AbstractNoise::noiseToColor(double value) const {
    // With two octaves of weight 1 the factor is 0.5, so a sum of 1 gives (0.5 + 1) × 128 = 192,
    // and a sum of 0 gives 128.
    return std::clamp(rt::num::truncToInt32((value * persistence_max + 1) * 128), 0, 255);
}

int32_t AbstractNoise::color(std::optional<double> red, std::optional<double> green,
                             std::optional<double> blue) const {
    // A present value of 0 is mid-level 128, unlike an absent channel.
    const uint32_t r = red ? noiseToColor(*red) : 0, g = green ? noiseToColor(*green) : 0,
                   b = blue ? noiseToColor(*blue) : 0;
    return static_cast<int32_t>(0xFF000000u | (r << 16) | (g << 8) | b);
}

namespace {
int32_t clamped(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
}  // namespace

int32_t AbstractNoise::stitching(BitmapData* bitmap, int32_t c, int32_t x, int32_t y, int32_t sw, int32_t sh,
                                 int32_t w, int32_t h) const {
    int32_t ch[3] = {(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF};
    // f is the share the current colour keeps; the pixel q gets the rest. At w = 100, sw = 10, x =
    // 95, the pixel at x = 5 is mixed in half and half.
    auto blend = [&](int32_t q, double f) {
        const int32_t qc[3] = {(q >> 16) & 0xFF, (q >> 8) & 0xFF, q & 0xFF};
        for (int i = 0; i < 3; ++i) ch[i] = rt::num::truncToInt32(qc[i] * (1 - f) + ch[i] * f);
    };
    // In 64 bits: the band sizes and positions arrive by name too.
    if (int64_t{x} > int64_t{w} - sw && bitmap) blend(bitmap->getPixel32(clamped(int64_t{w} - x), y), double(int64_t{w} - x) / sw);
    // Works on the channels the right band has already blended, so a corner pixel gets both mixes.
    if (int64_t{y} > int64_t{h} - sh && bitmap) blend(bitmap->getPixel32(x, clamped(int64_t{h} - y)), double(int64_t{h} - y) / sh);
    return static_cast<int32_t>(0xFF000000u | (uint32_t(ch[0] & 0xFF) << 16) | (uint32_t(ch[1] & 0xFF) << 8) |
                                uint32_t(ch[2] & 0xFF));
}

// Input at or below 0 is lowered by 1 before truncation: −0.5 becomes −1.5, then −1.
int32_t AbstractNoise::fastfloor(double x) { return rt::num::truncToInt32(x > 0 ? x : x - 1); }

int32_t AbstractNoise::mixI(int32_t a, int32_t b, double t) { return rt::num::truncToInt32((1 - t) * a + b * t); }

double AbstractNoise::dot2d(const rt::Array* g, double x, double y) {
    // A null gradient counts as zeros, which makes the product 0 for finite coordinates.
    auto e = [g](int32_t i) { return g ? g->get(i).toNumber() : 0.0; };
    return e(0) * x + e(1) * y;
}

double AbstractNoise::dot(const rt::Array* g, double x, double y, double z) {
    auto e = [g](int32_t i) { return g ? g->get(i).toNumber() : 0.0; };
    return e(0) * x + e(1) * y + e(2) * z;
}

void AbstractNoise::registerClass() {
    using A = AbstractNoise;
    rt::ClassBuilder<A>("kite.display._internal.AbstractNoise")
        .constructor<int32_t, int32_t, int32_t, bool, double, bool, double>(rt::defaults(false, 0.05))
        .field("octaves", &A::octaves)
        .field("stitch", &A::stitch)
        .field("stitch_threshold", &A::stitch_threshold)
        .field("channels", &A::channels)
        .field("grayscale", &A::grayscale)
        .field("octaves_frequencies", &A::octaves_frequencies)
        .field("octaves_persistences", &A::octaves_persistences)
        .field("persistence_max", &A::persistence_max)
        .method("calculateOctaves", &A::calculateOctaves)
        .method("fill", &A::fill)
        .method("color", &A::color)
        .method("noiseToColor", &A::noiseToColor)
        .method("stitching", &A::stitching)
        .staticMethod("fade", &A::fade)
        .staticMethod("fastfloor", &A::fastfloor)
        .staticMethod("mix", &A::mix)
        .staticMethod("mixI", &A::mixI)
        .staticMethod("dot2d", &A::dot2d)
        .staticMethod("dot", &A::dot);
}

}  // namespace kite::display::_internal
