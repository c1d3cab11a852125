#pragma once
// A soft halo of one colour around the object (or inside its edges with `inner`; without the object
// with `knockout`): the object's alpha, blurred, scaled by the strength and tinted. The GPU form is an
// optional alpha inversion, the horizontal then vertical blur passes of alpha, and a combining pass; the
// CPU form blurs and tints, and its driver draws the object over the result, so that it gives the outer
// halo whatever `inner` and `knockout` say.
#include "kite/filters/BitmapFilter.h"

namespace kite::filters {

class GlowFilter : public BitmapFilter {
public:
    // Blur amounts are held to 0–255 (NaN 0) and the quality to 0–15.
    explicit GlowFilter(int32_t color = 0xFF0000, double alpha = 1, double blurX = 6, double blurY = 6,
                        double strength = 2, int32_t quality = 1, bool inner = false, bool knockout = false);

    double alpha_ = 1;
    double blurX_ = 0;
    double blurY_ = 0;
    int32_t color_ = 0;
    int32_t horizontalPasses_ = 0;
    bool inner_ = false;
    bool knockout_ = false;
    int32_t quality_ = 0;
    double strength_ = 0;
    int32_t verticalPasses_ = 0;

    double get_alpha() const { return alpha_; }
    double set_alpha(double value);
    double get_blurX() const { return blurX_; }
    double set_blurX(double value);
    double get_blurY() const { return blurY_; }
    double set_blurY(double value);
    int32_t get_color() const { return color_; }
    int32_t set_color(int32_t value);
    bool get_inner() const { return inner_; }
    bool set_inner(bool value);
    bool get_knockout() const { return knockout_; }
    bool set_knockout(bool value);
    int32_t get_quality() const { return quality_; }
    int32_t set_quality(int32_t value);
    double get_strength() const { return strength_; }
    double set_strength(double value);

    void updateSize_();
    void calculateNumShaderPasses_();

    rt::Ref<BitmapFilter> clone() const override;
    rt::Ref<display::BitmapData> applyFilter_(const rt::Ref<display::BitmapData>& destBitmapData,
                                              const rt::Ref<display::BitmapData>& sourceBitmapData,
                                              const geom::Rectangle& sourceRect,
                                              const geom::Point& destPoint) override;
    rt::Ref<display::Shader> initShader_(rt::Object* renderer, int32_t pass,
                                         const rt::Ref<display::BitmapData>& sourceBitmapData) override;
    bool shaderPassShows_(int32_t pass) const override;

    // The six halo shaders, shared by every glow and drop-shadow filter.
    static display::Shader& invertAlphaShader();
    static display::Shader& blurAlphaShader();
    static display::Shader& combineShader();
    static display::Shader& innerCombineShader();
    static display::Shader& combineKnockoutShader();
    static display::Shader& innerCombineKnockoutShader();

    // The parameters of a halo, as the glow and the drop shadow hold them.
    struct Halo {
        double alpha, blurX, blurY;
        int32_t color, quality;
        double strength;
        int32_t horizontalPasses, verticalPasses;
    };
    // The blur-alpha shader set for blur pass k of the halo. The colour is premultiplied by the alpha and
    // applied, with the strength, on the last blur pass only: earlier passes carry alpha 1, since each
    // pass reads the alpha that the one before wrote.
    static display::Shader& blurAlphaPass(const Halo& halo, int32_t k);
    // Whether pass `pass` of a halo (after the inversion when `inner`) can change the raster: every pass
    // but a blur pass too fine to move a pixel. The last blur pass always shows, as it brings the colour
    // and the strength; the passes before it only carry alpha on, which a skipped one leaves as it was.
    static bool haloPassShows(const Halo& halo, bool inner, int32_t pass);
    // The CPU form of a halo: the image layer's blur at the point, tinted over the whole destination.
    static rt::Ref<display::BitmapData> applyHalo(const Halo& halo, const rt::Ref<display::BitmapData>& dest,
                                                  const rt::Ref<display::BitmapData>& source,
                                                  const geom::Rectangle& sourceRect, const geom::Point& destPoint);

    static void registerClass();

private:
    Halo halo() const {
        return {alpha_, blurX_, blurY_, color_, quality_, strength_, horizontalPasses_, verticalPasses_};
    }
};

}  // namespace kite::filters
