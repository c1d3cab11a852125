#pragma once
// The comparisons and the wrapping sum that key codes and scan codes offer as plain integers.
#include <cstdint>

namespace plat::ui::_internal {

struct CodeOperators {
    static bool gt(int32_t a, int32_t b) { return a > b; }
    static bool gte(int32_t a, int32_t b) { return a >= b; }
    static bool lt(int32_t a, int32_t b) { return a < b; }
    static bool lte(int32_t a, int32_t b) { return a <= b; }
    static int32_t plus(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
};

}  // namespace plat::ui::_internal
