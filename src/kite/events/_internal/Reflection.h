#pragma once
// Registration helpers for const methods and static functions. rt::ClassBuilder's own `method` for a
// const method and its `staticMethod` pass an lvalue where their invoker takes an rvalue reference and
// do not compile; these build the same table entries. Include only in .cpp files.
#include <utility>

#include "runtime/ClassBuilder.h"

namespace kite::events::_internal {

template <class T, class R, class C, class... P>
void constMethod(rt::ClassBuilder<T>& b, std::string_view name, R (C::*m)(P...) const) {
    b.info().methods.push_back(rt::MethodInfo{rt::String(name), [m](rt::Object& o, rt::Args a) {
        auto f = [&o, m](P... p) -> R { return (static_cast<const T&>(o).*m)(std::forward<P>(p)...); };
        return rt::detail::invokeWith<R, decltype(f)&, P...>(f, a);
    }});
}

template <class T, class R, class... P>
void staticFunction(rt::ClassBuilder<T>& b, std::string_view name, R (*fn)(P...)) {
    rt::Ref<rt::Function> f = rt::make<rt::Function>([fn](rt::Args a) {
        auto g = fn;
        return rt::detail::invokeWith<R, R (*)(P...), P...>(std::move(g), a);
    });
    b.info().statics.push_back(rt::StaticInfo{rt::String(name), [f] { return rt::Dynamic(f); }, {}});
}

// A static function taking its arguments as they come.
template <class T>
void staticDynamic(rt::ClassBuilder<T>& b, std::string_view name, std::function<rt::Dynamic(rt::Args)> body) {
    rt::Ref<rt::Function> f = rt::make<rt::Function>(std::move(body));
    b.info().statics.push_back(rt::StaticInfo{rt::String(name), [f] { return rt::Dynamic(f); }, {}});
}

}  // namespace kite::events::_internal
