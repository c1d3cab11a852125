#pragma once
// The one set of conversions between dynamic values and C++ parameter and result types, as reflection,
// the class builder and bound dispatch use them. The number rules are named for what they do:
//   saturateInt32  truncation toward zero, clamped to the int32 limits (NaN 0); a string gives its
//                  leading integer. The rule of an integer parameter unless the member asks otherwise.
//   wrapInt32      truncation toward zero, then wrap-around modulo 2^32 (ints as they are, other values
//                  through their number). A member registered with rt::wrapInts reads its integers so.
//   number         the numeric conversion (booleans 1 or 0, strings their leading number, else 0).
// Other types: a null or missing bool is false; a string parameter takes the value's string form (null
// stays null); an object parameter takes null when the value is not an instance; an enumeration class
// takes an enumeration value's index or a number. A type with rt::ByNameValue converts through it. Value types that specialise rt::Boxable travel as
// boxed copies (runtime/Boxed.h): a value parameter copies the box (a null or foreign value throws the
// bad-argument error), a pointer parameter reads null for null and points into the box, and a non-const
// reference parameter (an out-parameter) is the box itself, so what the call writes shows to the caller.
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include "runtime/Boxed.h"
#include "runtime/ByNameTraits.h"
#include "runtime/Dynamic.h"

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
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// How a member reads its integer arguments.
enum class IntRule : uint8_t { Saturate, Wrap };

namespace conv {
inline int32_t saturateInt32(const Dynamic& d) noexcept { return d.toInt(); }
int32_t wrapInt32(const Dynamic& d) noexcept;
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

template <class T, IntRule R = IntRule::Saturate>
T fromDynamic(const Dynamic& d) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, Dynamic>) return d;
    else if constexpr (std::is_same_v<U, bool>) return d.toBool();
    else if constexpr (std::is_enum_v<U>) return static_cast<U>(conv::enumIndex(d));
    else if constexpr (std::is_integral_v<U>)
        return static_cast<U>(R == IntRule::Wrap ? conv::wrapInt32(d) : conv::saturateInt32(d));
    else if constexpr (std::is_floating_point_v<U>) return static_cast<U>(conv::number(d));
    else if constexpr (std::is_same_v<U, String>) return conv::string(d);
    else if constexpr (std::is_same_v<U, EnumValue>) return d.asEnum();
    else if constexpr (IsRef<U>::value) return d.template as<typename U::element_type>();
    else if constexpr (IsOptional<U>::value) {
        if (d.isNull()) return std::nullopt;
        return fromDynamic<typename U::value_type, R>(d);
    } else if constexpr (HasByNameValue<U>) return ByNameValue<U>::from(d);
    else if constexpr (IsBoxable<U>) return unbox<U>(d);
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
    else if constexpr (std::is_same_v<U, bool>) return Dynamic(v);
    else if constexpr (HasEnumNames<U>) return Dynamic(enumValue(v));
    else if constexpr (std::is_enum_v<U>) return Dynamic(static_cast<int32_t>(v));
    else if constexpr (std::is_integral_v<U> && sizeof(U) <= 4 && std::is_signed_v<U>) return Dynamic(static_cast<int32_t>(v));
    else if constexpr (std::is_integral_v<U> && sizeof(U) < 4) return Dynamic(static_cast<int32_t>(v));
    else if constexpr (std::is_arithmetic_v<U>) return Dynamic(static_cast<double>(v));
    else if constexpr (std::is_same_v<U, String> || std::is_same_v<U, EnumValue>) return Dynamic(v);
    else if constexpr (IsRef<U>::value) return Dynamic(v);
    else if constexpr (IsOptional<U>::value) return v ? toDynamic(*v) : Dynamic();
    else if constexpr (HasByNameValue<U>) return ByNameValue<U>::to(v);
    else if constexpr (IsBoxable<U>) return box(v);
    else if constexpr (std::is_pointer_v<U> && std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<U>>>)
        return Dynamic(const_cast<std::remove_cv_t<std::remove_pointer_t<U>>*>(v));  // a registered class, say
    else static_assert(sizeof(U) == 0, "no conversion to Dynamic");
}

}  // namespace rt
