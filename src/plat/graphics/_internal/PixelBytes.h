#pragma once
// Byte buffers and pixel arrays made from bytes the codecs produced, without copying them again.
#include <cstdint>
#include <vector>

#include "plat/utils/TypedArray.h"

namespace plat::graphics::_internal {

// A buffer that takes over the bytes.
inline rt::Ref<utils::Bytes> bytesOf(std::vector<std::uint8_t> bytes) {
    const auto length = static_cast<std::int32_t>(bytes.size());
    return rt::make<utils::Bytes>(length, rt::make<utils::BytesData>(std::move(bytes)));
}

// A UInt8Array over the whole of a buffer that takes over the bytes (an empty view for no bytes).
inline utils::UInt8Array pixelArrayOf(std::vector<std::uint8_t> bytes) {
    return utils::UInt8Array::fromBytes(bytesOf(std::move(bytes)));
}

// A zero-filled UInt8Array of `length` bytes (an empty view for 0).
inline utils::UInt8Array pixelArray(std::int64_t length) {
    return pixelArrayOf(std::vector<std::uint8_t>(static_cast<std::size_t>(length), 0));
}

// The bytes the view covers.
inline std::int64_t byteLength(const utils::UInt8Array& a) noexcept { return a ? a->byteLength.value() : 0; }

}  // namespace plat::graphics::_internal
