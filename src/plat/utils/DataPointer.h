#pragma once
// A native address carried as a double (0: none), as native calls that take raw memory receive it.
// Pointers do not keep what they point into alive: the buffer must stay held, and unchanged in size,
// while the address is in use.
#include <cstdint>

#include "plat/utils/BytePointerData.h"

namespace plat::utils {

class ArrayBufferView;

struct DataPointer {
    static double _new(double value) noexcept { return value; }
    static double fromInt(std::int32_t value) noexcept { return value; }
    // 0 for no pointer or no bytes; else the storage address plus offset (an empty storage gets one
    // byte first, so the address is never 0; the buffer's length stays).
    static double fromBytesPointer(const BytePointerData* pointer);
    // 0 for no view or a view without a buffer; else the buffer's address plus byteOffset.
    static double fromArrayBufferView(const ArrayBufferView* view);
    static double fromArrayBuffer(const Bytes* buffer) { return fromBytes(buffer); }
    static double fromBytes(const Bytes* bytes);
    static double fromBytesData(BytesData* data);
    static double fromPlatBytes(const Bytes* bytes) { return fromBytes(bytes); }
    // A number is its own native value; anything else 0.
    static double fromCFFIPointer(const rt::Dynamic& pointer);
    // Reads the whole file into a buffer kept in a process-wide table (until the statics reset), so the
    // address stays valid; 0 when the file is missing or empty.
    static double fromFile(const rt::String& path);

    static double withOffset_(double pointer, std::int32_t offset);
    static double plus(double a, std::int32_t b) { return withOffset_(a, b); }
    static double minus(double a, std::int32_t b);
    static double plusPointer(double a, double b);
    static double minusPointer(double a, double b);

    static bool equals(double a, std::int32_t b) noexcept { return a == b; }
    static bool equalsPointer(double a, double b) noexcept { return a == b; }
    static bool notEquals(double a, std::int32_t b) noexcept { return a != b; }
    static bool notEqualsPointer(double a, double b) noexcept { return a != b; }
    static bool greaterThan(double a, std::int32_t b) noexcept { return a > b; }
    static bool greaterThanOrEqual(double a, std::int32_t b) noexcept { return a >= b; }
    static bool lessThan(double a, std::int32_t b) noexcept { return a < b; }
    static bool lessThanOrEqual(double a, std::int32_t b) noexcept { return a <= b; }
    static bool greaterThanPointer(double a, double b);
    static bool greaterThanOrEqualPointer(double a, double b);
    static bool lessThanPointer(double a, double b);
    static bool lessThanOrEqualPointer(double a, double b);

    static void registerClass();
};

}  // namespace plat::utils
