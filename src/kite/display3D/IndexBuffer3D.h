#pragma once
// One GL buffer of unsigned 16-bit triangle indices of a context; uploads as for vertex buffers.
#include <cstdint>

#include "kite/display3D/_internal/EnumCodes.h"
#include "kite/Vector.h"
#include "kite/utils/ByteArray.h"
#include "plat/graphics/_internal/NativeOpenGLRenderContext.h"

namespace kite::display3D {

class Context3D;

class IndexBuffer3D : public rt::Object {
public:
    using GLObject = plat::graphics::_internal::GLObject;

    IndexBuffer3D(Context3D* context, int32_t numIndices, _internal::Code bufferUsage);
    ~IndexBuffer3D() override;

    rt::WeakRef<Context3D> context_;
    GLObject id_ = 0;
    int32_t memoryUsage_ = 0;
    int32_t numIndices_ = 0;
    plat::utils::UInt16Array tempUInt16Array_;
    int32_t usage_ = 0;

    void uploadFromByteArray(const utils::ByteArray::Ref& data, int32_t byteOffset, int32_t startOffset, int32_t count);
    void uploadFromTypedArray(const plat::utils::ArrayBufferView* data, int32_t byteLength = 0);
    // Each element's low 16 bits.
    void uploadFromVector(const Vector<int32_t>& data, int32_t startOffset, int32_t count);
    void dispose();

    static void registerClass();
};

}  // namespace kite::display3D
