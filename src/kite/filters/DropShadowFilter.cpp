/*
 * Computes a drop shadow's geometry and pass plan, and leaves blurring and tinting to GlowFilter.
 * Distance and angle become whole-pixel offsets, the offsets and blur amounts become the four side
 * extensions, and blur, quality and the inner flag become pass counts. The constructor and the
 * setters keep these derived values current. applyFilter_ and initShader_ read them as stored, so
 * a change to an input has to be followed by the matching recalculation. Both drawing paths pack
 * the settings with haloOf and call GlowFilter's static halo functions; the GPU path ends with a
 * combining shader chosen here.
 */
#include "kite/filters/DropShadowFilter.h"

#include <algorithm>
#include <cmath>

#include "kite/filters/GlowFilter.h"
#include "kite/filters/_internal/FilterMath.h"
#include "kite/filters/_internal/FilterShaders.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"

namespace kite::filters {

using namespace _internal;

namespace {
// The slot behind hideShader, shared by all instances. registerClass hands it to dropOnReset, so
// another class-wide shader would need adding there too.
rt::Ref<HideShader> gHide;

constexpr double PI = 3.141592653589793;

// An extension as a saturated int: the shift may be as long as 2^31 pixels.
int32_t sideExtension(double shift, double blur) {
    // A shift away from this side counts as 0 and never shrinks the extension below the blur. The
    // sum stays a double until the end, since negating an offset of -2^31 would overflow an int.
    return rt::num::truncToInt32(std::ceil(std::max(shift, 0.0) + blur));
}

// The shadow's halo, which the glow's passes draw.
GlowFilter::Halo haloOf(const DropShadowFilter& f) {
    // The values are matched to Halo by position, so this order must follow the struct's. Color
    // and quality are both ints, and swapping them would still compile. The pass counts are
    // copied, not recomputed.
    return {f.alpha_, f.blurX_, f.blurY_, f.color_, f.quality_, f.strength_, f.horizontalPasses_, f.verticalPasses_};
}
}  // namespace

// Shared by all drop shadows, so values set on it last only until another filter sets its own.
display::Shader& DropShadowFilter::hideShader() { return classWide(gHide); }

DropShadowFilter::DropShadowFilter(double distance, double angle, int32_t color, double alpha, double blurX,
                                   double blurY, double strength, int32_t quality, bool inner, bool knockout,
                                   bool hideObject)
    : alpha_(alpha), angle_(angle), blurX_(clampBlur(blurX)), blurY_(clampBlur(blurY)), color_(color),
      distance_(distance), hideObject_(hideObject), inner_(inner), knockout_(knockout),
      quality_(clampQuality(quality)), strength_(strength) {
    // Reads angle, distance, blur, quality and inner, so it has to follow the initialiser list.
    updateSize_();
    needSecondBitmapData_ = true;
    preserveObject_ = true;
    renderDirty_ = true;
}

void DropShadowFilter::updateSize_() {
    const double radians = PI * angle_ / 180;
    // With the defaults, distance 4 at 45 degrees gives 2.83 on both axes, which truncates to an
    // offset of (2, 2).
    offsetX_ = rt::num::wrapToInt32(std::cos(radians) * distance_);
    offsetY_ = rt::num::wrapToInt32(std::sin(radians) * distance_);
    // Each side grows by the blur plus the part of the shift that points to it. For offsets of (2,
    // 2) and blur 4, top and left get 4, bottom and right get 6. The offsets must already be set.
    topExtension_ = sideExtension(-offsetY_, blurY_);
    bottomExtension_ = sideExtension(offsetY_, blurY_);
    leftExtension_ = sideExtension(-offsetX_, blurX_);
    rightExtension_ = sideExtension(offsetX_, blurX_);
    calculateNumShaderPasses_();
}

void DropShadowFilter::calculateNumShaderPasses_() {
    horizontalPasses_ = passesFor(blurX_, quality_);
    verticalPasses_ = passesFor(blurY_, quality_);
    // One pass for the alpha inversion when inner, the blur passes, and one to combine.
    // initShader_ decodes pass numbers by this same layout, so the two must change together.
    numShaderPasses_ = (inner_ ? 1 : 0) + horizontalPasses_ + verticalPasses_ + 1;
}


double DropShadowFilter::set_alpha(double v) { return store(alpha_, v, renderDirty_, nothing); }
double DropShadowFilter::set_angle(double v) {
    // The angle moves the offsets and through them the extensions, so the whole size is
    // recomputed.
    return store(angle_, v, renderDirty_, [this] { updateSize_(); });
}
double DropShadowFilter::set_blurX(double v) {
    // The clamp comes before the store, so 300 is kept as 255. The blur affects both the
    // extensions and the pass counts.
    return store(blurX_, clampBlur(v), renderDirty_, [this] { updateSize_(); });
}
double DropShadowFilter::set_blurY(double v) {
    return store(blurY_, clampBlur(v), renderDirty_, [this] { updateSize_(); });
}
int32_t DropShadowFilter::set_color(int32_t v) { return store(color_, v, renderDirty_, nothing); }
double DropShadowFilter::set_distance(double v) {
    return store(distance_, v, renderDirty_, [this] { updateSize_(); });
}
bool DropShadowFilter::set_hideObject(bool v) { return store(hideObject_, v, renderDirty_, nothing); }
bool DropShadowFilter::set_inner(bool v) {
    // Switching inner adds or removes the inversion pass; offsets and extensions do not depend on
    // it.
    return store(inner_, v, renderDirty_, [this] { calculateNumShaderPasses_(); });
}
// Knockout only selects the combining shader in initShader_, so no derived value needs refreshing.
bool DropShadowFilter::set_knockout(bool v) { return store(knockout_, v, renderDirty_, nothing); }
int32_t DropShadowFilter::set_quality(int32_t v) {
    // Quality changes how many passes run, not how far the shadow reaches.
    return store(quality_, clampQuality(v), renderDirty_, [this] { calculateNumShaderPasses_(); });
}
double DropShadowFilter::set_strength(double v) { return store(strength_, v, renderDirty_, nothing); }

rt::Ref<BitmapFilter> DropShadowFilter::clone() const {
    // Only the settings are passed on; the copy's constructor derives offsets, extensions and pass
    // counts again. The blur amounts and quality are already clamped, so clamping them again
    // changes nothing.
    return rt::make<DropShadowFilter>(distance_, angle_, color_, alpha_, blurX_, blurY_, strength_, quality_, inner_,
                                      knockout_, hideObject_);
}

rt::Ref<display::BitmapData> DropShadowFilter::applyFilter_(const rt::Ref<display::BitmapData>& dest,
                                                            const rt::Ref<display::BitmapData>& source,
                                                            const geom::Rectangle& sourceRect,
                                                            const geom::Point& destPoint) {
    // The CPU path applies the shift by moving the destination point; the source rectangle stays
    // as given.
    const geom::Point shifted(destPoint.x + offsetX_, destPoint.y + offsetY_);
    return GlowFilter::applyHalo(haloOf(*this), dest, source, sourceRect, shifted);
}

rt::Ref<display::Shader> DropShadowFilter::initShader_(rt::Object*, int32_t pass,
                                                       const rt::Ref<display::BitmapData>& sourceBitmapData) {
    if (inner_ && pass == 0) return rt::Ref<display::Shader>(&GlowFilter::invertAlphaShader());
    // k counts from the first blur pass. With inner and 2 + 2 blur passes, pass 0 inverts, passes
    // 1 to 4 are k 0 to 3, and pass 5 combines.
    const int32_t k = inner_ ? pass - 1 : pass;
    if (k < horizontalPasses_ + verticalPasses_) {
        return rt::Ref<display::Shader>(&GlowFilter::blurAlphaPass(haloOf(*this), k));
    }
    display::Shader* shader;
    if (inner_) {
        // For an inner shadow, hiding the object and knocking it out lead to the same shader.
        shader = knockout_ || hideObject_ ? &GlowFilter::innerCombineKnockoutShader() : &GlowFilter::innerCombineShader();
    } else if (knockout_) {
        shader = &GlowFilter::combineKnockoutShader();
    } else {
        // hideObject matters here only when neither inner nor knockout is set, since knockout is
        // tested first.
        shader = hideObject_ ? &hideShader() : &GlowFilter::combineShader();
    }
    // The blur passes replaced the object with its tinted alpha, so the combining shader gets the
    // original bitmap as a separate input. Every shader chosen above must have this input and the
    // offset parameter.
    shader->input("sourceBitmap")->input = sourceBitmapData;
    // On the GPU the blur passes run unshifted, and the shift enters only here.
    shader->floatParameter("offset")->setValues({offsetX_, offsetY_});
    return rt::Ref<display::Shader>(shader);
}

// Uses the same halo and inner flag as initShader_, so both read a pass number alike.
bool DropShadowFilter::shaderPassShows_(int32_t pass) const { return GlowFilter::haloPassShows(haloOf(*this), inner_, pass); }

void DropShadowFilter::registerClass() {
    dropOnReset(gHide);
    using D = DropShadowFilter;
    // The constructor defaults repeat those in the header and must be kept equal to them. The
    // fields bind the members directly, while the properties go through the setters, which carry
    // the clamping and recomputation.
    rt::ClassBuilder<D, BitmapFilter>("kite.filters.DropShadowFilter")
        .constructor<double, double, int32_t, double, double, double, double, int32_t, bool, bool, bool>(
            rt::defaults(4.0, 45.0, 0, 1.0, 4.0, 4.0, 1.0, 1, false, false, false))
        .field("__alpha", &D::alpha_)
        .field("__angle", &D::angle_)
        .field("__blurX", &D::blurX_)
        .field("__blurY", &D::blurY_)
        .field("__color", &D::color_)
        .field("__distance", &D::distance_)
        .field("__hideObject", &D::hideObject_)
        .field("__horizontalPasses", &D::horizontalPasses_)
        .field("__inner", &D::inner_)
        .field("__knockout", &D::knockout_)
        .field("__offsetX", &D::offsetX_)
        .field("__offsetY", &D::offsetY_)
        .field("__quality", &D::quality_)
        .field("__strength", &D::strength_)
        .field("__verticalPasses", &D::verticalPasses_)
        .property("alpha", &D::get_alpha, &D::set_alpha, rt::accessors)
        .property("angle", &D::get_angle, &D::set_angle, rt::accessors)
        .property("blurX", &D::get_blurX, &D::set_blurX, rt::accessors)
        .property("blurY", &D::get_blurY, &D::set_blurY, rt::accessors)
        .property("color", &D::get_color, &D::set_color, rt::accessors)
        .property("distance", &D::get_distance, &D::set_distance, rt::accessors)
        .property("hideObject", &D::get_hideObject, &D::set_hideObject, rt::accessors)
        .property("inner", &D::get_inner, &D::set_inner, rt::accessors)
        .property("knockout", &D::get_knockout, &D::set_knockout, rt::accessors)
        .property("quality", &D::get_quality, &D::set_quality, rt::accessors)
        .property("strength", &D::get_strength, &D::set_strength, rt::accessors)
        .method("__updateSize", &D::updateSize_)
        .method("__calculateNumShaderPasses", &D::calculateNumShaderPasses_)
        .staticProperty("__hideShader", &hideShader);
}

}  // namespace kite::filters
