#pragma once
// One GL buffer of vertex data (32-bit values) of a context. Each upload replaces the whole data store;
// uploads from vectors go through one scratch array that grows and never shrinks.
#include <cstdint>

#include "kite/Vector.h"
#include "kite/utils/ByteArray.h"
#include "plat/graphics/_internal/NativeOpenGLRenderContext.h"

namespace kite::display3D {

class Context3D;

class VertexBuffer3D : public rt::Object {
public:
    using GLObject = plat::graphics::_internal::GLObject;

    // The usage is the string form of a Context3DBufferUsage; anything but "dynamicDraw" is static.
    VertexBuffer3D(Context3D* context, int32_t numVertices, int32_t dataPerVertex, const rt::String& bufferUsage);
    ~VertexBuffer3D() override;

    rt::WeakRef<Context3D> context_;
    GLObject id_ = 0;
    int32_t memoryUsage_ = 0;
    int32_t numVertices_ = 0;
    int32_t stride_ = 0;
    plat::utils::Float32Array tempFloat32Array_;
    int32_t usage_ = 0;
    int32_t vertexSize_ = 0;

    // Floats from byteOffset + startVertex × stride, numVertices × values per vertex of them.
    void uploadFromByteArray(const utils::ByteArray::Ref& data, int32_t byteOffset, int32_t startVertex,
                             int32_t numVertices);
    void uploadFromTypedArray(const plat::utils::ArrayBufferView* data, int32_t byteLength = 0);
    void uploadFromVector(const Vector<double>& data, int32_t startVertex, int32_t numVertices);
    void dispose();

    static void registerClass();
};

}  // namespace kite::display3D
