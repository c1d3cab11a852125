/*
 * Keeps vertex floats in an array on the CPU side and mirrors them in a GPU buffer. A caller
 * resizes, writes its values into the array and then flushes. Both the array's length and the
 * recorded vertex count are in floats, and comparing them tells the flush whether the GPU buffer
 * has become too small.
 */
#include "kite/display/_internal/Context3DBuffer.h"

#include <algorithm>

#include "kite/display3D/Context3D.h"
#include "kite/display3D/Context3DBufferUsage.h"
#include "kite/display3D/IndexBuffer3D.h"
#include "kite/display3D/VertexBuffer3D.h"
#include "runtime/ClassBuilder.h"

namespace kite::display::_internal {

// The values per vertex are set by the initializers before resize reads them, so the array exists
// as soon as the object does.
Context3DBuffer::Context3DBuffer(rt::Ref<display3D::Context3D> context3D, Context3DElementType elementType,
                                 int32_t elementCount, int32_t dataPerVertex)
    : dataPerVertex(dataPerVertex), elementType(elementType), context3D(std::move(context3D)) {
    resize(elementCount);
}

Context3DBuffer::~Context3DBuffer() = default;

// Zeroing the count makes the next flush see a non-empty array as outgrown, and so make a new
// buffer.
void Context3DBuffer::dropVertexBuffer() {
    if (vertexBuffer) vertexBuffer->dispose();
    vertexBuffer = nullptr;
    vertexCount = 0;
}

void Context3DBuffer::resize(int32_t count, int32_t perVertex) {
    elementCount = count;
    if (perVertex != -1 && perVertex != dataPerVertex) {
        dropVertexBuffer();
        dataPerVertex = perVertex;
    }
    // Worked out in 64 bits, since the product can pass the 32-bit range; 10 quads of 4 vertices
    // with 4 floats need 160. Negative counts are taken as 0.
    const int64_t required = std::max<int64_t>(
        0, int64_t(std::max(count, 0)) * verticesPerElement(elementType) * std::max(dataPerVertex, 0));
    // The cap of 536870911 floats keeps the size in bytes, four times as much, within a signed
    // 32-bit integer.
    const int32_t length = static_cast<int32_t>(std::min<int64_t>(required, INT32_MAX / 4));
    if (!vertexBufferData) {
        vertexBufferData = plat::utils::Float32Array(length);
    } else if (length > vertexBufferData.get_length()) {
        plat::utils::Float32Array grown(length);
        const int32_t old = vertexBufferData.get_length();
        // Old values are copied, so quads written earlier in the same build survive the growth.
        for (int32_t i = 0; i < old; ++i) grown.set(i, vertexBufferData.get(i));
        vertexBufferData = grown;
    }
}

void Context3DBuffer::flushVertexBufferData() {
    // Values per vertex of 0 or less are refused here, ahead of the division below.
    if (!context3D || dataPerVertex <= 0) return;
    const int32_t length = vertexBufferData.get_length();
    if (length > vertexCount) {
        dropVertexBuffer();
        vertexCount = length;
        // The context counts vertices; the array holds dataPerVertex floats for each.
        vertexBuffer = context3D->createVertexBuffer(length / dataPerVertex, dataPerVertex,
                                                     display3D::Context3DBufferUsage::DYNAMIC_DRAW);
    }
    if (vertexBuffer && length > 0) vertexBuffer->uploadFromTypedArray(vertexBufferData.view.get());
}

void Context3DBuffer::drawElements(int32_t start, int32_t count) {
    if (indexCount == 0 || vertexCount == 0 || elementType != Context3DElementType::QUADS || !context3D) return;
    if (count == -1) count = elementCount * 2;
    constexpr int32_t run = 10922;
    if (start < run && count - start < run) {
        if (!indexBuffers.empty()) context3D->drawTriangles(indexBuffers[0], start, count * 2);
        return;
    }
    const int64_t end = int64_t(start) + count;
    for (int64_t i = start; i < end;) {
        const int32_t length = static_cast<int32_t>(std::min<int64_t>(run, end - i));
        if (length <= 0) break;
        const size_t buffer = static_cast<size_t>(i / run);
        if (buffer >= indexBuffers.size()) break;
        context3D->drawTriangles(indexBuffers[buffer], static_cast<int32_t>((i - int64_t(buffer) * run) * 3),
                                 length * 2);
        i += length;
    }
}

// The array is kept, so a later flush can make the GPU buffer again from the same values.
void Context3DBuffer::dispose() { dropVertexBuffer(); }

void Context3DBuffer::registerClass() {
    using B = Context3DBuffer;
    rt::registerEnum<Context3DElementType>();
    rt::ClassBuilder<B>("kite.display._internal.Context3DBuffer")
        .constructor<rt::Ref<display3D::Context3D>, Context3DElementType, int32_t, int32_t>()
        .field("dataPerVertex", &B::dataPerVertex)
        .field("elementCount", &B::elementCount)
        .field("elementType", &B::elementType)
        .field("indexCount", &B::indexCount)
        .field("vertexBuffer", &B::vertexBuffer)
        .field("vertexCount", &B::vertexCount)
        .field("context3D", &B::context3D)
        .method("resize", &B::resize, rt::defaults(-1))
        .method("flushVertexBufferData", &B::flushVertexBufferData)
        .method("drawElements", &B::drawElements, rt::defaults(-1))
        .method("dispose", &B::dispose);
}

}  // namespace kite::display::_internal
