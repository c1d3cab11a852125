#pragma once
// Contiguous, counted bytes with a length: the pixel storage of image buffers and the result of the image
// encoders. It stands where the byte buffers and typed arrays of the platform layer will go: replacing it
// changes this type's name and the two accessors `data()` and `length()` at their users.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/Object.h"

namespace plat::_internal::graphics {

class ByteStore final : public rt::Object {
public:
    ByteStore() = default;
    // `length` zero bytes.
    explicit ByteStore(size_t length) : bytes_(length, 0) {}
    explicit ByteStore(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    uint8_t* data() noexcept { return bytes_.data(); }
    const uint8_t* data() const noexcept { return bytes_.data(); }
    size_t length() const noexcept { return bytes_.size(); }
    std::vector<uint8_t>& vector() noexcept { return bytes_; }
    const std::vector<uint8_t>& vector() const noexcept { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace plat::_internal::graphics
