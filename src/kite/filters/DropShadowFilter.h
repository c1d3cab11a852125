#pragma once
// A shadow of the object: its alpha blurred, scaled by the strength, tinted and shifted by `distance`
// pixels towards `angle` degrees (0 along +x, 90 down). It runs the glow's halo machinery with the shift
// as the combining offset, and its own shader for a shadow without the object (`hideObject`). The CPU
// form blurs and tints at the shifted point; its driver draws the object over the result, so that it
// gives the shifted outer shadow whatever `inner`, `knockout` and `hideObject` say.
#include "kite/filters/BitmapFilter.h"

namespace kite::filters {

class DropShadowFilter : public BitmapFilter {
public:
    // Blur amounts are held to 0–255 (NaN 0), the quality to 0–15.
    explicit DropShadowFilter(double distance = 4, double angle = 45, int32_t color = 0, double alpha = 1,
                              double blurX = 4, double blurY = 4, double strength = 1, int32_t quality = 1,
                              bool inner = false, bool knockout = false, bool hideObject = false);

    double alpha_ = 1;
    double angle_ = 0;
    double blurX_ = 0;
    double blurY_ = 0;
    int32_t color_ = 0;
    double distance_ = 0;
    bool hideObject_ = false;
    int32_t horizontalPasses_ = 0;
    bool inner_ = false;
    bool knockout_ = false;
    double offsetX_ = 0;  // whole numbers
    double offsetY_ = 0;
    int32_t quality_ = 0;
    double strength_ = 0;
    int32_t verticalPasses_ = 0;

    double get_alpha() const { return alpha_; }
    double set_alpha(double value);
    double get_angle() const { return angle_; }
    double set_angle(double value);
    double get_blurX() const { return blurX_; }
    double set_blurX(double value);
    double get_blurY() const { return blurY_; }
    double set_blurY(double value);
    int32_t get_color() const { return color_; }
    int32_t set_color(int32_t value);
    double get_distance() const { return distance_; }
    double set_distance(double value);
    bool get_hideObject() const { return hideObject_; }
    bool set_hideObject(bool value);
    bool get_inner() const { return inner_; }
    bool set_inner(bool value);
    bool get_knockout() const { return knockout_; }
    bool set_knockout(bool value);
    int32_t get_quality() const { return quality_; }
    int32_t set_quality(int32_t value);
    double get_strength() const { return strength_; }
    double set_strength(double value);

    // Offsets (the shift truncated toward zero through the runtime's 32-bit conversion: NaN and the
    // infinities give 0), extensions and pass counts.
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

    static display::Shader& hideShader();
    static void registerClass();
};

}  // namespace kite::filters
