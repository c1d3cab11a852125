#pragma once
// A growable array of 32-bit float vertex data and the GPU vertex buffer it is uploaded to. Callers write
// straight into `vertexBufferData`, flush once per rebuild and bind `vertexBuffer` themselves. The array
// only grows; the GPU buffer is replaced (and the old one disposed at once) when the array outgrows it or
// the values per vertex change.
#include <cstdint>
#include <vector>

#include "kite/display/_internal/Context3DElementType.h"
#include "plat/utils/TypedArray.h"
#include "runtime/Object.h"

namespace kite::display3D {
class Context3D;
class IndexBuffer3D;
class VertexBuffer3D;
}  // namespace kite::display3D

namespace kite::display::_internal {

class Context3DBuffer : public rt::Object {
public:
    Context3DBuffer(rt::Ref<display3D::Context3D> context3D, Context3DElementType elementType, int32_t elementCount,
                    int32_t dataPerVertex);
    ~Context3DBuffer() override;

    int32_t dataPerVertex = 0;
    int32_t elementCount = 0;
    Context3DElementType elementType;
    std::vector<rt::Ref<display3D::IndexBuffer3D>> indexBuffers;  // nothing fills them
    int32_t indexCount = 0;
    rt::Ref<display3D::VertexBuffer3D> vertexBuffer;
    plat::utils::Float32Array vertexBufferData;
    int32_t vertexCount = 0;  // the array length (floats) the GPU buffer was made for
    rt::Ref<display3D::Context3D> context3D;

    // Sizes the array for elementCount elements (-1 keeps the values per vertex); never shrinks it.
    void resize(int32_t elementCount, int32_t dataPerVertex = -1);
    // Uploads the whole array, first making a GPU buffer when there is none or the array outgrew it.
    void flushVertexBufferData();
    // Draws quads from the index buffers; nothing fills them, so it draws nothing.
    void drawElements(int32_t start, int32_t count = -1);
    // Releases the GPU buffer.
    void dispose();

    static void registerClass();

private:
    void dropVertexBuffer();
};

}  // namespace kite::display::_internal
