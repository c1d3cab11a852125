#include "kite/display/CairoRenderer.h"

#include "kite/display/Stage.h"
#include "plat/graphics/cairo/Cairo.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

CairoRenderer::CairoRenderer(rt::Ref<Cairo> cairo) : cairo(std::move(cairo)) { type_ = "cairo"; }

CairoRenderer::~CairoRenderer() = default;

void CairoRenderer::clear_() {
    if (!cairo || !stage_ || !stage_->clearBeforeRender_) return;
    cairo->save();
    cairo->setSourceRGBA(stage_->colorSplit_[0], stage_->colorSplit_[1], stage_->colorSplit_[2], 1);
    cairo->paint();
    cairo->restore();
    cleared_ = true;
}

void CairoRenderer::registerClass() {
    rt::ClassBuilder<CairoRenderer, DisplayObjectRenderer>("kite.display.CairoRenderer")
        .field("cairo", &CairoRenderer::cairo);
}

}  // namespace kite::display
