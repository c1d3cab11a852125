#pragma once
// Conversions between dynamic values and C++ parameter and result types, as reflection and bound
// dispatch use them: a null or missing number becomes 0, a string parameter takes the value's string
// form (null stays null), an object parameter takes null when the value is not an instance.
#include <type_traits>

#include "runtime/Dynamic.h"

namespace rt {

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};

template <class T>
T fromDynamic(const Dynamic& d) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, Dynamic>) return d;
    else if constexpr (std::is_same_v<U, bool>) return d.toBool();
    else if constexpr (std::is_enum_v<U>) return static_cast<U>(d.toInt());
    else if constexpr (std::is_integral_v<U>) return static_cast<U>(d.toInt());
    else if constexpr (std::is_floating_point_v<U>) return static_cast<U>(d.toNumber());
    else if constexpr (std::is_same_v<U, String>) return d.isNull() ? String() : d.toString();
    else if constexpr (std::is_same_v<U, EnumValue>) return d.asEnum();
    else if constexpr (IsRef<U>::value) return d.template as<typename U::element_type>();
    else static_assert(sizeof(U) == 0, "no conversion from Dynamic");
}

template <class T>
Dynamic toDynamic(const T& v) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, Dynamic>) return v;
    else if constexpr (std::is_same_v<U, bool>) return Dynamic(v);
    else if constexpr (std::is_enum_v<U>) return Dynamic(static_cast<int32_t>(v));
    else if constexpr (std::is_integral_v<U> && sizeof(U) <= 4 && std::is_signed_v<U>) return Dynamic(static_cast<int32_t>(v));
    else if constexpr (std::is_integral_v<U> && sizeof(U) < 4) return Dynamic(static_cast<int32_t>(v));
    else if constexpr (std::is_arithmetic_v<U>) return Dynamic(static_cast<double>(v));
    else if constexpr (std::is_same_v<U, String> || std::is_same_v<U, EnumValue>) return Dynamic(v);
    else if constexpr (IsRef<U>::value) return Dynamic(v);
    else static_assert(sizeof(U) == 0, "no conversion to Dynamic");
}

}  // namespace rt
