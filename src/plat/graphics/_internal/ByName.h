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
#include "plat/utils/Bytes.h"
#include "plat/utils/_internal/EnumThrown.h"

namespace plat::graphics::_internal::byname {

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

// The rectangle or point box an argument holds, or null.
inline plat::math::Rectangle* rect(rt::Args a, std::size_t i) { return plat::math::boxedOrNull<plat::math::Rectangle>(rt::arg(a, i)); }
inline plat::math::Vector2* point(rt::Args a, std::size_t i) { return plat::math::boxedOrNull<plat::math::Vector2>(rt::arg(a, i)); }

// A codec's `decodeBytes` (bytes, decodeData) and `decodeFile` (path, decodeData) by name; decodeData is
// true when missing.
template <class Codec, class B>
void addDecoders(B& b) {
    b.staticFunction("decodeBytes", [](rt::Args a) {
        auto* bytes = dynamic_cast<utils::Bytes*>(rt::arg(a, 0).asObject());
        if (!bytes) return rt::Dynamic();
        return rt::Dynamic(Codec::decodeBytes(bytes->span(), rt::arg(a, 1).isNull() || rt::arg(a, 1).toBool()));
    });
    b.staticFunction("decodeFile", [](rt::Args a) {
        const rt::String path = rt::arg(a, 0).isNull() ? rt::String() : rt::arg(a, 0).toString();
        return rt::Dynamic(Codec::decodeFile(path, rt::arg(a, 1).isNull() || rt::arg(a, 1).toBool()));
    });
}

inline rt::EnumValue imageType(plat::graphics::ImageType t) {
    return utils::_internal::enumValue("plat.graphics.ImageType",
                                       {rt::String("CANVAS"), rt::String("DATA"), rt::String("PLUGIN"),
                                        rt::String("CUSTOM")},
                                       static_cast<int32_t>(t));
}

}  // namespace plat::graphics::_internal::byname
