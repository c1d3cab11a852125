/*
 * Connects a shader's sampler to a bitmap by recording a texture and sampler settings on a
 * Context3D. updateGL_ picks the bitmap and the settings, override first and member second, and
 * disableGL_ takes the texture away from the unit again. Registration gives both input classes the
 * same by-name entries from one template.
 */
#include "kite/display/ShaderInput.h"

#include "kite/display/BitmapData.h"
#include "kite/display3D/Context3D.h"
#include "kite/display3D/textures/TextureBase.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

ShaderInput::ShaderInput() = default;
// The destructor has to let go of `input`, so it is defined here, where BitmapData is a complete
// type; the header only declares it.
ShaderInput::~ShaderInput() = default;

void ShaderInput::updateGL_(display3D::Context3D* context, int32_t unit, BitmapData* overrideInput,
                            Code overrideFilter, Code overrideMipFilter, Code overrideWrap) {
    if (!context) return;
    BitmapData* bitmap = overrideInput ? overrideInput : input.get();
    if (!bitmap) {
        context->setTextureAt(unit, nullptr);
        return;
    }
    context->setTextureAt(unit, bitmap->getTexture(context));
    // An override counts when it is present, whatever its value: a wrap override of 0 replaces a
    // member of 1, while an empty override leaves the member in force.
    context->setSamplerStateAt(unit, overrideWrap ? overrideWrap : wrap, overrideFilter ? overrideFilter : filter,
                               overrideMipFilter ? overrideMipFilter : mipFilter);
}

void ShaderInput::disableGL_(display3D::Context3D* context, int32_t unit) {
    if (context && unit >= 0) context->setTextureAt(unit, nullptr);
}

namespace {

template <class T, class Base>
void registerInput(rt::ClassBuilder<T, Base>&& b) {
    b.template constructor<>()
        .field("channels", &T::channels)
        .field("filter", &T::filter)
        .field("height", &T::height)
        .field("index", &T::index)
        .field("input", &T::input)
        .field("mipFilter", &T::mipFilter)
        .field("name", &T::name)
        .field("width", &T::width)
        .field("wrap", &T::wrap)
        .field("__isUniform", &T::isUniform_)
        .method("__updateGL", &T::updateGL_,
                rt::defaults(static_cast<BitmapData*>(nullptr), ShaderInput::Code(), ShaderInput::Code(), ShaderInput::Code()))
        .method("__disableGL", &T::disableGL_);
}

}  // namespace

void ShaderInput::registerClass() { registerInput(rt::ClassBuilder<ShaderInput>("kite.display.ShaderInput")); }

void ShaderInput_kite_display_BitmapData::registerClass() {
    registerInput(rt::ClassBuilder<ShaderInput_kite_display_BitmapData>(
        "kite.display.ShaderInput_kite_display_BitmapData"));
}

}  // namespace kite::display
