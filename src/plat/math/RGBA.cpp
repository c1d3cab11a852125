/*
 * Exposes the three packed colour types by name as sets of static functions over a plain 32-bit
 * integer. ColorByName converts between that integer and the C++ colour, common registers the
 * shared functions, and registerColorClasses adds the channel order conversions.
 */
#include "plat/math/RGBA.h"

#include "runtime/ClassBuilder.h"

namespace plat::math {
// A colour travels by name as its 32-bit integer; a static function that changes it returns the new one.
template <class C>
struct ColorByName {
    // The integer is taken as already being in C's own channel order; nothing is reordered here.
    static C from(const rt::Dynamic& v) { return C(static_cast<uint32_t>(v.toInt())); }
    // The bits are kept but the sign may change: opaque red in RGBA, 0xFF0000FF, travels as
    // -16776961.
    static rt::Dynamic to(const C& c) { return rt::Dynamic(static_cast<int32_t>(c.value)); }
    static constexpr bool copied = true;
};
}  // namespace plat::math

// These specialisations must precede any code that instantiates the trait for a colour type.
template <>
struct rt::ByNameValue<plat::math::RGBA> : plat::math::ColorByName<plat::math::RGBA> {};
template <>
struct rt::ByNameValue<plat::math::ARGB> : plat::math::ColorByName<plat::math::ARGB> {};
template <>
struct rt::ByNameValue<plat::math::BGRA> : plat::math::ColorByName<plat::math::BGRA> {};

namespace plat::math {

namespace {

// Empty tags that only give each builder its own type.
struct RGBAImpl {};
struct ARGBImpl {};
struct BGRAImpl {};

// The operations every colour type shares, as static functions over the colour's integer.
template <class Impl, class C>
rt::ClassBuilder<Impl> common(std::string_view name) {
    // Passed along with the non-static members, which need a colour to act on; create is static
    // and goes without it.
    constexpr auto self = rt::valueFirst<C>;
    rt::ClassBuilder<Impl> b(name);
    b.staticMethod("_new", +[](int32_t v) { return v; })
        .staticMethod("create", &C::create)
        .staticMethod("get_r", &C::get_r, self)
        .staticMethod("get_g", &C::get_g, self)
        .staticMethod("get_b", &C::get_b, self)
        .staticMethod("get_a", &C::get_a, self)
        .staticMethod("multiplyAlpha", &C::multiplyAlpha, self)
        .staticMethod("unmultiplyAlpha", &C::unmultiplyAlpha, self);
    return b;
}

}  // namespace

void registerColorClasses() {
    // Each type gets conversions from the other two orders; for example ARGB 0xFF112233 becomes
    // RGBA 0x112233FF.
    common<RGBAImpl, RGBA>("plat.math.RGBA")
        .staticMethod("__fromARGB", &RGBA::fromARGB_)
        .staticMethod("__fromBGRA", &RGBA::fromBGRA_);
    common<ARGBImpl, ARGB>("plat.math.ARGB")
        .staticMethod("__fromRGBA", &ARGB::fromRGBA_)
        .staticMethod("__fromBGRA", &ARGB::fromBGRA_);
    common<BGRAImpl, BGRA>("plat.math.BGRA")
        .staticMethod("__fromARGB", &BGRA::fromARGB_)
        .staticMethod("__fromRGBA", &BGRA::fromRGBA_);
}

}  // namespace plat::math
