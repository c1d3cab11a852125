/*
 * Registers the filter classes and their shaders with the runtime in one call. The two base
 * classes go first, ahead of the filters and shaders built on them. Several of these steps also
 * hand their class-wide slots to the reset mechanism, so the call does more than publish names.
 */
#include "kite/filters/Classes.h"

#include "kite/filters/BitmapFilter.h"
#include "kite/filters/BitmapFilterShader.h"
#include "kite/filters/BlurFilter.h"
#include "kite/filters/ColorMatrixFilter.h"
#include "kite/filters/ConvolutionFilter.h"
#include "kite/filters/DisplacementMapFilter.h"
#include "kite/filters/DropShadowFilter.h"
#include "kite/filters/GlowFilter.h"
#include "kite/filters/_internal/FilterShaders.h"

namespace kite::filters {

// A new filter or shader needs its own line here, after its parent class, to be registered by this
// call.
void registerClasses() {
    BitmapFilter::registerClass();
    BitmapFilterShader::registerClass();
    BlurFilter::registerClass();
    GlowFilter::registerClass();
    DropShadowFilter::registerClass();
    ColorMatrixFilter::registerClass();
    ConvolutionFilter::registerClass();
    DisplacementMapFilter::registerClass();
    _internal::BlurShader::registerClass();
    _internal::InvertAlphaShader::registerClass();
    _internal::BlurAlphaShader::registerClass();
    _internal::CombineShader::registerClass();
    _internal::CombineKnockoutShader::registerClass();
    _internal::InnerCombineShader::registerClass();
    _internal::InnerCombineKnockoutShader::registerClass();
    _internal::HideShader::registerClass();
    _internal::ColorMatrixShader::registerClass();
    _internal::ConvolutionShader::registerClass();
    _internal::DisplacementMapShader::registerClass();
}

}  // namespace kite::filters
