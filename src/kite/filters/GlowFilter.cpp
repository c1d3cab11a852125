/*
 * Draws a blurred, tinted halo from an object's alpha, for the glow itself and, through static
 * functions taking a Halo, for the drop shadow. On the GPU, initShader_ maps a pass number to
 * inversion, blur or combining and sets up a shared shader for it; haloPassShows tells which
 * passes can be skipped. On the CPU, applyHalo blurs and then recolours in one call. Pass counts
 * are derived from blur and quality by the constructor and setters, and must be current before a
 * Halo is packed. The shaders are class-wide, so each use has to set every parameter it depends
 * on.
 */
#include "kite/filters/GlowFilter.h"

#include <cmath>

#include "kite/filters/_internal/FilterMath.h"
#include "kite/filters/_internal/FilterShaders.h"
#include "kite/geom/ColorTransform.h"
#include "plat/graphics/_internal/ImageDataUtil.h"
#include "plat/math/ColorMatrix.h"
#include "runtime/ClassBuilder.h"

namespace kite::filters {

using namespace _internal;

namespace {
// These six slots are shared by all glow and drop-shadow filters. registerClass passes each of
// them to dropOnReset, and a new one has to join that list.
rt::Ref<InvertAlphaShader> gInvertAlpha;
rt::Ref<BlurAlphaShader> gBlurAlpha;
rt::Ref<CombineShader> gCombine;
rt::Ref<InnerCombineShader> gInnerCombine;
rt::Ref<CombineKnockoutShader> gCombineKnockout;
rt::Ref<InnerCombineKnockoutShader> gInnerCombineKnockout;

// Takes one byte of the colour as 0 to 1. The mask discards higher bits, so a negative colour
// works too. For 0xFF8000, shift 8 gives 128 / 255, about 0.502.
double channel(int32_t color, int shift) { return ((color >> shift) & 0xFF) / 255.0; }
}  // namespace

display::Shader& GlowFilter::invertAlphaShader() { return classWide(gInvertAlpha); }
display::Shader& GlowFilter::blurAlphaShader() { return classWide(gBlurAlpha); }
display::Shader& GlowFilter::combineShader() { return classWide(gCombine); }
display::Shader& GlowFilter::innerCombineShader() { return classWide(gInnerCombine); }
display::Shader& GlowFilter::combineKnockoutShader() { return classWide(gCombineKnockout); }
display::Shader& GlowFilter::innerCombineKnockoutShader() { return classWide(gInnerCombineKnockout); }

GlowFilter::GlowFilter(int32_t color, double alpha, double blurX, double blurY, double strength, int32_t quality,
                       bool inner, bool knockout)
    : alpha_(alpha), blurX_(clampBlur(blurX)), blurY_(clampBlur(blurY)), color_(color), inner_(inner),
      knockout_(knockout), quality_(clampQuality(quality)), strength_(strength) {
    // Needs the clamped blur and quality and the inner flag, so it runs after the initialiser
    // list. It sets the extensions and the pass counts.
    updateSize_();
    needSecondBitmapData_ = true;
    preserveObject_ = true;
    renderDirty_ = true;
}

void GlowFilter::updateSize_() {
    // A glow has no shift, so opposite sides grow equally. The default blur of 6 asks for an
    // extension of 9.
    leftExtension_ = rightExtension_ = extensionFor(blurX_ * 1.5);
    topExtension_ = bottomExtension_ = extensionFor(blurY_ * 1.5);
    calculateNumShaderPasses_();
}

void GlowFilter::calculateNumShaderPasses_() {
    horizontalPasses_ = passesFor(blurX_, quality_);
    verticalPasses_ = passesFor(blurY_, quality_);
    // This total is the layout that initShader_ decodes: an optional inversion, the horizontal
    // blurs, the vertical blurs, then one combining pass. With inner and 2 + 2 blur passes it is
    // 6.
    numShaderPasses_ = (inner_ ? 1 : 0) + horizontalPasses_ + verticalPasses_ + 1;
}

double GlowFilter::set_alpha(double v) { return store(alpha_, v, renderDirty_, nothing); }
double GlowFilter::set_blurX(double v) {
    // Clamped before it is stored, so the extensions and pass counts are worked out from a value
    // within 0 to 255.
    return store(blurX_, clampBlur(v), renderDirty_, [this] { updateSize_(); });
}
double GlowFilter::set_blurY(double v) {
    return store(blurY_, clampBlur(v), renderDirty_, [this] { updateSize_(); });
}
int32_t GlowFilter::set_color(int32_t v) { return store(color_, v, renderDirty_, nothing); }
bool GlowFilter::set_inner(bool v) {
    // Inner adds or removes one pass; the extensions are the same either way.
    return store(inner_, v, renderDirty_, [this] { calculateNumShaderPasses_(); });
}
bool GlowFilter::set_knockout(bool v) {
    return store(knockout_, v, renderDirty_, [this] { calculateNumShaderPasses_(); });
}
int32_t GlowFilter::set_quality(int32_t v) {
    // Quality affects the number of passes but not the extensions, so the size is left alone.
    return store(quality_, clampQuality(v), renderDirty_, [this] { calculateNumShaderPasses_(); });
}
double GlowFilter::set_strength(double v) { return store(strength_, v, renderDirty_, nothing); }

rt::Ref<BitmapFilter> GlowFilter::clone() const {
    // The copy derives its own extensions and pass counts from these settings. The argument order
    // is the constructor's, in which color comes first.
    return rt::make<GlowFilter>(color_, alpha_, blurX_, blurY_, strength_, quality_, inner_, knockout_);
}

namespace {
// The radius of blur pass k of a halo along its axis: half the blur amount, halving every second pass.
double haloRadius(const GlowFilter::Halo& h, int32_t k) {
    // Vertical passes count from 0 again, so the vertical blur starts at its own full radius. With
    // 2 horizontal passes, k 2 is vertical pass 0.
    return k < h.horizontalPasses ? passRadius(0.5 * h.blurX, k) : passRadius(0.5 * h.blurY, k - h.horizontalPasses);
}
}  // namespace

display::Shader& GlowFilter::blurAlphaPass(const Halo& h, int32_t k) {
    auto& shader = blurAlphaShader();
    const double radius = haloRadius(h, k);
    // Each pass blurs along one axis only. The other component is written as 0 because the shader
    // is shared and may still hold the previous pass's radius.
    if (k < h.horizontalPasses) shader.floatParameter("uRadius")->setValues({radius, 0});
    else shader.floatParameter("uRadius")->setValues({0, radius});
    // The last blur pass overall, whichever axis it belongs to: with 2 + 2 passes it is k 3, and
    // with no vertical passes it is the last horizontal one.
    const bool last = k == h.horizontalPasses + h.verticalPasses - 1;
    const double r = channel(h.color, 16), g = channel(h.color, 8), b = channel(h.color, 0);
    if (last) {
        const double a = h.alpha;
        // Premultiplied: 0xFF0000 at alpha 0.5 gives (0.5, 0, 0, 0.5). Applied on each of four
        // passes, that alpha would fall to 0.0625.
        shader.floatParameter("uColor")->setValues({r * a, g * a, b * a, a});
    } else {
        shader.floatParameter("uColor")->setValues({r, g, b, 1});
    }
    // Earlier passes get an explicit 1, since the shared shader may still hold another halo's
    // strength. A strength of 2 on each of four passes would compound to 16.
    shader.floatParameter("uStrength")->setValues({last ? h.strength : 1.0});
    return shader;
}

bool GlowFilter::haloPassShows(const Halo& h, bool inner, int32_t pass) {
    const int32_t k = inner ? pass - 1 : pass;
    const int32_t blurPasses = h.horizontalPasses + h.verticalPasses;
    // k is -1 for the inversion and at least blurPasses for the combining pass. With inner and 2 +
    // 2 blur passes, only passes 1 to 3 go on to the radius test. Returning here also keeps those
    // other indexes out of haloRadius.
    if (k < 0 || k >= blurPasses - 1) return true;
    return haloRadius(h, k) >= MIN_SHOWN_RADIUS;
}

rt::Ref<display::BitmapData> GlowFilter::applyHalo(const Halo& h, const rt::Ref<display::BitmapData>& dest,
                                                   const rt::Ref<display::BitmapData>& source,
                                                   const geom::Rectangle& sourceRect, const geom::Point& destPoint) {
    // Without both images nothing is drawn and the source is handed back, which may itself be
    // null.
    if (!dest || !dest->image || !source || !source->image) return source;
    using plat::graphics::_internal::ImageDataUtil;
    auto rect = sourceRect.toPlatRectangle_();
    auto point = destPoint.toPlatVector2_();
    // The blur returns a reference to the image that holds its result, which need not be the
    // destination's. The steps below work on that reference.
    auto& result = ImageDataUtil::gaussianBlur(*dest->image, *source->image, rect, point, h.blurX, h.blurY, h.quality,
                                               h.strength);
    // Straight colour: every pixel takes the halo colour, its alpha times the filter's alpha.
    geom::ColorTransform tint(0, 0, 0, h.alpha, (h.color >> 16) & 0xFF, (h.color >> 8) & 0xFF, h.color & 0xFF, 0);
    // The colour multipliers are 0 and the offsets carry the halo colour, so the source's own
    // colours vanish. With colour 0xFF0000 and alpha 0.5, a pixel of alpha 200 becomes red with
    // alpha 100.
    plat::math::ColorMatrix matrix(tint.toPlatColorMatrix_());
    // The tint covers the whole result image, not just the blurred rectangle, so pixels outside
    // that rectangle are recoloured as well.
    auto all = result.get_rect();
    ImageDataUtil::colorTransform(result, all, matrix);
    // Compares image addresses to find which bitmap owns the result. Callers must go on with the
    // returned bitmap rather than assume it is dest.
    return &result == dest->image.get() ? dest : source;
}

rt::Ref<display::BitmapData> GlowFilter::applyFilter_(const rt::Ref<display::BitmapData>& dest,
                                                      const rt::Ref<display::BitmapData>& source,
                                                      const geom::Rectangle& sourceRect,
                                                      const geom::Point& destPoint) {
    return applyHalo(halo(), dest, source, sourceRect, destPoint);
}

rt::Ref<display::Shader> GlowFilter::initShader_(rt::Object*, int32_t pass,
                                                 const rt::Ref<display::BitmapData>& sourceBitmapData) {
    // An inner glow blurs the inverted alpha, so that the halo spreads from outside the object
    // into its edges. Without inner, pass 0 is already the first blur.
    if (inner_ && pass == 0) return rt::Ref<display::Shader>(&invertAlphaShader());
    const int32_t k = inner_ ? pass - 1 : pass;
    // blurAlphaPass expects k without the inversion pass. It sets up the shared shader for this
    // pass, so the result has to be used before another pass is prepared.
    if (k < horizontalPasses_ + verticalPasses_) return rt::Ref<display::Shader>(&blurAlphaPass(halo(), k));
    display::Shader& shader = inner_ ? (knockout_ ? innerCombineKnockoutShader() : innerCombineShader())
                                     : (knockout_ ? combineKnockoutShader() : combineShader());
    // By now the raster holds only the tinted halo, so the untouched object comes in through this
    // input.
    shader.input("sourceBitmap")->input = sourceBitmapData;
    // Written even though it is zero: drop shadows set their shift on these same shaders, and a
    // glow drawn after one would otherwise be displaced by it.
    shader.floatParameter("offset")->setValues({0, 0});
    return rt::Ref<display::Shader>(&shader);
}

// Passes inner_ along because Halo does not hold it, and without it pass numbers would be read one
// off for an inner glow.
bool GlowFilter::shaderPassShows_(int32_t pass) const { return haloPassShows(halo(), inner_, pass); }

void GlowFilter::registerClass() {
    dropOnReset(gInvertAlpha, gBlurAlpha, gCombine, gInnerCombine, gCombineKnockout, gInnerCombineKnockout);
    // These defaults repeat the header's and have to stay equal to them. The fields give direct
    // access to the members, pass counts included, while the properties use the setters and so
    // keep the derived values in step.
    rt::ClassBuilder<GlowFilter, BitmapFilter>("kite.filters.GlowFilter")
        .constructor<int32_t, double, double, double, double, int32_t, bool, bool>(
            rt::defaults(0xFF0000, 1.0, 6.0, 6.0, 2.0, 1, false, false))
        .field("__alpha", &GlowFilter::alpha_)
        .field("__blurX", &GlowFilter::blurX_)
        .field("__blurY", &GlowFilter::blurY_)
        .field("__color", &GlowFilter::color_)
        .field("__horizontalPasses", &GlowFilter::horizontalPasses_)
        .field("__inner", &GlowFilter::inner_)
        .field("__knockout", &GlowFilter::knockout_)
        .field("__quality", &GlowFilter::quality_)
        .field("__strength", &GlowFilter::strength_)
        .field("__verticalPasses", &GlowFilter::verticalPasses_)
        .property("alpha", &GlowFilter::get_alpha, &GlowFilter::set_alpha, rt::accessors)
        .property("blurX", &GlowFilter::get_blurX, &GlowFilter::set_blurX, rt::accessors)
        .property("blurY", &GlowFilter::get_blurY, &GlowFilter::set_blurY, rt::accessors)
        .property("color", &GlowFilter::get_color, &GlowFilter::set_color, rt::accessors)
        .property("inner", &GlowFilter::get_inner, &GlowFilter::set_inner, rt::accessors)
        .property("knockout", &GlowFilter::get_knockout, &GlowFilter::set_knockout, rt::accessors)
        .property("quality", &GlowFilter::get_quality, &GlowFilter::set_quality, rt::accessors)
        .property("strength", &GlowFilter::get_strength, &GlowFilter::set_strength, rt::accessors)
        .method("__updateSize", &GlowFilter::updateSize_)
        .method("__calculateNumShaderPasses", &GlowFilter::calculateNumShaderPasses_)
        .staticProperty("__invertAlphaShader", &invertAlphaShader)
        .staticProperty("__blurAlphaShader", &blurAlphaShader)
        .staticProperty("__combineShader", &combineShader)
        .staticProperty("__innerCombineShader", &innerCombineShader)
        .staticProperty("__combineKnockoutShader", &combineKnockoutShader)
        .staticProperty("__innerCombineKnockoutShader", &innerCombineKnockoutShader);
}

}  // namespace kite::filters
