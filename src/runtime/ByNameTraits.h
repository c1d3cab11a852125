#pragma once
// The traits through which a type travels by name (reflection, data files); runtime/Convert.h reads them.
// Light on purpose: value and enumeration headers include it to specialise the traits beside their types.
#include <string_view>

namespace rt {

class Dynamic;

// Specialise for a value type that travels boxed (rt::Boxed<T>), naming its registered class:
//   template <> struct rt::Boxable<geom::Point> { static constexpr std::string_view name = "kite.geom.Point"; };
template <class T>
struct Boxable {};

// Specialise for an enumeration class that travels as a registered enumeration, holding its names once,
// in the order of the enumerators (0, 1, 2 ...):
//   template <> struct rt::EnumNames<ImageType> {
//       static constexpr std::string_view name = "plat.graphics.ImageType";
//       static constexpr std::string_view values[] = {"CANVAS", "DATA", "PLUGIN", "CUSTOM"};
//   };
// Enumeration classes without names travel as their integer value.
template <class E>
struct EnumNames {};

// Specialise for a C++ type that travels by name as another value (an integer, an array's view); its
// by-name members are static functions taking that value first (ClassBuilder's rt::valueFirst<T>):
//   template <> struct rt::ByNameValue<Matrix4> {
//       static Matrix4 from(const rt::Dynamic& v);  // the by-name value read as the type
//       static rt::Dynamic to(const Matrix4& m);    // and back
//       static constexpr bool copied = false;       // true: a void member returns the value it changed
//   };
template <class T>
struct ByNameValue {};

}  // namespace rt
