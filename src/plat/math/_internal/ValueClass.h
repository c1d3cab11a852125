#pragma once
// Registers a plain value class of the math package for reflection: instances are Boxed<T> objects, and
// fields, accessors and methods of T are reached through the box. Arguments and results of a value type
// travel as boxes; a pointer parameter (an optional result) takes null or points into the argument's box,
// so writes through it show in the caller's box. Include only in .cpp files.
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "plat/math/Boxed.h"
#include "runtime/Convert.h"
#include "runtime/Registry.h"
#include "runtime/Thrown.h"

namespace plat::math::_internal {

template <class U>
inline constexpr bool isBoxable = std::is_class_v<U> && !std::is_same_v<U, rt::String> &&
                                  !std::is_same_v<U, rt::Dynamic> && !rt::IsRef<U>::value;

// A number argument, or `fallback` when it is missing or null.
inline double argNumber(rt::Args a, size_t i, double fallback) {
    return i < a.size() && !a[i].isNull() ? a[i].toNumber() : fallback;
}

template <class U>
rt::Ref<Boxed<U>> unbox(const rt::Dynamic& d) { return d.as<Boxed<U>>(); }

// Converts one dynamic argument to the parameter type P and keeps what it points into alive.
template <class P>
struct Arg {
    using U = std::remove_cvref_t<P>;
    U v;
    explicit Arg(const rt::Dynamic& d) : v(rt::fromDynamic<U>(d)) {}
    U get() { return v; }
};
template <class U>
    requires isBoxable<U>
struct Arg<U> {
    U v;
    explicit Arg(const rt::Dynamic& d) {
        rt::Ref<Boxed<U>> box = unbox<U>(d);
        if (!box) rt::throwValue(rt::String("Invalid argument"));
        v = box->value;
    }
    U get() { return v; }
};
template <class U>
    requires isBoxable<U>
struct Arg<const U&> {
    rt::Ref<Boxed<U>> box;
    explicit Arg(const rt::Dynamic& d) : box(unbox<U>(d)) {
        if (!box) rt::throwValue(rt::String("Invalid argument"));
    }
    const U& get() { return box->value; }
};
template <class U>
    requires isBoxable<U>
struct Arg<U&> {
    rt::Ref<Boxed<U>> box;
    explicit Arg(const rt::Dynamic& d) : box(unbox<U>(d)) {
        if (!box) rt::throwValue(rt::String("Invalid argument"));
    }
    U& get() { return box->value; }
};
template <class U>
    requires isBoxable<U>
struct Arg<U*> {
    rt::Ref<Boxed<U>> box;
    explicit Arg(const rt::Dynamic& d) : box(unbox<U>(d)) {}
    U* get() { return box ? &box->value : nullptr; }
};
template <class U>
    requires isBoxable<U>
struct Arg<const U*> : Arg<U*> {
    using Arg<U*>::Arg;
};

template <class R>
rt::Dynamic result(R&& r) {
    using U = std::remove_cvref_t<R>;
    if constexpr (isBoxable<U>) return rt::Dynamic(rt::make<Boxed<U>>(r));
    else return rt::toDynamic(r);
}

// Calls f with the arguments converted to P...; missing arguments are null.
template <class R, class... P, class F, size_t... I>
rt::Dynamic callWith(F&& f, rt::Args a, std::index_sequence<I...>) {
    std::tuple<Arg<P>...> args{Arg<P>(I < a.size() ? a[I] : rt::Dynamic())...};
    if constexpr (std::is_void_v<R>) {
        f(std::get<I>(args).get()...);
        return rt::Dynamic();
    } else {
        return result(f(std::get<I>(args).get()...));
    }
}

template <class T>
class ValueClass {
public:
    explicit ValueClass(std::string_view name) : info_(rt::Registry::addClass(name, typeid(Boxed<T>), nullptr)) {}

    // Instances made by name: `make` builds the value from the dynamic arguments.
    template <class F>
    ValueClass& constructor(F make) {
        info_.factory = [make](rt::Args a) -> rt::Ref<rt::Object> { return rt::make<Boxed<T>>(make(a)); };
        return *this;
    }

    template <class V>
    ValueClass& field(std::string_view name, V T::*member) {
        info_.properties.push_back(rt::PropertyInfo{
            rt::String(name), [member](rt::Object& o) { return result(box(o).*member); },
            [member](rt::Object& o, const rt::Dynamic& v) { box(o).*member = Arg<V>(v).get(); }, true});
        return *this;
    }

    template <class R, class S = std::nullptr_t>
    ValueClass& property(std::string_view name, R (T::*getter)() const, S setter = nullptr) {
        rt::PropertyInfo p{rt::String(name), [getter](rt::Object& o) { return result((box(o).*getter)()); }, {},
                           false};
        if constexpr (!std::is_same_v<S, std::nullptr_t>) p.set = setterOf(setter);
        info_.properties.push_back(std::move(p));
        return *this;
    }

    template <class R, class C, class... P>
    ValueClass& method(std::string_view name, R (C::*m)(P...)) {
        info_.methods.push_back(rt::MethodInfo{rt::String(name), [m](rt::Object& o, rt::Args a) {
            T& t = box(o);
            return callWith<R, P...>([&t, m](auto&&... p) -> R { return (t.*m)(std::forward<decltype(p)>(p)...); },
                                     a, std::index_sequence_for<P...>{});
        }});
        return *this;
    }
    template <class R, class C, class... P>
    ValueClass& method(std::string_view name, R (C::*m)(P...) const) {
        info_.methods.push_back(rt::MethodInfo{rt::String(name), [m](rt::Object& o, rt::Args a) {
            const T& t = box(o);
            return callWith<R, P...>([&t, m](auto&&... p) -> R { return (t.*m)(std::forward<decltype(p)>(p)...); },
                                     a, std::index_sequence_for<P...>{});
        }});
        return *this;
    }

    // A method written against the dynamic arguments, for defaults other than zero.
    template <class F>
    ValueClass& methodFn(std::string_view name, F body) {
        info_.methods.push_back(rt::MethodInfo{rt::String(name), [body](rt::Object& o, rt::Args a) {
            return rt::Dynamic(body(box(o), a));
        }});
        return *this;
    }

    template <class R, class... P>
    ValueClass& staticMethod(std::string_view name, R (*fn)(P...)) {
        auto f = rt::make<rt::Function>([fn](rt::Args a) { return callWith<R, P...>(fn, a, std::index_sequence_for<P...>{}); });
        info_.statics.push_back(rt::StaticInfo{rt::String(name), [f] { return rt::Dynamic(f); }, {}});
        return *this;
    }
    template <class V>
    ValueClass& staticField(std::string_view name, V* var) {
        info_.statics.push_back(rt::StaticInfo{rt::String(name), [var] { return result(*var); },
                                               [var](const rt::Dynamic& v) { *var = Arg<V>(v).get(); }});
        return *this;
    }

    rt::ClassInfo& info() { return info_; }

private:
    static T& box(rt::Object& o) { return static_cast<Boxed<T>&>(o).value; }

    template <class R, class A>
    static auto setterOf(R (T::*setter)(A)) {
        return [setter](rt::Object& o, const rt::Dynamic& v) { (box(o).*setter)(Arg<A>(v).get()); };
    }

    rt::ClassInfo& info_;
};

// A class that is only a set of static functions over another value (Matrix4 over its array, the packed
// colours over their integer), registered under its implementation class's name.
template <class Tag>
class StaticClass {
public:
    explicit StaticClass(std::string_view name) : info_(rt::Registry::addClass(name, typeid(Tag), nullptr)) {}

    template <class R, class... P>
    StaticClass& staticMethod(std::string_view name, R (*fn)(P...)) {
        auto f = rt::make<rt::Function>([fn](rt::Args a) { return callWith<R, P...>(fn, a, std::index_sequence_for<P...>{}); });
        info_.statics.push_back(rt::StaticInfo{rt::String(name), [f] { return rt::Dynamic(f); }, {}});
        return *this;
    }

    rt::ClassInfo& info() { return info_; }

private:
    rt::ClassInfo& info_;
};

}  // namespace plat::math::_internal
