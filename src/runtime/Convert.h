#pragma once
// The one set of conversions between dynamic values and C++ parameter and result types, as reflection,
// the class builder and bound dispatch use them. The number rules are named for what they do:
//   saturateInt32  truncation toward zero, clamped to the int32 limits (NaN 0); a string gives its
//                  leading integer. The rule of an integer parameter unless the member asks otherwise.
//   wrapInt32      truncation toward zero, then wrap-around modulo 2^32 (ints as they are, other values
//                  through their number). A member registered with rt::wrapInts reads its integers so.
//   number         the numeric conversion (booleans 1 or 0, strings their leading number, else 0).
//   wholeInt32     a whole number in 32 bits (an int, or a double with no fraction), anything else none:
//                  the rule of an optional integer parameter of a member registered with rt::wholeInts.
// Other types: an rt::Callback travels as a function value (null for none; a callback made from a value
// other than null calls it, and throws "Null Function Pointer" when it is not a function); a std::vector
// travels as an array (a std::array too, outward) (a value that is not an array reads as an empty one), each
// element converted by these rules; a null or missing bool is false; a string parameter takes the value's string form (null
// stays null); an object parameter takes null when the value is not an instance; an enumeration class
// takes an enumeration value's index or a number. Value types that specialise rt::Boxable travel as
// boxed copies (runtime/Boxed.h): a value parameter copies the box (a null or foreign value throws the
// bad-argument error), a pointer parameter reads null for null and points into the box, and a non-const
// reference parameter (an out-parameter) is the box itself, so what the call writes shows to the caller.
// An object returned by reference (a member's own graphics, a shared shader) travels as the object itself;
// a weak reference as its object while it lives, else null; a pointer to a value as null or the value;
// a map keyed by strings as an anonymous object of its values (outward); an atomic as its value (outward);
// a UTF-16 string as a string (null
// reads empty). A type with rt::ByNameValue (a reference to an object included) converts through it.
#include <array>
#include <atomic>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "runtime/Anon.h"
#include "runtime/Array.h"
#include "runtime/Boxed.h"
#include "runtime/ByNameTraits.h"
#include "runtime/Dynamic.h"
#include "runtime/Function.h"

namespace rt {

template <class T>
concept IsBoxable = requires { Boxable<T>::name; };
template <class T>
concept HasByNameValue = requires(const Dynamic& d) { ByNameValue<T>::from(d); };
template <class E>
concept HasEnumNames = std::is_enum_v<E> && requires { EnumNames<E>::name; EnumNames<E>::values; };


template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
struct IsWeakRef : std::false_type {};
template <class T>
struct IsWeakRef<WeakRef<T>> : std::true_type {
    using element_type = T;
};
template <class T>
struct IsCallback : std::false_type {};
template <class R, class... P>
struct IsCallback<Callback<R(P...)>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsStdArray : std::false_type {};
template <class T, size_t N>
struct IsStdArray<std::array<T, N>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsAtomic : std::false_type {};
template <class T>
struct IsAtomic<std::atomic<T>> : std::true_type {};
// A map keyed by strings (std::map, std::unordered_map).
template <class T>
concept IsStringMap = requires { typename T::key_type; typename T::mapped_type; } &&
                      std::is_same_v<typename T::key_type, String>;
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// How a member reads its integer arguments.
enum class IntRule : uint8_t { Saturate, Wrap, Whole };

namespace conv {
inline int32_t saturateInt32(const Dynamic& d) noexcept { return d.toInt(); }
int32_t wrapInt32(const Dynamic& d) noexcept;
std::optional<int32_t> wholeInt32(const Dynamic& d) noexcept;
inline double number(const Dynamic& d) noexcept { return d.toNumber(); }
// An enumeration value's index; any other value by saturateInt32.
inline int32_t enumIndex(const Dynamic& d) noexcept { return d.isEnum() ? d.asEnum().index : d.toInt(); }
inline String string(const Dynamic& d) { return d.isNull() ? String() : d.toString(); }
}  // namespace conv

// Throws the error of a null or mistyped argument where a `className` value is required: an instance of
// the class named by Registry::setArgumentErrorClass (made from the message) when one is registered,
// else the message itself. Null reads "Error #1009: Cannot access a property or method of a null object
// reference.", another value "Error #1034: Type Coercion failed: cannot convert <value> to <className>.".
[[noreturn]] void throwBadArgument(const Dynamic& value, std::string_view className);
// The registered enumeration `name` (registered from `values` when the registry does not hold it yet).
const EnumInfo* enumInfo(std::string_view name, std::span<const std::string_view> values);

// Calls a function value; anything else throws "Null Function Pointer".
Dynamic callValue(const Dynamic& fn, Args args);
// A function value over `body`.
Dynamic functionValue(Function::Body body);

template <class T>
Dynamic toDynamic(const T& v);
template <class T, IntRule R = IntRule::Saturate>
T fromDynamic(const Dynamic& d);

namespace detail {
// A function value as a callback: null stays null; any other value is called when the callback is.
template <class R, class... P>
Callback<R(P...)> callbackOf(const Dynamic& fn) {
    if (fn.isNull()) return nullptr;
    return [fn](P... p) -> R {
        Dynamic list[sizeof...(P) + 1] = {toDynamic(p)..., Dynamic()};
        Dynamic r = callValue(fn, Args(list, sizeof...(P)));
        if constexpr (!std::is_void_v<R>) return fromDynamic<R, IntRule::Saturate>(r);
    };
}
template <class R, class... P, size_t... I>
Dynamic callCallback(const Callback<R(P...)>& cb, Args a, std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
        cb(fromDynamic<std::remove_cvref_t<P>, IntRule::Saturate>(arg(a, I))...);
        return Dynamic();
    } else {
        return toDynamic(cb(fromDynamic<std::remove_cvref_t<P>, IntRule::Saturate>(arg(a, I))...));
    }
}
template <class R, class... P>
Callback<R(P...)> callbackFrom(const Dynamic& fn, Callback<R(P...)>*) {
    return callbackOf<R, P...>(fn);
}
template <class R, class... P>
Dynamic callbackValue(const Callback<R(P...)>& cb) {
    if (!cb) return Dynamic();
    return functionValue([cb](Args a) { return callCallback(cb, a, std::index_sequence_for<P...>{}); });
}
}  // namespace detail

// The boxed value of d, or null when d holds no T.
template <class T>
T* unboxOrNull(const Dynamic& d) noexcept {
    return const_cast<Boxed<T>*>(dynamic_cast<const Boxed<T>*>(d.asObject()));
}
// The boxed value of d; throws the bad-argument error for null or another value.
template <class T>
T& unbox(const Dynamic& d) {
    if (T* v = unboxOrNull<T>(d)) return *v;
    throwBadArgument(d, Boxable<T>::name);
}
template <class T>
Dynamic box(const T& v) {
    return Dynamic(make<Boxed<T>>(v));
}

template <class E>
EnumValue enumValue(E e) {
    using N = EnumNames<E>;
    return EnumValue{enumInfo(N::name, N::values), static_cast<int32_t>(e)};
}

template <class T, IntRule R>
T fromDynamic(const Dynamic& d) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, Dynamic>) return d;
    else if constexpr (HasByNameValue<U>) return ByNameValue<U>::from(d);
    else if constexpr (std::is_same_v<U, bool>) return d.toBool();
    else if constexpr (std::is_enum_v<U>) return static_cast<U>(conv::enumIndex(d));
    else if constexpr (std::is_integral_v<U>)
        return static_cast<U>(R == IntRule::Wrap ? conv::wrapInt32(d) : conv::saturateInt32(d));
    else if constexpr (std::is_floating_point_v<U>) return static_cast<U>(conv::number(d));
    else if constexpr (std::is_same_v<U, String>) return conv::string(d);
    else if constexpr (std::is_same_v<U, std::u16string>) return d.isNull() ? U() : d.toString().toUtf16();
    else if constexpr (std::is_same_v<U, EnumValue>) return d.asEnum();
    else if constexpr (IsRef<U>::value) return d.template as<typename U::element_type>();
    else if constexpr (IsWeakRef<U>::value) return U(d.template as<typename IsWeakRef<U>::element_type>());
    else if constexpr (IsOptional<U>::value) {
        if constexpr (R == IntRule::Whole && std::is_integral_v<typename U::value_type>) return conv::wholeInt32(d);
        if (d.isNull()) return std::nullopt;
        return fromDynamic<typename U::value_type, R>(d);
    } else if constexpr (IsCallback<U>::value) {
        return detail::callbackFrom(d, static_cast<U*>(nullptr));
    } else if constexpr (IsVector<U>::value) {
        U items;
        if (const Array* a = d.asArray()) {
            items.reserve(a->items.size());
            for (const Dynamic& item : a->items) items.push_back(fromDynamic<typename U::value_type, R>(item));
        }
        return items;
    } else if constexpr (IsBoxable<U>) return unbox<U>(d);
    else if constexpr (std::is_pointer_v<U> && IsBoxable<std::remove_cv_t<std::remove_pointer_t<U>>>)
        return unboxOrNull<std::remove_cv_t<std::remove_pointer_t<U>>>(d);
    else if constexpr (std::is_pointer_v<U> && std::is_polymorphic_v<std::remove_pointer_t<U>>)
        return dynamic_cast<U>(d.asObject());  // an object, or an interface it implements
    else static_assert(sizeof(U) == 0, "no conversion from Dynamic");
}

template <class T>
Dynamic toDynamic(const T& v) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, Dynamic>) return v;
    else if constexpr (HasByNameValue<U>) return ByNameValue<U>::to(v);
    else if constexpr (std::is_same_v<U, bool>) return Dynamic(v);
    else if constexpr (HasEnumNames<U>) return Dynamic(enumValue(v));
    else if constexpr (std::is_enum_v<U>) return Dynamic(static_cast<int32_t>(v));
    else if constexpr (std::is_integral_v<U> && sizeof(U) <= 4 && std::is_signed_v<U>) return Dynamic(static_cast<int32_t>(v));
    else if constexpr (std::is_integral_v<U> && sizeof(U) < 4) return Dynamic(static_cast<int32_t>(v));
    else if constexpr (std::is_arithmetic_v<U>) return Dynamic(static_cast<double>(v));
    else if constexpr (std::is_same_v<U, String> || std::is_same_v<U, EnumValue>) return Dynamic(v);
    else if constexpr (std::is_same_v<U, std::u16string>) return Dynamic(String::fromUtf16(v));
    else if constexpr (IsRef<U>::value) return Dynamic(v);
    else if constexpr (IsWeakRef<U>::value) return Dynamic(v.lock());
    else if constexpr (IsOptional<U>::value) return v ? toDynamic(*v) : Dynamic();
    else if constexpr (IsAtomic<U>::value) return toDynamic(v.load());
    else if constexpr (IsCallback<U>::value) return detail::callbackValue(v);
    else if constexpr (IsVector<U>::value || IsStdArray<U>::value) {
        auto a = make<Array>();
        a->items.reserve(v.size());
        for (const auto& item : v) a->items.push_back(toDynamic(item));
        return Dynamic(std::move(a));
    }
    else if constexpr (IsStringMap<U>) {
        auto o = make<Anon>();
        for (const auto& [key, value] : v) o->set(key, toDynamic(value));
        return Dynamic(std::move(o));
    }
    else if constexpr (IsBoxable<U>) return box(v);
    else if constexpr (std::is_pointer_v<U> && std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<U>>>)
        return Dynamic(const_cast<std::remove_cv_t<std::remove_pointer_t<U>>*>(v));  // a registered class, say
    else if constexpr (std::is_base_of_v<Object, U>)
        return Dynamic(const_cast<U*>(&v));  // an object returned by reference: the object itself
    else if constexpr (std::is_pointer_v<U>)
        return v ? toDynamic(*v) : Dynamic();  // a value made on demand: null until then
    else static_assert(sizeof(U) == 0, "no conversion to Dynamic");
}

}  // namespace rt
