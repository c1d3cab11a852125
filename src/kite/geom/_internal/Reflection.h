#pragma once
// Helpers for the geometry classes' reflection tables (include only in .cpp files, after ClassBuilder.h).
#include <cstddef>
#include <functional>
#include <string_view>

#include "kite/geom/Boxed.h"
#include "runtime/ClassBuilder.h"

namespace kite::geom::_internal {

// Argument i as a number; a missing or null argument takes the default.
inline double numberArg(rt::Args a, size_t i, double fallback) {
    return i < a.size() && !a[i].isNull() ? a[i].toNumber() : fallback;
}

// Argument i as the boxed value itself, for operations that write into their argument.
template <class T>
T& boxArg(rt::Args a, size_t i, const char* className) {
    rt::Dynamic d = i < a.size() ? a[i] : rt::Dynamic();
    auto* box = dynamic_cast<Boxed<T>*>(d.asObject());
    if (!box) throwBadArgument_(d, className);
    return *box;
}

template <class T>
T& self(rt::Object& o) {
    return static_cast<Boxed<T>&>(o);
}

inline void addStaticProperty(rt::ClassInfo& info, const char* name, std::function<rt::Dynamic()> get) {
    info.statics.push_back(rt::StaticInfo{rt::String(name), std::move(get), {}});
}

}  // namespace kite::geom::_internal
