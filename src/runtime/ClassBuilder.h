#pragma once
// Fills a class's reflection table. Each class calls it from its own static registerClass():
//   rt::ClassBuilder<Sprite>("kite.display.Sprite", rt::Registry::classOf<DisplayObjectContainer>())
//       .constructor<>()
//       .property("buttonMode", &Sprite::get_buttonMode, &Sprite::set_buttonMode)
//       .method("startDrag", &Sprite::startDrag);
// Include it only in .cpp files: it is template-heavy.
#include <tuple>
#include <utility>

#include "runtime/Convert.h"
#include "runtime/Registry.h"
#include "runtime/Thrown.h"

namespace rt {

namespace detail {
template <class... P, size_t... I>
std::tuple<std::remove_cvref_t<P>...> argsTuple(Args a, std::index_sequence<I...>) {
    return {fromDynamic<std::remove_cvref_t<P>>(I < a.size() ? a[I] : Dynamic())...};
}

// Calls f with the arguments converted to P...; F is deduced, so f may be any callable lvalue or rvalue.
template <class R, class... P, class F>
Dynamic invokeWith(F&& f, Args a) {
    auto t = argsTuple<P...>(a, std::index_sequence_for<P...>{});
    if constexpr (std::is_void_v<R>) {
        std::apply(f, std::move(t));
        return Dynamic();
    } else {
        return toDynamic(std::apply(f, std::move(t)));
    }
}
}  // namespace detail

// A static member holding a function value whose body takes the dynamic arguments as they come.
inline void addStaticFunction(ClassInfo& info, std::string_view name, Function::Body body) {
    Ref<Function> f = make<Function>(std::move(body));
    info.statics.push_back(StaticInfo{String(name), [f] { return Dynamic(f); }, {}});
}

template <class T>
class ClassBuilder {
public:
    ClassBuilder(std::string_view name, const ClassInfo* base = nullptr)
        : info_(Registry::addClass(name, typeid(T), base)) {}

    ClassInfo& info() { return info_; }

    // Instances are made by name with these constructor parameters (missing arguments convert from null).
    template <class... P>
    ClassBuilder& constructor() {
        info_.factory = [](Args a) -> Ref<Object> {
            auto t = detail::argsTuple<P...>(a, std::index_sequence_for<P...>{});
            return std::apply([](auto&&... p) { return Ref<Object>(make<T>(std::move(p)...)); }, std::move(t));
        };
        return *this;
    }
    ClassBuilder& factory(std::function<Ref<Object>(Args)> f) {
        info_.factory = std::move(f);
        return *this;
    }

    template <class V, class C>
    ClassBuilder& field(std::string_view name, V C::*memberOfBase) {
        V T::*member = memberOfBase;  // a field declared by a base class of T
        info_.properties.push_back(PropertyInfo{
            String(name), [member](Object& o) { return toDynamic(static_cast<T&>(o).*member); },
            [member](Object& o, const Dynamic& v) { static_cast<T&>(o).*member = fromDynamic<V>(v); }, true});
        return *this;
    }

    // A property behind accessors; `setter` may be null for a read-only one. Listed as a field when asked.
    template <class G, class S = std::nullptr_t>
    ClassBuilder& property(std::string_view name, G getter, S setter = nullptr, bool listed = false) {
        PropertyInfo p{String(name), [getter](Object& o) { return toDynamic((static_cast<T&>(o).*getter)()); }, {},
                       listed};
        if constexpr (!std::is_same_v<S, std::nullptr_t>) {
            p.set = [setter](Object& o, const Dynamic& v) { setMember(static_cast<T&>(o), setter, v); };
        }
        info_.properties.push_back(std::move(p));
        return *this;
    }

    template <class R, class C, class... P>
    ClassBuilder& method(std::string_view name, R (C::*m)(P...)) {
        info_.methods.push_back(MethodInfo{String(name), [m](Object& o, Args a) {
            T& self = static_cast<T&>(o);
            return detail::invokeWith<R, P...>([&self, m](P... p) -> R { return (self.*m)(std::forward<P>(p)...); }, a);
        }});
        return *this;
    }
    template <class R, class C, class... P>
    ClassBuilder& method(std::string_view name, R (C::*m)(P...) const) {
        info_.methods.push_back(MethodInfo{String(name), [m](Object& o, Args a) {
            const T& self = static_cast<const T&>(o);
            return detail::invokeWith<R, P...>([&self, m](P... p) -> R { return (self.*m)(std::forward<P>(p)...); }, a);
        }});
        return *this;
    }
    // A method written as a function of the object and the dynamic arguments.
    ClassBuilder& method(std::string_view name, std::function<Dynamic(Object&, Args)> f) {
        info_.methods.push_back(MethodInfo{String(name), std::move(f)});
        return *this;
    }

    template <class V>
    ClassBuilder& staticField(std::string_view name, V* var) {
        info_.statics.push_back(StaticInfo{String(name), [var] { return toDynamic(*var); },
                                           [var](const Dynamic& v) { *var = fromDynamic<V>(v); }});
        return *this;
    }
    ClassBuilder& staticConstant(std::string_view name, Dynamic value) {
        info_.statics.push_back(StaticInfo{String(name), [value] { return value; }, {}});
        return *this;
    }
    // A function, a noexcept function or a captureless lambda; arguments convert as for methods.
    template <class F, class = decltype(+std::declval<F>())>
    ClassBuilder& staticMethod(std::string_view name, F f) {
        return staticPointer(name, plain(+f));
    }
    ClassBuilder& staticFunction(std::string_view name, Function::Body body) {
        addStaticFunction(info_, name, std::move(body));
        return *this;
    }

    ClassBuilder& dynamicFields() {
        info_.dynamicFields = true;
        return *this;
    }
    ClassBuilder& interface() {
        info_.isInterface = true;
        return *this;
    }

private:
    template <class R, class... P>
    static auto plain(R (*fn)(P...)) { return fn; }
    template <class R, class... P>
    static auto plain(R (*fn)(P...) noexcept) { return static_cast<R (*)(P...)>(fn); }
    template <class R, class... P>
    ClassBuilder& staticPointer(std::string_view name, R (*fn)(P...)) {
        addStaticFunction(info_, name, [fn](Args a) { return detail::invokeWith<R, P...>(fn, a); });
        return *this;
    }

    template <class S>
    static void setMember(T& o, S setter, const Dynamic& v) {
        using Arg = typename SetterArg<S>::type;
        (o.*setter)(fromDynamic<Arg>(v));
    }
    template <class S>
    struct SetterArg;
    template <class R, class C, class A>
    struct SetterArg<R (C::*)(A)> {
        using type = std::remove_cvref_t<A>;
    };

    ClassInfo& info_;
};

// Registers an enumeration with its constructor names in order.
inline EnumInfo& registerEnum(std::string_view name, std::vector<String> constructors) {
    return Registry::addEnum(name, std::move(constructors));
}

}  // namespace rt
