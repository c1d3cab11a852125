#pragma once
// Registers a static function of a class by name (include only in .cpp files, after ClassBuilder.h).
// ClassBuilder::staticMethod passes its stored function pointer as a const lvalue to a parameter
// that takes an rvalue and so does not compile; this passes a copy.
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

}  // namespace kite::utils::_internal
