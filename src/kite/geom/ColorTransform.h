#pragma once
// Per-channel colour adjustment: a channel value v becomes v·multiplier + offset.
#include <array>
#include <cstdint>
#include <vector>

#include "plat/utils/TypedArray.h"
#include "runtime/String.h"
#include "runtime/ByNameTraits.h"

namespace kite::geom {

class ColorTransform {
public:
    double alphaMultiplier = 1;
    double alphaOffset = 0;
    double blueMultiplier = 1;
    double blueOffset = 0;
    double greenMultiplier = 1;
    double greenOffset = 0;
    double redMultiplier = 1;
    double redOffset = 0;

    constexpr ColorTransform() noexcept = default;
    constexpr ColorTransform(double redMultiplier, double greenMultiplier = 1, double blueMultiplier = 1,
                             double alphaMultiplier = 1, double redOffset = 0, double greenOffset = 0,
                             double blueOffset = 0, double alphaOffset = 0) noexcept
        : alphaMultiplier(alphaMultiplier), alphaOffset(alphaOffset), blueMultiplier(blueMultiplier),
          blueOffset(blueOffset), greenMultiplier(greenMultiplier), greenOffset(greenOffset),
          redMultiplier(redMultiplier), redOffset(redOffset) {}

    // The colour offsets packed as 0xRRGGBB, unmasked: offsets beyond 0..255 spill into other bits.
    int32_t get_color() const noexcept;
    // Sets the colour offsets from the value and the colour multipliers to 0; alpha is kept.
    int32_t set_color(int32_t value);
    // This transform becomes t followed by this transform.
    void concat(const ColorTransform& t) noexcept;
    rt::String toString() const;

    ColorTransform clone_() const noexcept { return *this; }
    void copyFrom_(const ColorTransform& t) noexcept { *this = t; }
    void identity_() noexcept { *this = ColorTransform(); }
    // Multipliers multiplied, offsets added: not concat.
    void combine_(const ColorTransform& t) noexcept;
    // Multipliers inverted (0 becomes 1), offsets negated; the offsets are not divided.
    void invert_() noexcept;
    // Exact comparison, alphaMultiplier skipped when asked; an absent transform is never equal.
    bool equals_(const ColorTransform* t, bool ignoreAlphaMultiplier = false) const noexcept;
    bool isDefault_(bool ignoreAlphaMultiplier = false) const noexcept {
        return redMultiplier == 1 && greenMultiplier == 1 && blueMultiplier == 1 &&
               (ignoreAlphaMultiplier || alphaMultiplier == 1) && redOffset == 0 && greenOffset == 0 &&
               blueOffset == 0 && alphaOffset == 0;
    }
    // Multipliers at 0..3 of the first array, offsets at 0..3 of the second; short arrays grow.
    void setArrays_(std::vector<double>& multipliers, std::vector<double>& offsets) const;
    // Fills and returns the one 20-element colour-matrix array shared by every colour transform (valid
    // until the next call): factors at 0, 6, 12, 18; offsets / 255 at 4, 9, 14, 19; the other twelve
    // elements are never written and stay 0.
    plat::utils::Float32Array toPlatColorMatrix_() const;

    static void registerClass();
};

}  // namespace kite::geom

template <>
struct rt::Boxable<kite::geom::ColorTransform> {
    static constexpr std::string_view name = "kite.geom.ColorTransform";
};
