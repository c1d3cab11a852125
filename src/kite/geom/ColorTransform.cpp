/*
 * Combines, inverts, compares and exports colour transforms made of a multiplier and an offset per
 * channel. Two ways of joining them exist and must not be mixed up: concat applies one transform
 * after the other, while combine_ treats multipliers and offsets separately, and invert_ undoes
 * only the latter. The matrix export fills one array shared by all transforms, which the
 * registry's reset drops.
 */
#include "kite/geom/ColorTransform.h"

#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"

namespace kite::geom {

int32_t ColorTransform::get_color() const noexcept {
    using rt::num::wrapToInt32;
    // The offsets become unsigned before shifting, so negative ones shift without trouble. A
    // greenOffset of 256 lands on bit 16 and reads as a red of 1.
    uint32_t r = static_cast<uint32_t>(wrapToInt32(redOffset)), g = static_cast<uint32_t>(wrapToInt32(greenOffset));
    uint32_t b = static_cast<uint32_t>(wrapToInt32(blueOffset));
    return static_cast<int32_t>((r << 16) | (g << 8) | b);
}

// 0x336699 gives offsets 51, 102 and 153. Bits above the low 24 are masked away, so the returned
// colour can differ from the argument: 0xFF336699 comes back as 0x336699.
int32_t ColorTransform::set_color(int32_t value) {
    redOffset = (value >> 16) & 0xFF;
    greenOffset = (value >> 8) & 0xFF;
    blueOffset = value & 0xFF;
    redMultiplier = greenMultiplier = blueMultiplier = 0;
    return get_color();
}

void ColorTransform::concat(const ColorTransform& t) noexcept {
    // Offsets first, scaled by the old multipliers.
    redOffset = redMultiplier * t.redOffset + redOffset;
    greenOffset = greenMultiplier * t.greenOffset + greenOffset;
    blueOffset = blueMultiplier * t.blueOffset + blueOffset;
    alphaOffset = alphaMultiplier * t.alphaOffset + alphaOffset;
    // Multipliers change last because the offsets above need the old ones. With 0.5 and 10 here
    // and 2 and 20 in t, the offset is 0.5 × 20 + 10 = 20; the updated multiplier of 1 would have
    // given 30.
    redMultiplier *= t.redMultiplier;
    greenMultiplier *= t.greenMultiplier;
    blueMultiplier *= t.blueMultiplier;
    alphaMultiplier *= t.alphaMultiplier;
}

rt::String ColorTransform::toString() const {
    using rt::num::toText;
    return rt::String("(redMultiplier=" + toText(redMultiplier) + ", greenMultiplier=" + toText(greenMultiplier) +
                      ", blueMultiplier=" + toText(blueMultiplier) + ", alphaMultiplier=" + toText(alphaMultiplier) +
                      ", redOffset=" + toText(redOffset) + ", greenOffset=" + toText(greenOffset) +
                      ", blueOffset=" + toText(blueOffset) + ", alphaOffset=" + toText(alphaOffset) + ")");
}

// The order of the two transforms does not matter here. Multiplier 0.5 with offset 10 and
// multiplier 2 with offset 20 give 1 and 30, where concat gives 1 and 20.
void ColorTransform::combine_(const ColorTransform& t) noexcept {
    redMultiplier = t.redMultiplier * redMultiplier;
    greenMultiplier = t.greenMultiplier * greenMultiplier;
    blueMultiplier = t.blueMultiplier * blueMultiplier;
    alphaMultiplier = t.alphaMultiplier * alphaMultiplier;
    redOffset = t.redOffset + redOffset;
    greenOffset = t.greenOffset + greenOffset;
    blueOffset = t.blueOffset + blueOffset;
    alphaOffset = t.alphaOffset + alphaOffset;
}

void ColorTransform::invert_() noexcept {
    // A multiplier of 0 has no inverse; 1 stands in for it and avoids an infinity. Multiplier 2
    // with offset 10 becomes 0.5 and -10, which combine_ brings back to 1 and 0.
    auto inv = [](double m) { return m == 0 ? 1.0 : 1 / m; };
    redMultiplier = inv(redMultiplier);
    greenMultiplier = inv(greenMultiplier);
    blueMultiplier = inv(blueMultiplier);
    alphaMultiplier = inv(alphaMultiplier);
    redOffset = -redOffset;
    greenOffset = -greenOffset;
    blueOffset = -blueOffset;
    alphaOffset = -alphaOffset;
}

// A NaN in a compared field makes the result false, even when a transform is compared with itself.
bool ColorTransform::equals_(const ColorTransform* t, bool ignoreAlphaMultiplier) const noexcept {
    return t && redMultiplier == t->redMultiplier && greenMultiplier == t->greenMultiplier &&
           blueMultiplier == t->blueMultiplier && (ignoreAlphaMultiplier || alphaMultiplier == t->alphaMultiplier) &&
           redOffset == t->redOffset && greenOffset == t->greenOffset && blueOffset == t->blueOffset &&
           alphaOffset == t->alphaOffset;
}

void ColorTransform::setArrays_(std::vector<double>& multipliers, std::vector<double>& offsets) const {
    // Arrays that are already longer keep their size and whatever they hold from index 4 on.
    if (multipliers.size() < 4) multipliers.resize(4);
    if (offsets.size() < 4) offsets.resize(4);
    multipliers[0] = redMultiplier, multipliers[1] = greenMultiplier;
    multipliers[2] = blueMultiplier, multipliers[3] = alphaMultiplier;
    offsets[0] = redOffset, offsets[1] = greenOffset, offsets[2] = blueOffset, offsets[3] = alphaOffset;
}

namespace {
// Empty until toPlatColorMatrix_ first needs it, and emptied again by the reset hook.
plat::utils::Float32Array gPlatColorMatrix;
}  // namespace

plat::utils::Float32Array ColorTransform::toPlatColorMatrix_() const {
    if (!gPlatColorMatrix) gPlatColorMatrix = plat::utils::Float32Array(20);
    const plat::utils::Float32Array& m = gPlatColorMatrix;
    // Four rows of five, so the factor of channel c sits at 6c and its offset at 5c + 4. An offset
    // of 51 is stored as 0.2.
    m.set(0, redMultiplier);
    m.set(4, redOffset / 255);
    m.set(6, greenMultiplier);
    m.set(9, greenOffset / 255);
    m.set(12, blueMultiplier);
    m.set(14, blueOffset / 255);
    m.set(18, alphaMultiplier);
    m.set(19, alphaOffset / 255);
    return m;
}

}  // namespace kite::geom

namespace kite::geom {

void ColorTransform::registerClass() {
    // An omitted or null multiplier is 1, an omitted offset 0.
    rt::ClassBuilder<ColorTransform>("kite.geom.ColorTransform")
        .constructor<double, double, double, double, double, double, double, double>(
            rt::defaults(1.0, 1.0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0))
        .field("alphaMultiplier", &ColorTransform::alphaMultiplier)
        .field("alphaOffset", &ColorTransform::alphaOffset)
        .field("blueMultiplier", &ColorTransform::blueMultiplier)
        .field("blueOffset", &ColorTransform::blueOffset)
        .field("greenMultiplier", &ColorTransform::greenMultiplier)
        .field("greenOffset", &ColorTransform::greenOffset)
        .field("redMultiplier", &ColorTransform::redMultiplier)
        .field("redOffset", &ColorTransform::redOffset)
        .property("color", &ColorTransform::get_color, &ColorTransform::set_color)
        .method("concat", &ColorTransform::concat)
        .method("toString", &ColorTransform::toString)
        .method("__clone", &ColorTransform::clone_)
        .method("__copyFrom", &ColorTransform::copyFrom_)
        .method("__identity", &ColorTransform::identity_)
        .method("__combine", &ColorTransform::combine_)
        .method("__invert", &ColorTransform::invert_)
        .method("__equals", &ColorTransform::equals_)
        .method("__isDefault", &ColorTransform::isDefault_)
        .method("__toPlatColorMatrix", &ColorTransform::toPlatColorMatrix_);
    // After a reset the next export allocates a new array instead of reusing the old one.
    rt::Registry::addResetHook([] { gPlatColorMatrix = plat::utils::Float32Array(); });
}

}  // namespace kite::geom
