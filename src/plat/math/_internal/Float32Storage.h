#pragma once
// A counted array of 32-bit floats: the storage behind Matrix4 and ColorMatrix until the typed arrays
// exist. It keeps the reading rules of a Float32Array: reads widen to double, writes round to the nearest
// float, indices are the caller's to check. Swapping it for Float32Array changes the type name and the
// length accessor only.
#include <cstdint>
#include <vector>

#include "runtime/Object.h"

namespace plat::math::_internal {

class Float32Storage final : public rt::Object {
public:
    explicit Float32Storage(int32_t length) : data_(length > 0 ? static_cast<size_t>(length) : 0, 0.0f) {}

    int32_t get_length() const noexcept { return static_cast<int32_t>(data_.size()); }
    double get(int32_t i) const noexcept { return data_[static_cast<size_t>(i)]; }
    void set(int32_t i, double v) noexcept { data_[static_cast<size_t>(i)] = static_cast<float>(v); }
    float* data() noexcept { return data_.data(); }
    const float* data() const noexcept { return data_.data(); }

private:
    std::vector<float> data_;
};

}  // namespace plat::math::_internal
