#include "plat/math/RGBA.h"

#include "runtime/ClassBuilder.h"

namespace plat::math {

namespace {

struct RGBAImpl {};
struct ARGBImpl {};
struct BGRAImpl {};

int32_t i32(uint32_t v) { return static_cast<int32_t>(v); }
uint32_t u32(int32_t v) { return static_cast<uint32_t>(v); }

// The operations every colour type shares, as static functions over the colour's integer.
template <class Impl, class C>
rt::ClassBuilder<Impl> common(std::string_view name) {
    rt::ClassBuilder<Impl> b(name);
    b.staticMethod("_new", +[](int32_t v) { return v; })
        .staticMethod("create", +[](int32_t a, int32_t b, int32_t c, int32_t d) { return i32(C::create(a, b, c, d)); })
        .staticMethod("get_r", +[](int32_t v) { return C(u32(v)).get_r(); })
        .staticMethod("get_g", +[](int32_t v) { return C(u32(v)).get_g(); })
        .staticMethod("get_b", +[](int32_t v) { return C(u32(v)).get_b(); })
        .staticMethod("get_a", +[](int32_t v) { return C(u32(v)).get_a(); })
        .staticMethod("multiplyAlpha", +[](int32_t v) {
            C c(u32(v));
            c.multiplyAlpha();
            return i32(c);
        })
        .staticMethod("unmultiplyAlpha", +[](int32_t v) {
            C c(u32(v));
            c.unmultiplyAlpha();
            return i32(c);
        });
    return b;
}

}  // namespace

void registerColorClasses() {
    common<RGBAImpl, RGBA>("plat.math.RGBA")
        .staticMethod("__fromARGB", +[](int32_t v) { return i32(RGBA::fromARGB_(u32(v))); })
        .staticMethod("__fromBGRA", +[](int32_t v) { return i32(RGBA::fromBGRA_(u32(v))); });
    common<ARGBImpl, ARGB>("plat.math.ARGB")
        .staticMethod("__fromRGBA", +[](int32_t v) { return i32(ARGB::fromRGBA_(u32(v))); })
        .staticMethod("__fromBGRA", +[](int32_t v) { return i32(ARGB::fromBGRA_(u32(v))); });
    common<BGRAImpl, BGRA>("plat.math.BGRA")
        .staticMethod("__fromARGB", +[](int32_t v) { return i32(BGRA::fromARGB_(u32(v))); })
        .staticMethod("__fromRGBA", +[](int32_t v) { return i32(BGRA::fromRGBA_(u32(v))); });
}

}  // namespace plat::math
