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

inline void addMethod(rt::ClassInfo& info, std::string_view name, std::function<rt::Dynamic(rt::Object&, rt::Args)> f) {
    info.methods.push_back(rt::MethodInfo{rt::String(name), std::move(f)});
}

inline void addStaticProperty(rt::ClassInfo& info, const char* name, std::function<rt::Dynamic()> get) {
    info.statics.push_back(rt::StaticInfo{rt::String(name), std::move(get), {}});
}

// rt::ClassBuilder, with its method and staticMethod replaced: the runtime's versions for const member
// functions and for static functions hand an lvalue callable to invokeWith's forwarding parameter with an
// explicit non-reference type, which does not compile. These forward the callable as an lvalue.
template <class T>
class Builder {
public:
    explicit Builder(std::string_view name, const rt::ClassInfo* base = nullptr) : b_(name, base) {}

    rt::ClassInfo& info() { return b_.info(); }

    template <class... P>
    Builder& constructor() {
        b_.template constructor<P...>();
        return *this;
    }
    Builder& factory(std::function<rt::Ref<rt::Object>(rt::Args)> f) {
        b_.factory(std::move(f));
        return *this;
    }
    template <class V, class C>
    Builder& field(std::string_view name, V C::*member) {
        b_.template field<V>(name, static_cast<V T::*>(member));
        return *this;
    }
    template <class G, class S = std::nullptr_t>
    Builder& property(std::string_view name, G getter, S setter = nullptr) {
        b_.property(name, getter, setter);
        return *this;
    }
    template <class R, class C, class... P>
    Builder& method(std::string_view name, R (C::*m)(P...)) {
        addMethod(info(), name, [m](rt::Object& o, rt::Args a) {
            T& self = static_cast<T&>(o);
            auto f = [&self, m](P... p) -> R { return (self.*m)(std::forward<P>(p)...); };
            return rt::detail::invokeWith<R, decltype(f)&, P...>(f, a);
        });
        return *this;
    }
    template <class R, class C, class... P>
    Builder& method(std::string_view name, R (C::*m)(P...) const) {
        addMethod(info(), name, [m](rt::Object& o, rt::Args a) {
            const T& self = static_cast<const T&>(o);
            auto f = [&self, m](P... p) -> R { return (self.*m)(std::forward<P>(p)...); };
            return rt::detail::invokeWith<R, decltype(f)&, P...>(f, a);
        });
        return *this;
    }
    template <class R, class... P>
    Builder& staticMethod(std::string_view name, R (*fn)(P...)) {
        rt::Ref<rt::Function> f = rt::make<rt::Function>([fn](rt::Args a) {
            auto g = fn;
            return rt::detail::invokeWith<R, decltype(g)&, P...>(g, a);
        });
        info().statics.push_back(rt::StaticInfo{rt::String(name), [f] { return rt::Dynamic(f); }, {}});
        return *this;
    }

private:
    rt::ClassBuilder<T> b_;
};

}  // namespace kite::geom::_internal
