#pragma once
// A per-channel colour transform: a handle over 20 32-bit floats in the 4 × 5 layout of a colour matrix.
// Multipliers sit in elements 0, 6, 12, 18; offsets in 4, 9, 14, 19, stored divided by 255. Copies share
// the array. The image colour transform asks for one 256-entry lookup table per channel; the four tables
// are shared by every matrix (main thread only) and refilled on each request.
#include <cstdint>

#include "plat/utils/TypedArray.h"

namespace plat::math {

class ColorMatrix {
public:
    // Shares `data` when it is a Float32Array of 20 elements; otherwise a new identity array.
    explicit ColorMatrix(utils::Float32Array data = {});

    // The matrix's own array: a ColorMatrix and its array are one object.
    const utils::Float32Array& data() const noexcept { return data_; }

    ColorMatrix clone() const;
    // A null matrix throws "Invalid .set call. either view, or array must be not-null.".
    void copyFrom(const ColorMatrix* other);
    void identity();
    // The second acts first: multipliers multiply, each offset becomes this offset + this multiplier ×
    // the second's offset.
    void concat(const ColorMatrix& second);
    // Outside 0–19 both report "Index N out of bounds [0, ..., 19]" through the log; a read gives 0 and a
    // write changes nothing.
    double get(int32_t index) const;
    double set(int32_t index, double value);

    double get_redMultiplier() const { return data_.get(0); }
    double set_redMultiplier(double v) { data_.set(0, v); return v; }
    double get_greenMultiplier() const { return data_.get(6); }
    double set_greenMultiplier(double v) { data_.set(6, v); return v; }
    double get_blueMultiplier() const { return data_.get(12); }
    double set_blueMultiplier(double v) { data_.set(12, v); return v; }
    double get_alphaMultiplier() const { return data_.get(18); }
    double set_alphaMultiplier(double v) { data_.set(18, v); return v; }
    double get_redOffset() const { return data_.get(4) * 255; }
    double set_redOffset(double v) { data_.set(4, v / 255); return v; }
    double get_greenOffset() const { return data_.get(9) * 255; }
    double set_greenOffset(double v) { data_.set(9, v / 255); return v; }
    double get_blueOffset() const { return data_.get(14) * 255; }
    double set_blueOffset(double v) { data_.set(14, v / 255); return v; }
    double get_alphaOffset() const { return data_.get(19) * 255; }
    double set_alphaOffset(double v) { data_.set(19, v / 255); return v; }
    // The offsets as 0xRRGGBB, unmasked: an offset outside 0–255 spills into its neighbours.
    int32_t get_color() const;
    // Sets the three colour offsets from the value and the three colour multipliers to 0.
    int32_t set_color(int32_t value);

    // The channel's shared 256-entry table, refilled from this matrix.
    const utils::UInt8Array& getRedTable() const;
    const utils::UInt8Array& getGreenTable() const;
    const utils::UInt8Array& getBlueTable() const;
    // Entry 0 stays 0 whatever the offset.
    const utils::UInt8Array& getAlphaTable() const;

    static void registerClass();

private:
    utils::Float32Array data_;
};

}  // namespace plat::math
