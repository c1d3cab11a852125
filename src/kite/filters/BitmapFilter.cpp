/*
 * Supplies the do-nothing defaults of both filter forms and publishes the state the drivers read
 * under its runtime names. A subclass overrides the CPU form, the GPU form or both; a form it
 * leaves alone hands back the source bitmap or gives no shader.
 */
#include "kite/filters/BitmapFilter.h"

#include "runtime/ClassBuilder.h"

namespace kite::filters {

// Copies no field, so a subclass with parameters has to override this or its clones come back as
// plain base filters.
rt::Ref<BitmapFilter> BitmapFilter::clone() const { return rt::make<BitmapFilter>(); }

rt::Ref<display::BitmapData> BitmapFilter::applyFilter_(const rt::Ref<display::BitmapData>&,
                                                        const rt::Ref<display::BitmapData>& sourceBitmapData,
                                                        const geom::Rectangle&, const geom::Point&) {
    // Returning the source tells the caller that nothing was drawn; the destination stays
    // untouched.
    return sourceBitmapData;
}

rt::Ref<display::Shader> BitmapFilter::initShader_(rt::Object*, int32_t, const rt::Ref<display::BitmapData>&) {
    return nullptr;
}

// True is the cautious answer: a pass may be skipped only when a subclass can tell that it changes
// nothing.
bool BitmapFilter::shaderPassShows_(int32_t) const { return true; }

void BitmapFilter::registerClass() {
    rt::ClassBuilder<BitmapFilter>("kite.filters.BitmapFilter")
        .constructor<>()
        .field("__bottomExtension", &BitmapFilter::bottomExtension_)
        .field("__leftExtension", &BitmapFilter::leftExtension_)
        .field("__needSecondBitmapData", &BitmapFilter::needSecondBitmapData_)
        .field("__numShaderPasses", &BitmapFilter::numShaderPasses_)
        .field("__preserveObject", &BitmapFilter::preserveObject_)
        .field("__renderDirty", &BitmapFilter::renderDirty_)
        .field("__rightExtension", &BitmapFilter::rightExtension_)
        .field("__shaderBlendMode", &BitmapFilter::shaderBlendMode_)
        .field("__smooth", &BitmapFilter::smooth_)
        .field("__topExtension", &BitmapFilter::topExtension_)
        .method("clone", &BitmapFilter::clone)
        .method("__applyFilter", &BitmapFilter::applyFilter_)
        .method("__initShader", &BitmapFilter::initShader_);
}

}  // namespace kite::filters
