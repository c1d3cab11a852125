#pragma once
// A gradient fill: colours, alphas and ratios per stop, the gradient box matrix, and how the gradient
// spreads and blends. The arrays and the matrix are shared with whoever gave them.
#include <optional>

#include "kite/display/IGraphicsFill.h"
#include "kite/display/_internal/DrawCommandBuffer.h"

namespace kite::display {

class GraphicsGradientFill : public IGraphicsFill {
public:
    explicit GraphicsGradientFill(std::optional<int32_t> type = 0, _internal::IntArrayRef colors = nullptr,
                                  _internal::FloatArrayRef alphas = nullptr, _internal::IntArrayRef ratios = nullptr,
                                  _internal::MatrixRef matrix = nullptr, std::optional<int32_t> spreadMethod = 0,
                                  std::optional<int32_t> interpolationMethod = 1, double focalPointRatio = 0)
        : IGraphicsFill(2, 1),
          alphas(std::move(alphas)),
          colors(std::move(colors)),
          focalPointRatio(focalPointRatio),
          interpolationMethod(interpolationMethod),
          matrix(std::move(matrix)),
          ratios(std::move(ratios)),
          spreadMethod(spreadMethod),
          type(type) {}

    _internal::FloatArrayRef alphas;
    _internal::IntArrayRef colors;
    double focalPointRatio;
    std::optional<int32_t> interpolationMethod;
    _internal::MatrixRef matrix;
    _internal::IntArrayRef ratios;
    std::optional<int32_t> spreadMethod;
    std::optional<int32_t> type;

    static void registerClass();
};

}  // namespace kite::display
