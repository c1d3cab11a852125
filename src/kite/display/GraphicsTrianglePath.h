/*
 * Holds the arguments of one drawTriangles call as a record that can sit in a drawing-data list.
 */
#pragma once
// A triangle mesh: vertex pairs, three vertex indices per triangle, texture coordinates and culling.
#include <optional>

#include "kite/display/IGraphicsPath.h"
#include "kite/display/_internal/DrawCommandBuffer.h"

namespace kite::display {

class GraphicsTrianglePath : public IGraphicsPath {
public:
    // The 7 passed to the base is the code by which drawGraphicsData picks this record. Culling
    // defaults to 1, as in the registered drawTriangles method.
    explicit GraphicsTrianglePath(_internal::FloatVectorRef vertices = nullptr, _internal::IntVectorRef indices = nullptr,
                                  _internal::FloatVectorRef uvtData = nullptr, std::optional<int32_t> culling = 1)
        : IGraphicsPath(7), culling(culling), indices(std::move(indices)), uvtData(std::move(uvtData)), vertices(std::move(vertices)) {}

    std::optional<int32_t> culling;
    _internal::IntVectorRef indices;
    _internal::FloatVectorRef uvtData;
    _internal::FloatVectorRef vertices;

    static void registerClass();
};

}  // namespace kite::display
