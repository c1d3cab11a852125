#pragma once
// Registers static functions and const methods of a class by name (include only in .cpp files).
// ClassBuilder::staticMethod and ClassBuilder::method for const methods hand an lvalue to a parameter
// that takes an rvalue and so do not compile; these pass a copy.
#include "runtime/ClassBuilder.h"

namespace kite::utils::_internal {

template <class R, class... P>
void addStatic(rt::ClassInfo& info, std::string_view name, R (*fn)(P...)) {
    rt::Ref<rt::Function> f = rt::make<rt::Function>([fn](rt::Args a) {
        using Fn = R (*)(P...);
        return rt::detail::invokeWith<R, Fn, P...>(Fn(fn), a);
    });
    info.statics.push_back(rt::StaticInfo{rt::String(name), [f] { return rt::Dynamic(f); }, {}});
}

template <class T, class R, class C, class... P>
void addMethod(rt::ClassInfo& info, std::string_view name, R (C::*m)(P...) const) {
    info.methods.push_back(rt::MethodInfo{rt::String(name), [m](rt::Object& o, rt::Args a) {
        auto f = [&o, m](P... p) -> R { return (static_cast<const T&>(o).*m)(std::forward<P>(p)...); };
        return rt::detail::invokeWith<R, decltype(f), P...>(std::move(f), a);
    }});
}

}  // namespace kite::utils::_internal
