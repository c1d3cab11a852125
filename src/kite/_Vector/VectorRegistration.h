#pragma once
// The reflection table shared by the five element classes; included only by their .cpp files.
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Reflect.h"

namespace kite::_Vector::detail {

// The element array argument of a constructor by name: the element class's own array type is adopted;
// a dynamic array is converted into a new one (unboxed classes cannot share it).
template <class Self>
rt::Ref<typename Self::A> arrayArg(const rt::Dynamic& d) {
    using A = typename Self::A;
    if (rt::Ref<A> own = d.as<A>()) return own;
    if constexpr (!std::is_same_v<A, rt::Array>) {
        if (rt::Array* arr = d.asArray()) {
            rt::Ref<A> out = rt::make<A>();
            for (const rt::Dynamic& item : arr->items)
                out->items.push_back(Self::Traits_::store(rt::fromDynamic<typename Self::T>(item)));
            return out;
        }
    }
    return nullptr;
}

template <class Self>
void registerVector(std::string_view name, bool copyFlag) {
    using T = typename Self::T;
    rt::ClassBuilder<Self>(name)
        .factory([copyFlag](int32_t length, bool fixed, const rt::Dynamic& items, bool copy) {
            if constexpr (requires { Self(0, false, nullptr, false); }) {
                return rt::make<Self>(length, fixed, arrayArg<Self>(items), copyFlag && copy);
            } else {
                (void)copyFlag;  // only the classes that may copy the caller's array read it
                (void)copy;
                return rt::make<Self>(length, fixed, arrayArg<Self>(items));
            }
        })
        .property("length", &Self::get_length, &Self::set_length, rt::accessors)
        .field("fixed", &Self::fixed)
        .field("__tempIndex", &Self::tempIndex_)
        .method("concat", &Self::concat)
        .method("copy", &Self::copy)
        .method("filter", [](Self& v, const rt::Dynamic& f) {
            return v.filter([f](T x) {
                rt::Dynamic args[] = {rt::toDynamic(x)};
                return rt::Reflect::callMethod(f, args).toBool();
            });
        })
        .method("get", &Self::get)
        .method("indexOf", &Self::indexOf)
        .method("insertAt", &Self::insertAt)
        .method("join", &Self::join, rt::defaults(rt::String(",")))
        .method("lastIndexOf", &Self::lastIndexOf)
        .method("pop", &Self::pop)
        .method("push", &Self::push)
        .method("removeAt", &Self::removeAt)
        .method("reverse", &Self::reverse)
        .method("set", &Self::set)
        .method("shift", &Self::shift)
        .method("slice", &Self::slice, rt::defaults(0, 16777215))
        .method("sort", [](Self& v, const rt::Dynamic& f) {
            v.sort([f](T x, T y) {
                rt::Dynamic args[] = {rt::toDynamic(x), rt::toDynamic(y)};
                return rt::Reflect::callMethod(f, args).toInt();
            });
        })
        .method("splice", &Self::splice)
        .method("toJSON", &Self::toJSON)
        .method("toString", &Self::toString)
        .method("unshift", &Self::unshift);
}

}  // namespace kite::_Vector::detail
