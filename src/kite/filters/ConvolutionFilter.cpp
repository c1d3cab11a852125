/*
 * Holds a 3 × 3 kernel with its settings and loads them into one shared shader for a single GPU
 * pass. The CPU form is inherited and returns the source. Since every convolution filter uses the
 * same shader, initShader_ writes all the uniforms each time and its result serves only until the
 * next call.
 */
#include "kite/filters/ConvolutionFilter.h"

#include "kite/filters/_internal/FilterMath.h"
#include "kite/filters/_internal/FilterShaders.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Thrown.h"

namespace kite::filters {

using namespace _internal;

namespace {
rt::Ref<ConvolutionShader> gConvolutionShader;
}

display::Shader& ConvolutionFilter::convolutionShader() { return classWide(gConvolutionShader); }

// The matrix goes straight into the field, past the null replacement and the length check of
// set_matrix. needSecondBitmapData_ keeps the base's true.
ConvolutionFilter::ConvolutionFilter(int32_t matrixX_, int32_t matrixY_, rt::Ref<rt::Array> matrix, double divisor_,
                                     double bias_, bool preserveAlpha_, bool clamp_, int32_t color_, double alpha_)
    : alpha(alpha_), bias(bias_), clamp(clamp_), color(color_), divisor(divisor_), matrixX(matrixX_),
      matrixY(matrixY_), preserveAlpha(preserveAlpha_), matrix_(std::move(matrix)) {
    numShaderPasses_ = 1;
}

rt::Ref<rt::Array> ConvolutionFilter::set_matrix(rt::Ref<rt::Array> value) {
    // Entry 4 is the centre of the kernel in row order, so this one weight reproduces the pixel
    // itself.
    if (!value) value = numberList({0, 0, 0, 0, 1, 0, 0, 0, 0});
    // Checked before the store, so a rejected list leaves the filter as it was.
    if (value->length() != 9) rt::throwValue(rt::Dynamic(rt::String("Only a 3x3 matrix is supported")));
    matrix_ = value;
    return value;
}

rt::Ref<BitmapFilter> ConvolutionFilter::clone() const {
    // The clone receives the same list object, so a kernel entry changed in place shows in both
    // filters.
    return rt::make<ConvolutionFilter>(matrixX, matrixY, matrix_, divisor, bias, preserveAlpha, clamp, color, alpha);
}

rt::Ref<display::Shader> ConvolutionFilter::initShader_(rt::Object*, int32_t, const rt::Ref<display::BitmapData>&) {
    auto& shader = convolutionShader();
    shader.floatParameter("uConvoMatrix")->value = floatValues(matrix_.get());
    shader.floatParameter("uDivisor")->setValues({divisor});
    shader.floatParameter("uBias")->setValues({bias});
    shader.boolParameter("uPreserveAlpha")->setValues({preserveAlpha});
    return rt::Ref<display::Shader>(&shader);
}

void ConvolutionFilter::registerClass() {
    dropOnReset(gConvolutionShader);
    using C = ConvolutionFilter;
    // These defaults repeat those of the C++ constructor and have to change along with them. The
    // null matrix is stored as it is.
    rt::ClassBuilder<C, BitmapFilter>("kite.filters.ConvolutionFilter")
        .constructor<int32_t, int32_t, rt::Ref<rt::Array>, double, double, bool, bool, int32_t, double>(
            rt::defaults(0, 0, rt::Ref<rt::Array>(), 1.0, 0.0, true, true, 0, 0.0))
        .field("alpha", &C::alpha)
        .field("bias", &C::bias)
        .field("clamp", &C::clamp)
        .field("color", &C::color)
        .field("divisor", &C::divisor)
        .field("matrixX", &C::matrixX)
        .field("matrixY", &C::matrixY)
        .field("preserveAlpha", &C::preserveAlpha)
        .field("__matrix", &C::matrix_)
        .property("matrix", &C::get_matrix, &C::set_matrix, rt::accessors)
        .staticProperty("__convolutionShader", &convolutionShader);
}

}  // namespace kite::filters
