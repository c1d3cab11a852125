#pragma once
// A bitmap fill: the bitmap, its transform, and whether it tiles and smooths.
#include "kite/display/IGraphicsFill.h"
#include "kite/display/_internal/DrawCommandBuffer.h"

namespace kite::display {

class GraphicsBitmapFill : public IGraphicsFill {
public:
    explicit GraphicsBitmapFill(rt::Ref<BitmapData> bitmapData = nullptr, _internal::MatrixRef matrix = nullptr,
                                bool repeat = true, bool smooth = false)
        : IGraphicsFill(4, 2), bitmapData(std::move(bitmapData)), matrix(std::move(matrix)), repeat(repeat), smooth(smooth) {}

    rt::Ref<BitmapData> bitmapData;
    _internal::MatrixRef matrix;
    bool repeat;
    bool smooth;

    static void registerClass();
};

}  // namespace kite::display
