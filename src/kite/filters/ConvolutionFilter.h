#pragma once
// Replaces each pixel by a weighted sum of itself and its eight neighbours (a 3 × 3 kernel in row
// order), divided by the divisor when it is above 0, plus the bias in 0–1 colour units. GPU form only:
// on the CPU the raster passes unchanged. With preserveAlpha the straight colours are convolved and the
// centre pixel's alpha is kept. alpha, clamp, color, matrixX and matrixY are kept and cloned, not read.
#include "kite/filters/BitmapFilter.h"
#include "runtime/Array.h"

namespace kite::filters {

class ConvolutionFilter : public BitmapFilter {
public:
    // The matrix is stored as given, even null (every pixel then becomes the bias).
    explicit ConvolutionFilter(int32_t matrixX = 0, int32_t matrixY = 0, rt::Ref<rt::Array> matrix = nullptr,
                               double divisor = 1.0, double bias = 0.0, bool preserveAlpha = true,
                               bool clamp = true, int32_t color = 0, double alpha = 0.0);

    double alpha = 0;
    double bias = 0;
    bool clamp = true;
    int32_t color = 0;
    double divisor = 1;
    int32_t matrixX = 0;
    int32_t matrixY = 0;
    bool preserveAlpha = true;
    rt::Ref<rt::Array> matrix_;

    const rt::Ref<rt::Array>& get_matrix() const { return matrix_; }
    // Null stores a new identity kernel; a list of other than 9 entries throws "Only a 3x3 matrix is
    // supported" and keeps the kernel.
    rt::Ref<rt::Array> set_matrix(rt::Ref<rt::Array> value);

    rt::Ref<BitmapFilter> clone() const override;
    rt::Ref<display::Shader> initShader_(rt::Object* renderer, int32_t pass,
                                         const rt::Ref<display::BitmapData>& sourceBitmapData) override;

    static display::Shader& convolutionShader();
    static void registerClass();
};

}  // namespace kite::filters
