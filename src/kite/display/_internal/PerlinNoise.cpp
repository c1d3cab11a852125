/*
 * Fills a bitmap with the weighted sum of several octaves of gradient noise. The constructor turns
 * the seed into three offsets, and fill adds them to the coordinates of every pixel. For each
 * pixel, fill calls noise once per octave and needed channel, then passes the sums through color
 * and, if asked, stitching before writing. The sample function itself depends only on its
 * coordinates and the permutation table, so the seed moves the picture within one fixed noise
 * field.
 */
#include "kite/display/_internal/PerlinNoise.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"

namespace kite::display::_internal {

namespace {

constexpr std::array<int32_t, 256> PERMUTATION = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// Two copies let noise add indices without wrapping them. A table value and a cell are each at
// most 255, so a sum is at most 510, and the +1 neighbor reaches 511, the last entry.
constexpr std::array<int32_t, 512> doubled() {
    std::array<int32_t, 512> p{};
    for (int i = 0; i < 512; ++i) p[i] = PERMUTATION[i % 256];
    return p;
}

// The lattice cell of a floored coordinate, 0–255; a coordinate too large to be finite gives cell 0.
inline int32_t cellOf(double floored) {
    // fmod keeps the sign of its dividend, so negative cells are shifted up: -1 becomes 255, and
    // the lattice continues across zero without a seam.
    double r = std::fmod(floored, 256.0);
    if (r < 0) r += 256;
    return r >= 0 && r < 256 ? static_cast<int32_t>(r) : 0;
}

// The dot product of the offset with a gradient picked by the low four bits of the hash. Hash 5
// takes u = x and v = z; bit 0 negates u and bit 1 is clear, so the result is z - x.
inline double grad(int32_t hash, double x, double y, double z) {
    const int32_t h = hash & 15;
    const double u = h < 8 ? x : y;
    const double v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
    return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
}

inline double lerp(double t, double a, double b) { return a + t * (b - a); }

}  // namespace

const std::array<int32_t, 512> PerlinNoise::P = doubled();

PerlinNoise::PerlinNoise(int32_t seed, int32_t octaves, int32_t channels, bool grayscale, double falloff, bool stitch,
                         double stitchThreshold)
    : AbstractNoise(seed, octaves, channels, grayscale, falloff, stitch, stitchThreshold), p_perm(P) {
    setSeed(seed);
}

void PerlinNoise::setSeed(int32_t seed) {
    // The products are computed in double, where they stay exact: even the largest seed times
    // 16807 is far below 2^53. Seed 1 gives 16807, 282475249 and 1622650073; seed 0 gives three
    // zeros, and a negative seed gives negative offsets.
    constexpr double M = 2147483647, A = 16807;
    x_offset = std::trunc(std::fmod(seed * A, M));
    y_offset = std::trunc(std::fmod(x_offset * A, M));
    z_offset = std::trunc(std::fmod(y_offset * A, M));
}

double PerlinNoise::noise(double x, double y, double z) const {
    const double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    const int32_t X = cellOf(fx), Y = cellOf(fy), Z = cellOf(fz);
    x -= fx;
    y -= fy;
    z -= fz;
    const double u = fade(x), v = fade(y), w = fade(z);
    const auto& p = p_perm;
    // Hashes the eight cell corners in the order x, y, z: A and B are the two x sides, the second
    // letter picks the y side, and +1 below picks the far z side.
    const int32_t A = p[X] + Y, AA = p[A] + Z, AB = p[A + 1] + Z, B = p[X + 1] + Y, BA = p[B] + Z, BB = p[B + 1] + Z;
    // Blends along x, then y, then z. Each gradient gets the offset from its own corner, hence the
    // - 1 on the far sides.
    return lerp(w,
                lerp(v, lerp(u, grad(p[AA], x, y, z), grad(p[BA], x - 1, y, z)),
                     lerp(u, grad(p[AB], x, y - 1, z), grad(p[BB], x - 1, y - 1, z))),
                lerp(v, lerp(u, grad(p[AA + 1], x, y, z - 1), grad(p[BA + 1], x - 1, y, z - 1)),
                     lerp(u, grad(p[AB + 1], x, y - 1, z - 1), grad(p[BB + 1], x - 1, y - 1, z - 1))));
}

void PerlinNoise::fill(BitmapData* bitmap, double sx, double sy, double sz) {
    if (!bitmap || !bitmap->readable) return;  // every write would be ignored
    const int32_t width = bitmap->width, height = bitmap->height;
    // Bands wider than the bitmap blend every column (or row); negative ones none.
    const int32_t stitchWidth = std::clamp(rt::num::truncToInt32(width * stitch_threshold), 0, width);
    // At a threshold of 0.05, a height of 100 gives a band of 5.
    const int32_t stitchHeight = std::clamp(rt::num::truncToInt32(height * stitch_threshold), 0, height);
    // Only the three color bits count, so a channel mask of 13 gives 2.
    const int32_t channelCount = std::popcount(static_cast<uint32_t>(channels & 7));
    const int32_t count = std::clamp(octaves, 1, MAX_OCTAVES);
    std::vector<double> frequency(count), persistence(count);
    // Read once here instead of for each pixel. A missing table gives zeros, which makes every sum
    // 0.
    for (int32_t i = 0; i < count; ++i) {
        frequency[i] = octaves_frequencies ? octaves_frequencies->get(i).toNumber() : 0.0;
        persistence[i] = octaves_persistences ? octaves_persistences->get(i).toNumber() : 0.0;
    }
    const double x0 = base_factor * sx + x_offset;
    double y = base_factor * sy + y_offset;
    const double z = base_factor * sz + z_offset;
    for (int32_t py = 0; py < height; ++py, y += base_factor) {
        double x = x0;
        for (int32_t px = 0; px < width; ++px, x += base_factor) {
            double s[3] = {0, 0, 0};
            for (int32_t i = 0; i < count; ++i) {
                const double f = frequency[i], p = persistence[i];
                s[0] += noise(f * x, f * y, f * z) * p;
                if (grayscale) continue;
                // The further channels sample the same field 1 and 2 units away; with a
                // base_factor of 0.03125 that is 32 and 64 pixels along both axes.
                if (channelCount >= 2) s[1] += noise(f * (x + 1), f * (y + 1), f * z) * p;
                if (channelCount == 3) s[2] += noise(f * (x + 2), f * (y + 2), f * z) * p;
            }
            int32_t pixel = 0;
            if (grayscale) {
                pixel = color(s[0], s[0], s[0]);
            } else if (channelCount > 0) {
                // The sums go to the selected channels in ascending order. A mask of 5 puts s[0]
                // in the first and s[1] in the third, and the second stays without a value.
                std::optional<double> rgb[3];
                int32_t next = 0;
                for (int32_t c = 0; c < 3; ++c)
                    if (channels & (1 << c)) rgb[c] = s[next++];
                pixel = color(rgb[0], rgb[1], rgb[2]);
            }
            // At this point the bitmap already holds the pixels before this one in row order, so
            // another scan order would change what stitching can read from it.
            if (stitch) pixel = stitching(bitmap, pixel, px, py, stitchWidth, stitchHeight, width, height);
            bitmap->setPixel32(px, py, pixel);
        }
    }
}

void PerlinNoise::registerClass() {
    using N = PerlinNoise;
    // The two defaults repeat those of the constructor declaration in the header; change them
    // together.
    rt::ClassBuilder<N, AbstractNoise>("kite.display._internal.PerlinNoise")
        .constructor<int32_t, int32_t, int32_t, bool, double, bool, double>(rt::defaults(false, 0.05))
        .field("x_offset", &N::x_offset)
        .field("y_offset", &N::y_offset)
        .field("z_offset", &N::z_offset)
        .field("base_factor", &N::base_factor)
        .method("setSeed", &N::setSeed)
        .method("noise", &N::noise)
        .staticProperty("P", &P);
}

}  // namespace kite::display::_internal
