#pragma once
// ArrayBuffer is the byte buffer (Bytes) itself; these are the few operations it adds.
#include <optional>

#include "plat/utils/Bytes.h"

namespace plat::utils {

using ArrayBuffer = Bytes;

struct ArrayBuffers {
    // Fresh zero-filled storage of byteLength bytes (none counts as 0).
    static rt::Ref<Bytes> _new(std::optional<std::int32_t> byteLength);
    static std::int32_t get_byteLength(const Bytes& buffer) noexcept { return buffer.length; }
    // True for a typed-array view; false for null and anything else.
    static bool isView(const rt::Dynamic& value) noexcept;
    // A copy of bytes begin to end - 1: begin below 0 counts as 0, end absent or past the length as
    // the length; an empty (never null) buffer when nothing remains.
    static rt::Ref<Bytes> slice(const Bytes& buffer, std::int32_t begin, std::optional<std::int32_t> end = std::nullopt);
    static void registerClass();
};

// Signed 16-bit reads and writes at a byte offset, low byte first; the caller keeps both bytes inside
// the buffer. The _BE pair puts the high byte first.
struct ArrayBufferIO {
    static std::int32_t getInt16(const Bytes& buffer, std::int32_t byteOffset) noexcept {
        const std::uint8_t* p = buffer.getData() + byteOffset;
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
    }
    static void setInt16(const Bytes& buffer, std::int32_t byteOffset, std::int32_t value) noexcept {
        std::uint8_t* p = buffer.getData() + byteOffset;
        p[0] = static_cast<std::uint8_t>(value);
        p[1] = static_cast<std::uint8_t>(value >> 8);
    }
    static std::int32_t getInt16_BE(const Bytes& buffer, std::int32_t byteOffset) noexcept {
        const std::uint8_t* p = buffer.getData() + byteOffset;
        return static_cast<std::int16_t>(static_cast<std::uint16_t>((p[0] << 8) | p[1]));
    }
    static void setInt16_BE(const Bytes& buffer, std::int32_t byteOffset, std::int32_t value) noexcept {
        std::uint8_t* p = buffer.getData() + byteOffset;
        p[0] = static_cast<std::uint8_t>(value >> 8);
        p[1] = static_cast<std::uint8_t>(value);
    }
    static void registerClass();
};

}  // namespace plat::utils
