#pragma once
// Blurs horizontally and vertically. The CPU form is the image layer's stack blur; the GPU form is a
// chain of seven-tap passes, all horizontal ones first, the radius halving every second pass.
#include "kite/filters/BitmapFilter.h"

namespace kite::filters {

class BlurFilter : public BitmapFilter {
public:
    // Amounts are held to 0–255 (NaN 0) and the quality to 0–15.
    explicit BlurFilter(double blurX = 4, double blurY = 4, int32_t quality = 1);

    double blurX_ = 0;
    double blurY_ = 0;
    int32_t horizontalPasses_ = 0;
    int32_t quality_ = 0;
    int32_t verticalPasses_ = 0;

    double get_blurX() const { return blurX_; }
    double set_blurX(double value);
    double get_blurY() const { return blurY_; }
    double set_blurY(double value);
    int32_t get_quality() const { return quality_; }
    int32_t set_quality(int32_t value);

    rt::Ref<BitmapFilter> clone() const override;
    rt::Ref<display::BitmapData> applyFilter_(const rt::Ref<display::BitmapData>& destBitmapData,
                                              const rt::Ref<display::BitmapData>& sourceBitmapData,
                                              const geom::Rectangle& sourceRect,
                                              const geom::Point& destPoint) override;
    rt::Ref<display::Shader> initShader_(rt::Object* renderer, int32_t pass,
                                         const rt::Ref<display::BitmapData>& sourceBitmapData) override;
    // A pass too fine to move a pixel shows nothing.
    bool shaderPassShows_(int32_t pass) const override;

    // The one blur shader, shared by every blur filter.
    static display::Shader& blurShader();
    static void registerClass();

private:
    void updatePasses();
    // The radius of pass `pass` along its axis.
    double radiusOf(int32_t pass) const;
    // Stores a blur amount held to 0–255; on a change, raises the flag and sets the axis's extensions.
    double setAmount(double& amount, int32_t& before, int32_t& after, double value);
};

}  // namespace kite::filters
