#pragma once
// The byte buffer's error values: `OutsideBounds`, thrown when a position, offset or count does not fit
// the buffer. Registered as the enumeration "plat.utils.BytesError".
#include "runtime/Dynamic.h"

namespace plat::utils {

struct BytesError {
    enum Value : int32_t { OutsideBounds = 0 };
    static rt::EnumValue value(Value v);
    [[noreturn]] static void throwOutsideBounds();
    static void registerClass();
};

}  // namespace plat::utils
