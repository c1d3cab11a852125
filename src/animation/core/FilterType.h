#pragma once
// A child's filter as a library stores it: the kind (the filter class of the same name in kite.filters)
// and its parameters by position, already converted to the types the filter's constructor takes.
#include <cstdint>
#include <vector>

#include "runtime/Dynamic.h"

namespace animation::core {

struct FilterType {
    enum Kind : int32_t { BlurFilter, ColorMatrixFilter, DropShadowFilter, GlowFilter };
    Kind kind = BlurFilter;
    std::vector<rt::Dynamic> params;

    // Parameter i, or null past the end.
    rt::Dynamic param(std::size_t i) const { return i < params.size() ? params[i] : rt::Dynamic(); }
    // Registers the enumeration's constructor names.
    static void registerClass();
};

}  // namespace animation::core
