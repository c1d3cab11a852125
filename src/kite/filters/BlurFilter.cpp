/*
 * Keeps blur amounts, edge extensions and pass counts in step, and runs the blur on the CPU or as
 * a chain of GPU passes. The setters clamp their input and recount the passes; a pass index then
 * selects an axis and a radius through radiusOf, which both initShader_ and shaderPassShows_ use,
 * so the two agree on every pass. All blur filters share one shader, which holds the radius of the
 * last pass prepared, so a pass has to be drawn before the next is set up.
 */
#include "kite/filters/BlurFilter.h"

#include <cmath>

#include "kite/filters/_internal/FilterMath.h"
#include "kite/filters/_internal/FilterShaders.h"
#include "plat/graphics/_internal/ImageDataUtil.h"
#include "runtime/ClassBuilder.h"

namespace kite::filters {

using namespace _internal;

namespace {
rt::Ref<BlurShader> gBlurShader;
}

display::Shader& BlurFilter::blurShader() { return classWide(gBlurShader); }

BlurFilter::BlurFilter(double blurX, double blurY, int32_t quality) {
    // The quality goes last because its setter recounts the passes even when nothing changed. The
    // counts made by the first two setters still use quality 0.
    set_blurX(blurX);
    set_blurY(blurY);
    set_quality(quality);
    needSecondBitmapData_ = true;
    preserveObject_ = false;
    renderDirty_ = true;
}

void BlurFilter::updatePasses() {
    // The quality acts on both axes, so both are recounted. Three horizontal and two vertical
    // passes give 5: indices 0–2 run horizontally, 3–4 vertically.
    horizontalPasses_ = passesFor(blurX_, quality_);
    verticalPasses_ = passesFor(blurY_, quality_);
    numShaderPasses_ = horizontalPasses_ + verticalPasses_;
}

double BlurFilter::setAmount(double& amount, int32_t& before, int32_t& after, double value) {
    value = clampBlur(value);
    // Compares the clamped value: setting 300 on an amount of 255 changes nothing and raises no
    // flag.
    if (value != amount) {
        amount = value;
        renderDirty_ = true;
        before = after = extensionFor(value);
        updatePasses();
    }
    return value;
}

double BlurFilter::set_blurX(double value) { return setAmount(blurX_, leftExtension_, rightExtension_, value); }
double BlurFilter::set_blurY(double value) { return setAmount(blurY_, topExtension_, bottomExtension_, value); }

int32_t BlurFilter::set_quality(int32_t value) {
    value = clampQuality(value);
    if (value != quality_) renderDirty_ = true;
    quality_ = value;
    updatePasses();
    return value;
}

rt::Ref<BitmapFilter> BlurFilter::clone() const { return rt::make<BlurFilter>(blurX_, blurY_, quality_); }

rt::Ref<display::BitmapData> BlurFilter::applyFilter_(const rt::Ref<display::BitmapData>& dest,
                                                      const rt::Ref<display::BitmapData>& source,
                                                      const geom::Rectangle& sourceRect,
                                                      const geom::Point& destPoint) {
    if (!dest || !dest->image || !source || !source->image) return source;
    auto rect = sourceRect.toPlatRectangle_();
    auto point = destPoint.toPlatVector2_();
    auto& result = plat::graphics::_internal::ImageDataUtil::gaussianBlur(*dest->image, *source->image, rect, point,
                                                                          blurX_, blurY_, quality_);
    // The image layer returns whichever image holds the result, so comparing addresses finds the
    // bitmap to hand back.
    return &result == dest->image.get() ? dest : source;
}

double BlurFilter::radiusOf(int32_t pass) const {
    // Vertical passes count from 0 again, so their radii start afresh: with three horizontal
    // passes, index 4 is vertical pass 1.
    return pass < horizontalPasses_ ? passRadius(blurX_, pass) : passRadius(blurY_, pass - horizontalPasses_);
}

rt::Ref<display::Shader> BlurFilter::initShader_(rt::Object*, int32_t pass, const rt::Ref<display::BitmapData>&) {
    auto& shader = blurShader();
    const double radius = radiusOf(pass);
    // The other component is set to 0 explicitly, because the shared shader may still hold a
    // radius from a pass along the other axis.
    if (pass < horizontalPasses_) shader.floatParameter("uRadius")->setValues({radius, 0});
    else shader.floatParameter("uRadius")->setValues({0, radius});
    return rt::Ref<display::Shader>(&shader);
}

bool BlurFilter::shaderPassShows_(int32_t pass) const { return radiusOf(pass) >= MIN_SHOWN_RADIUS; }

void BlurFilter::registerClass() {
    dropOnReset(gBlurShader);
    rt::ClassBuilder<BlurFilter, BitmapFilter>("kite.filters.BlurFilter")
        .constructor<double, double, int32_t>(rt::defaults(4.0, 4.0, 1))
        .field("__blurX", &BlurFilter::blurX_)
        .field("__blurY", &BlurFilter::blurY_)
        .field("__horizontalPasses", &BlurFilter::horizontalPasses_)
        .field("__quality", &BlurFilter::quality_)
        .field("__verticalPasses", &BlurFilter::verticalPasses_)
        .property("blurX", &BlurFilter::get_blurX, &BlurFilter::set_blurX, rt::accessors)
        .property("blurY", &BlurFilter::get_blurY, &BlurFilter::set_blurY, rt::accessors)
        .property("quality", &BlurFilter::get_quality, &BlurFilter::set_quality, rt::accessors)
        .staticProperty("__blurShader", &blurShader);
}

}  // namespace kite::filters
