#pragma once
// Argument and result conversions shared by the image classes' reflection tables (include only in the
// .cpp files that register them). Enumeration arguments come as enumeration values or as their index;
// images, rectangles and points as the objects (boxes) themselves, so what a call clips shows in the
// caller's box.
#include <cstddef>
#include <string_view>
#include <vector>

#include "plat/graphics/Image.h"
#include "plat/math/Boxed.h"
#include "plat/utils/_internal/EnumThrown.h"

namespace plat::_internal::graphics::byname {

// The index of an enumeration value, the number itself, or `fallback` for null.
inline int32_t enumIndex(const rt::Dynamic& d, int32_t fallback) {
    if (d.isNull()) return fallback;
    if (d.kind() == rt::Dynamic::Kind::Enum) return d.asEnum().index;
    return d.toInt();
}

inline plat::graphics::PixelFormat pixelFormat(const rt::Dynamic& d) {
    return static_cast<plat::graphics::PixelFormat>(enumIndex(d, 0));
}

// The image an argument holds, or null.
inline plat::graphics::Image* image(const rt::Dynamic& d) { return dynamic_cast<plat::graphics::Image*>(d.asObject()); }

// A number argument, or `fallback` when it is missing or null.
inline double number(rt::Args a, std::size_t i, double fallback) { return plat::math::numberOr(a, i, fallback); }
inline int32_t integer(rt::Args a, std::size_t i, int32_t fallback) {
    rt::Dynamic v = rt::arg(a, i);
    return v.isNull() ? fallback : v.toInt();
}

inline rt::EnumValue imageType(plat::graphics::ImageType t) {
    return utils::_internal::enumValue("plat.graphics.ImageType",
                                       {rt::String("CANVAS"), rt::String("DATA"), rt::String("PLUGIN"),
                                        rt::String("CUSTOM")},
                                       static_cast<int32_t>(t));
}

}  // namespace plat::_internal::graphics::byname
