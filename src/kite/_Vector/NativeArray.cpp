/*
 * Converts between dynamic values and the unboxed arrays that bool, int and float vectors use, one
 * element at a time.
 */
#include "kite/_Vector/NativeArray.h"

#include "runtime/Convert.h"

template <class T>
rt::Ref<kite::_Vector::NativeArray<T>> rt::ByNameValue<rt::Ref<kite::_Vector::NativeArray<T>>>::from(
    const rt::Dynamic& v) {
    using A = kite::_Vector::NativeArray<T>;
    // Here both references share one array and see each other's changes, whereas a dynamic list is
    // copied into a new one.
    if (auto same = v.as<A>()) return same;
    const rt::Array* list = v.asArray();
    if (!list) return nullptr;
    auto out = rt::make<A>();
    out->items.reserve(list->items.size());
    for (const rt::Dynamic& item : list->items)
        out->items.push_back(static_cast<typename A::Store>(rt::fromDynamic<T>(item)));
    return out;
}

template <class T>
rt::Dynamic rt::ByNameValue<rt::Ref<kite::_Vector::NativeArray<T>>>::to(
    const rt::Ref<kite::_Vector::NativeArray<T>>& a) {
    if (!a) return rt::Dynamic();
    auto out = rt::make<rt::Array>();
    out->items.reserve(a->items.size());
    // The cast turns a stored byte back into a bool, so true arrives as a bool and not as the
    // number 1.
    for (const auto& item : a->items) out->push(rt::toDynamic(static_cast<T>(item)));
    return rt::Dynamic(std::move(out));
}

template struct rt::ByNameValue<rt::Ref<kite::_Vector::NativeArray<double>>>;
template struct rt::ByNameValue<rt::Ref<kite::_Vector::NativeArray<int32_t>>>;
template struct rt::ByNameValue<rt::Ref<kite::_Vector::NativeArray<bool>>>;
