#pragma once
// The typed arrays' error values: `RangeError`, thrown as the value itself when an offset or a count
// does not fit a view's buffer. Text form "TAError.RangeError".
#include "runtime/Dynamic.h"

namespace plat::utils {

struct TAError {
    enum Value : int32_t { RangeError = 0 };
    static rt::EnumValue value(Value v);
    static rt::String toString(Value v);
    [[noreturn]] static void throwRangeError();
    static void registerClass();
};

}  // namespace plat::utils
