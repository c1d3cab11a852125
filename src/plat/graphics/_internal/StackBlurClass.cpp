// The stack blur by name: its tables, its two operations and its ring entry.
#include "plat/graphics/_internal/BlurStack.h"
#include "plat/graphics/_internal/ByName.h"
#include "plat/graphics/_internal/StackBlur.h"
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"

namespace plat::graphics::_internal {

namespace {

using byname::integer;
using byname::number;
using rt::arg;
using rt::Args;
using rt::Dynamic;

// A copy of a table: writing into it leaves the blur's own tables alone.
Dynamic tableOf(const std::array<int32_t, 257>& table) {
    auto array = rt::make<rt::Array>();
    for (int32_t v : table) array->push(Dynamic(v));
    return Dynamic(array);
}

}  // namespace

void StackBlur::registerClass() {
    rt::ClassBuilder<BlurStack>("plat._internal.graphics.BlurStack")
        .constructor<>()
        .field("r", &BlurStack::r)
        .field("g", &BlurStack::g)
        .field("b", &BlurStack::b)
        .field("a", &BlurStack::a)
        .field("n", &BlurStack::n);
    rt::ClassBuilder<StackBlur> b("plat._internal.graphics.StackBlur");
    // The tables are copied at registration, so this must run after this program's static
    // initialisers: MUL_TABLE is filled by one, and an earlier call could copy zeros.
    b.staticConstant("MUL_TABLE", tableOf(MUL_TABLE));
    b.staticConstant("SHG_TABLE", tableOf(SHG_TABLE));
    // Does nothing unless both images, the rectangle and the point are present. With both blurs 0
    // the copy still happens and the passes run at radius 0; a quality of 0 still means one
    // iteration.
    b.staticFunction("blur", [](Args a) {
        Image *image = byname::image(arg(a, 0)), *source = byname::image(arg(a, 1));
        // These point at the boxes the arguments hold, so the clipping done by blur changes those
        // boxes themselves.
        auto* rect = plat::math::boxedOrNull<plat::math::Rectangle>(arg(a, 2));
        auto* point = plat::math::boxedOrNull<plat::math::Vector2>(arg(a, 3));
        if (image && source && rect && point) {
            blur(*image, *source, *rect, *point, number(a, 4, 0), number(a, 5, 0), integer(a, 6, 0));
        }
        return Dynamic();
    });
    b.staticFunction("__stackBlurCanvasRGBA", [](Args a) {
        // Without an image the call is skipped and null is returned, the same result as after a
        // blur.
        if (Image* image = byname::image(arg(a, 0))) {
            stackBlurCanvasRGBA_(*image, integer(a, 1, 0), integer(a, 2, 0), number(a, 3, 0), number(a, 4, 0),
                                 integer(a, 5, 0));
        }
        return Dynamic();
    });
}

}  // namespace plat::graphics::_internal
