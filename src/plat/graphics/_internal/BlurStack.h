#pragma once
// One entry of the stack blur's ring of window entries: the four bytes of a pixel, by position, and the
// next entry. The blur itself keeps its rings in plain arrays; this object is the entry by name.
#include <cstdint>

#include "runtime/Object.h"

namespace plat::graphics::_internal {

class BlurStack : public rt::Object {
public:
    int32_t r = 0;
    int32_t g = 0;
    int32_t b = 0;
    int32_t a = 0;
    rt::Ref<BlurStack> n;
};

}  // namespace plat::graphics::_internal
