#pragma once
// Helpers for registering static operations by name. Include only in .cpp files.
// (ClassBuilder::staticMethod cannot be used: it forwards the stored function pointer as an rvalue
// reference, which does not bind, so no instantiation compiles.)
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

#include "runtime/ClassBuilder.h"

namespace plat::utils::_internal {

inline rt::Dynamic arg(rt::Args a, std::size_t i) { return i < a.size() ? a[i] : rt::Dynamic(); }

inline std::optional<std::int32_t> optInt(const rt::Dynamic& d) {
    if (d.isNull()) return std::nullopt;
    return d.toInt();
}

// A static member `name` holding a function value with a dynamic body.
inline void addStatic(rt::ClassInfo& info, std::string_view name, rt::Function::Body body) {
    rt::Ref<rt::Function> f = rt::make<rt::Function>(std::move(body));
    info.statics.push_back(rt::StaticInfo{rt::String(name), [f] { return rt::Dynamic(f); }, {}});
}

// The same for a typed function: arguments convert as reflection converts them.
template <class R, class... P>
void addStatic(rt::ClassInfo& info, std::string_view name, R (*fn)(P...)) {
    addStatic(info, name, rt::Function::Body([fn](rt::Args a) -> rt::Dynamic {
        auto t = std::tuple<std::remove_cvref_t<P>...>{};
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((std::get<I>(t) = rt::fromDynamic<std::remove_cvref_t<P>>(arg(a, I))), ...);
        }(std::index_sequence_for<P...>{});
        if constexpr (std::is_void_v<R>) {
            std::apply(fn, t);
            return rt::Dynamic();
        } else {
            return rt::toDynamic(std::apply(fn, t));
        }
    }));
}

}  // namespace plat::utils::_internal

namespace plat::utils::_internal {

// Chains typed static registrations: Statics(info)("alloc", &Bytes::alloc)("ofData", &Bytes::ofData);
struct Statics {
    rt::ClassInfo& info;
    template <class F>
    Statics& operator()(std::string_view name, F fn) {
        addStatic(info, name, +fn);
        return *this;
    }
};

}  // namespace plat::utils::_internal

namespace plat::utils::_internal {

// Calls fn with the dynamic arguments converted to its parameter types.
template <class R, class... P, class F>
rt::Dynamic invokeConverted(F&& fn, rt::Args a) {
    auto t = std::tuple<std::remove_cvref_t<P>...>{};
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((std::get<I>(t) = rt::fromDynamic<std::remove_cvref_t<P>>(arg(a, I))), ...);
    }(std::index_sequence_for<P...>{});
    if constexpr (std::is_void_v<R>) {
        std::apply(fn, t);
        return rt::Dynamic();
    } else {
        return rt::toDynamic(std::apply(fn, t));
    }
}

// A method `name` of class T, const or not. (ClassBuilder::method does not compile for const
// members, for the same rvalue-forwarding reason as staticMethod.)
template <class T, class R, class C, class... P>
void addMethod(rt::ClassInfo& info, std::string_view name, R (C::*m)(P...) const) {
    info.methods.push_back(rt::MethodInfo{rt::String(name), [m](rt::Object& o, rt::Args a) {
        const T& self = static_cast<const T&>(o);
        return invokeConverted<R, P...>([&self, m](auto&&... p) -> R { return (self.*m)(p...); }, a);
    }});
}
template <class T, class R, class C, class... P>
void addMethod(rt::ClassInfo& info, std::string_view name, R (C::*m)(P...)) {
    info.methods.push_back(rt::MethodInfo{rt::String(name), [m](rt::Object& o, rt::Args a) {
        T& self = static_cast<T&>(o);
        return invokeConverted<R, P...>([&self, m](auto&&... p) -> R { return (self.*m)(p...); }, a);
    }});
}

}  // namespace plat::utils::_internal
