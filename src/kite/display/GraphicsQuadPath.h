#pragma once
// A quad list: rectangles of the fill's bitmap, which rectangle each quad draws, and per-quad transforms.
#include "kite/display/IGraphicsPath.h"
#include "kite/display/_internal/DrawCommandBuffer.h"

namespace kite::display {

class GraphicsQuadPath : public IGraphicsPath {
public:
    explicit GraphicsQuadPath(_internal::FloatVectorRef rects = nullptr, _internal::IntVectorRef indices = nullptr,
                              _internal::FloatVectorRef transforms = nullptr)
        : IGraphicsPath(6), indices(std::move(indices)), rects(std::move(rects)), transforms(std::move(transforms)) {}

    _internal::IntVectorRef indices;
    _internal::FloatVectorRef rects;
    _internal::FloatVectorRef transforms;

    static void registerClass();
};

}  // namespace kite::display
