#pragma once
// Moves each pixel by an amount read from a map bitmap: red and green, straight and centred on 128,
// scaled by the map's alpha. componentX names the map channel that moves pixels along x (red 1 or
// green 2) and scaleX the pixels of a full swing; componentY and scaleY likewise along y. Blue, alpha and
// other codes move nothing. Without a readable map of at least 1 × 1 the raster passes unchanged. On
// the CPU samples beyond the source are transparent; on the GPU they follow the texture's clamping.
// mode, color and alpha are kept, compared and cloned, not read.
#include <optional>

#include "kite/filters/BitmapFilter.h"
#include "runtime/Array.h"

namespace kite::filters {

class DisplacementMapFilter : public BitmapFilter {
public:
    explicit DisplacementMapFilter(rt::Ref<display::BitmapData> mapBitmap = nullptr,
                                   std::optional<geom::Point> mapPoint = std::nullopt, int32_t componentX = 0,
                                   int32_t componentY = 0, double scaleX = 0.0, double scaleY = 0.0,
                                   rt::String mode = rt::String(), int32_t color = 0, double alpha = 0.0);

    double alpha_ = 0;
    int32_t color_ = 0;
    int32_t componentX_ = 0;
    int32_t componentY_ = 0;
    rt::Ref<display::BitmapData> mapBitmap_;
    std::optional<geom::Point> mapPoint_;
    rt::String mode_;
    double scaleX_ = 0;
    double scaleY_ = 0;

    double get_alpha() const { return alpha_; }
    double set_alpha(double value);
    int32_t get_color() const { return color_; }
    int32_t set_color(int32_t value);
    int32_t get_componentX() const { return componentX_; }
    int32_t set_componentX(int32_t value);
    int32_t get_componentY() const { return componentY_; }
    int32_t set_componentY(int32_t value);
    const rt::Ref<display::BitmapData>& get_mapBitmap() const { return mapBitmap_; }
    rt::Ref<display::BitmapData> set_mapBitmap(rt::Ref<display::BitmapData> value);
    const std::optional<geom::Point>& get_mapPoint() const { return mapPoint_; }
    std::optional<geom::Point> set_mapPoint(std::optional<geom::Point> value);
    const rt::String& get_mode() const { return mode_; }
    rt::String set_mode(rt::String value);
    double get_scaleX() const { return scaleX_; }
    double set_scaleX(double value);
    double get_scaleY() const { return scaleY_; }
    double set_scaleY(double value);

    // Rebuilds the shared displacement matrix: entries 0–3 weigh the map's red, green, blue and alpha for
    // the x movement, 4–7 for the y movement, in units of the map's size. Only red and green are filed.
    void updateMapMatrix_();

    rt::Ref<BitmapFilter> clone() const override;
    rt::Ref<display::BitmapData> applyFilter_(const rt::Ref<display::BitmapData>& destBitmapData,
                                              const rt::Ref<display::BitmapData>& sourceBitmapData,
                                              const geom::Rectangle& sourceRect,
                                              const geom::Point& destPoint) override;
    rt::Ref<display::Shader> initShader_(rt::Object* renderer, int32_t pass,
                                         const rt::Ref<display::BitmapData>& sourceBitmapData) override;

    static display::Shader& displacementMapShader();
    // The shared 16-entry displacement matrix and the four values at which map channels move nothing.
    static rt::Array& matrixData();
    static rt::Array& offset();
    static void registerClass();

private:
    bool mapUsable() const;
};

}  // namespace kite::filters
