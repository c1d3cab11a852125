// The stack blur by name: its tables, its two operations and its ring entry.
#include "plat/graphics/_internal/BlurStack.h"
#include "plat/graphics/_internal/StackBlur.h"
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"

namespace plat::graphics::_internal {

namespace {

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
    rt::ClassBuilder<StackBlur>("plat._internal.graphics.StackBlur")
        .staticConstant("MUL_TABLE", tableOf(MUL_TABLE))
        .staticConstant("SHG_TABLE", tableOf(SHG_TABLE))
        .staticMethod("blur", &blur, rt::skipsMissing)
        .staticMethod("__stackBlurCanvasRGBA", &stackBlurCanvasRGBA_, rt::skipsMissing);
}

}  // namespace plat::graphics::_internal
