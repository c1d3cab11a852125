#pragma once
// Registers a static function by name. ClassBuilder's own staticMethod (and its const-method form)
// hands a const callable to a parameter that takes an rvalue, so neither compiles; this passes a copy.
#include "runtime/ClassBuilder.h"

namespace plat::_internal {

template <class T, class R, class... P>
void staticMethod(rt::ClassBuilder<T>& b, std::string_view name, R (*fn)(P...)) {
    rt::Ref<rt::Function> f = rt::make<rt::Function>(
        [fn](rt::Args a) { return rt::detail::invokeWith<R, R (*)(P...), P...>(+fn, a); });
    b.info().statics.push_back(rt::StaticInfo{rt::String(name), [f] { return rt::Dynamic(f); }, {}});
}

// A const getter of T reachable by name as a method.
template <class T, class R>
void constMethod(rt::ClassBuilder<T>& b, std::string_view name, R (T::*m)() const) {
    b.info().methods.push_back(rt::MethodInfo{
        rt::String(name), [m](rt::Object& o, rt::Args) { return rt::toDynamic((static_cast<const T&>(o).*m)()); }});
}

}  // namespace plat::_internal
