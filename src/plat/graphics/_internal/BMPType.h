#pragma once
// The layouts the BMP encoder writes: RGB (24 bits, the default), BITFIELD (32 bits with bit masks),
// ICO (icon image data). Registered as the enumeration "plat._internal.format.BMPType".
#include <cstdint>

#include "runtime/Dynamic.h"

namespace plat::graphics::_internal {

enum class BMPType : std::int32_t { RGB = 0, BITFIELD = 1, ICO = 2 };

struct BMPTypes {
    // "BMPType." and the value's name; null outside the three.
    static rt::String toString(BMPType t);
    static rt::EnumValue toEnum(BMPType t);
    static void registerClass();
};

}  // namespace plat::graphics::_internal
