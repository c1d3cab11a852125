#pragma once
// What any octave noise needs: the octave table (frequency 2^i, weight falloff^i, and the factor that
// brings a weighted sum back to −1..1), the channel options, the conversion of noise to colour and the
// edge blend that makes a fill tile. Its own fill draws nothing.
#include <cstdint>

#include "kite/display/BitmapData.h"
#include "runtime/Array.h"

namespace kite::display::_internal {

class AbstractNoise : public rt::Object {
public:
    // Octave counts are held to 1–32: none would give an infinite factor, and past 32 the weights vanish.
    static constexpr int32_t MAX_OCTAVES = 32;

    AbstractNoise(int32_t seed, int32_t octaves, int32_t channels, bool grayscale, double falloff,
                  bool stitch = false, double stitch_threshold = 0.05);

    int32_t octaves = 1;
    bool stitch = false;
    double stitch_threshold = 0.05;
    int32_t channels = 0;  // bits: 1 red, 2 green, 4 blue
    bool grayscale = false;
    rt::Ref<rt::Array> octaves_frequencies;
    rt::Ref<rt::Array> octaves_persistences;
    double persistence_max = 0;

    // Rebuilds the octave tables; returns persistence_max.
    double calculateOctaves(double falloff);
    virtual void fill(BitmapData* bitmap, double x, double y, double z);

    // An opaque ARGB pixel of the channel values; an absent channel is 0.
    int32_t color(std::optional<double> red, std::optional<double> green, std::optional<double> blue) const;
    // (value × persistence_max + 1) × 128, truncated and held to 0–255 (a full sum would give 256, which
    // would spill into the next channel up).
    int32_t noiseToColor(double value) const;
    // Blends the pixel at (x, y) of the right and bottom bands towards the already written pixel as far
    // from the left or top edge; the result is opaque.
    int32_t stitching(BitmapData* bitmap, int32_t color, int32_t x, int32_t y, int32_t stitchWidth,
                      int32_t stitchHeight, int32_t width, int32_t height) const;

    static double fade(double t) { return ((t * 6 - 15) * t + 10) * t * t * t; }
    static int32_t fastfloor(double x);
    static double mix(double a, double b, double t) { return (1 - t) * a + b * t; }
    static int32_t mixI(int32_t a, int32_t b, double t);
    static double dot2d(const rt::Array* g, double x, double y);
    static double dot(const rt::Array* g, double x, double y, double z);

    static void registerClass();
};

}  // namespace kite::display::_internal
