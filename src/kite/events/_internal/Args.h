#pragma once
// Reading the optional arguments of a by-name construction: an omitted or null argument takes the
// class's default, which a plain conversion from null would not give (a bool default of true).
#include "runtime/Function.h"
#include "runtime/Number.h"

namespace kite::events::_internal {


inline bool boolArg(rt::Args a, size_t i, bool fallback) {
    rt::Dynamic v = rt::arg(a, i);
    return v.isNull() ? fallback : v.toBool();
}

// A 32-bit integer argument: truncation with wrap-around, as the system converts numbers to integers.
inline int32_t intArg(rt::Args a, size_t i, int32_t fallback = 0) {
    rt::Dynamic v = rt::arg(a, i);
    if (v.isNull()) return fallback;
    return v.isInt() ? v.asInt() : rt::num::wrapToInt32(v.toNumber());
}

inline double numArg(rt::Args a, size_t i, double fallback = 0) {
    rt::Dynamic v = rt::arg(a, i);
    return v.isNull() ? fallback : v.toNumber();
}

inline rt::String strArg(rt::Args a, size_t i, rt::String fallback = {}) {
    rt::Dynamic v = rt::arg(a, i);
    return v.isNull() ? fallback : v.toString();
}

template <class T>
rt::Ref<T> objArg(rt::Args a, size_t i) {
    return rt::arg(a, i).template as<T>();
}

}  // namespace kite::events::_internal
