#pragma once
// Fractal improved Perlin noise (the 2002 reference algorithm and permutation): for each pixel the sum
// of the octaves of 3D noise, one lattice cell of the first octave spanning 32 pixels, mapped to the
// selected channels and written as an opaque pixel. The seed picks where the pixel grid starts in noise
// space, through three steps of the minimal standard generator.
#include <array>

#include "kite/display/_internal/AbstractNoise.h"

namespace kite::display::_internal {

class PerlinNoise : public AbstractNoise {
public:
    PerlinNoise(int32_t seed, int32_t octaves, int32_t channels, bool grayscale, double falloff, bool stitch = false,
                double stitch_threshold = 0.05);

    std::array<int32_t, 512> p_perm{};
    double x_offset = 0;
    double y_offset = 0;
    double z_offset = 0;
    double base_factor = 0.03125;

    void setSeed(int32_t seed);
    // One sample, about −1..1; 0 at whole coordinates. Lattice cells come from a floating-point remainder,
    // so any coordinate (infinite and NaN ones included) gives a cell inside the table.
    double noise(double x, double y, double z) const;
    void fill(BitmapData* bitmap, double x, double y, double z) override;

    // The reference permutation of 0–255, twice.
    static const std::array<int32_t, 512> P;

    static void registerClass();
};

}  // namespace kite::display::_internal
