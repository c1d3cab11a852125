// Vertex and index buffers.
#include "kite/display3D/Context3D.h"
#include "kite/display3D/Context3DBufferUsage.h"
#include "kite/display3D/IndexBuffer3D.h"
#include "kite/display3D/VertexBuffer3D.h"
#include "kite/errors/RangeError.h"
#include "plat/utils/TAError.h"
#include "runtime/ClassBuilder.h"

namespace kite::display3D {

using GL = plat::graphics::_internal::NativeOpenGLRenderContext;

namespace {

// Every code other than DYNAMIC_DRAW ends up as STATIC_DRAW.
int32_t glUsage(_internal::Code usage) {
    return usage == Context3DBufferUsage::DYNAMIC_DRAW ? GL::DYNAMIC_DRAW : GL::STATIC_DRAW;
}

// A byte offset worked out in 64 bits; one that leaves the 32-bit range is the typed arrays' range error.
int32_t viewOffset(int64_t offset) {
    // Vertex 200,000,000 at a stride of 12 bytes gives 2,400,000,000, which is above 2,147,483,647
    // and throws instead of wrapping to a negative offset.
    if (offset < INT32_MIN || offset > INT32_MAX) plat::utils::TAError::throwRangeError();
    return static_cast<int32_t>(offset);
}

// Element counts of a scratch array: a count no array can hold is refused before anything is allocated.
int32_t scratchCount(int64_t count) {
    // The limit is 268,435,456 elements. At four bytes each that is 2^30 bytes, so the byte size
    // still fits in 32 bits.
    if (count < 0 || count > (int64_t{1} << 28)) errors::throwNew<errors::RangeError>("Buffer upload count out of range");
    return static_cast<int32_t>(count);
}

}  // namespace

// ---- VertexBuffer3D

VertexBuffer3D::VertexBuffer3D(Context3D* context, int32_t numVertices, int32_t dataPerVertex,
                               const rt::String& bufferUsage)
    : context_(rt::WeakRef<Context3D>(context)), numVertices_(numVertices), stride_(static_cast<int32_t>(static_cast<uint32_t>(dataPerVertex) * 4u)),
      usage_(glUsage(Context3DBufferUsage::fromString(bufferUsage))), vertexSize_(dataPerVertex) {
    // Without a context or its GL no buffer is created, and the object only keeps its sizes.
    if (context && context->gl) id_ = context->gl->createBuffer();
}

// A buffer dropped without `dispose` leaves its GL buffer to its context (see Context3D::releaseGLObject_).
VertexBuffer3D::~VertexBuffer3D() {
    if (!id_) return;
    // The name is only queued here. If the context has already gone, the lock yields null and
    // there is no one left to hand it to.
    if (auto context = context_.lock()) context->releaseGLObject_(Context3D::ReleasedGL::BUFFER, id_);
}

void VertexBuffer3D::uploadFromByteArray(const utils::ByteArray::Ref& data, int32_t byteOffset, int32_t startVertex,
                                         int32_t numVertices) {
    // The start vertex is counted in strides from byteOffset: offset 16, vertex 2 and a stride of
    // 12 bytes begin reading at byte 40.
    int32_t offset = viewOffset(int64_t{byteOffset} + int64_t{startVertex} * stride_);
    // The length is a number of floats, not bytes: 3 vertices of 5 values make 15. It goes through
    // the same 32-bit range check as the offset.
    auto view = plat::utils::Float32Array::fromBytes(data, offset, viewOffset(int64_t{numVertices} * vertexSize_));
    uploadFromTypedArray(view.view.get());
}

void VertexBuffer3D::uploadFromTypedArray(const plat::utils::ArrayBufferView* data, int32_t) {
    auto context = context_.lock();
    if (!data || !context || !context->gl) return;
    // bufferData acts on whichever buffer is bound, so the bind must come first. The call replaces
    // the buffer's whole storage rather than a part of it.
    context->bindGLArrayBuffer_(id_);
    context->gl->bufferData(GL::ARRAY_BUFFER, data, usage_);
}

// Copies doubles into a scratch float array kept between calls, so repeated uploads of similar
// size need no new allocation.
void VertexBuffer3D::uploadFromVector(const Vector<double>& data, int32_t startVertex, int32_t numVertices) {
    if (!data) return;
    // Start and count are in values, not vertices: start vertex 2 with 3 vertices of 5 values
    // reads elements 10 to 24.
    int64_t start = int64_t{startVertex} * vertexSize_;
    int32_t count = scratchCount(int64_t{numVertices} * vertexSize_);
    if (!tempFloat32Array_ || tempFloat32Array_.get_length() < count) tempFloat32Array_ = plat::utils::Float32Array(count);
    int64_t length = data->get_length();
    for (int32_t i = 0; i < count; ++i) {
        int64_t at = start + i;
        // Positions before the start or past the end of the vector are filled with 0 instead of
        // being read.
        tempFloat32Array_.set(i, at >= 0 && at < length ? data->get(static_cast<int32_t>(at)) : 0.0);
    }
    uploadFromTypedArray(tempFloat32Array_.view.get());
}

void VertexBuffer3D::dispose() {
    // id_ is passed by reference and zeroed once deleted, so the destructor does not queue the
    // same name again.
    if (auto context = context_.lock()) context->deleteGLBuffer_(id_);
}

void VertexBuffer3D::registerClass() {
    rt::ClassBuilder<VertexBuffer3D>("kite.display3D.VertexBuffer3D")
        .field("__id", &VertexBuffer3D::id_)
        .field("__memoryUsage", &VertexBuffer3D::memoryUsage_)
        .field("__numVertices", &VertexBuffer3D::numVertices_)
        .field("__stride", &VertexBuffer3D::stride_)
        .field("__usage", &VertexBuffer3D::usage_)
        .field("__vertexSize", &VertexBuffer3D::vertexSize_)
        .method("uploadFromByteArray", &VertexBuffer3D::uploadFromByteArray)
        .method("uploadFromVector", &VertexBuffer3D::uploadFromVector)
        .method("dispose", &VertexBuffer3D::dispose);
}

// ---- IndexBuffer3D

IndexBuffer3D::IndexBuffer3D(Context3D* context, int32_t numIndices, _internal::Code bufferUsage)
    : context_(rt::WeakRef<Context3D>(context)), numIndices_(numIndices), usage_(glUsage(bufferUsage)) {
    // As with vertex buffers, creation is skipped when there is no context or GL.
    if (context && context->gl) id_ = context->gl->createBuffer();
}

// Queues the GL name with the context, unless dispose has already zeroed it.
IndexBuffer3D::~IndexBuffer3D() {
    if (!id_) return;
    if (auto context = context_.lock()) context->releaseGLObject_(Context3D::ReleasedGL::BUFFER, id_);
}

void IndexBuffer3D::uploadFromByteArray(const utils::ByteArray::Ref& data, int32_t byteOffset, int32_t startOffset,
                                        int32_t count) {
    // Indices are 16 bits wide, hence the factor 2: byteOffset 4 and startOffset 6 begin at byte
    // 16.
    int32_t offset = viewOffset(int64_t{byteOffset} + int64_t{startOffset} * 2);
    auto view = plat::utils::UInt16Array::fromBytes(data, offset, count);
    uploadFromTypedArray(view.view.get());
}

void IndexBuffer3D::uploadFromTypedArray(const plat::utils::ArrayBufferView* data, int32_t) {
    auto context = context_.lock();
    if (!data || !context || !context->gl) return;
    // Index data has its own binding point, separate from the one vertex data uses, and it too
    // must be bound before bufferData.
    context->bindGLElementArrayBuffer_(id_);
    context->gl->bufferData(GL::ELEMENT_ARRAY_BUFFER, data, usage_);
}

void IndexBuffer3D::uploadFromVector(const Vector<int32_t>& data, int32_t startOffset, int32_t count) {
    if (!data) return;
    // One element per index, so there is no multiplication, but a negative or oversized count is
    // still refused before the scratch array is made.
    int32_t n = scratchCount(count);
    if (!tempUInt16Array_ || tempUInt16Array_.get_length() < n) tempUInt16Array_ = plat::utils::UInt16Array(n);
    int64_t length = data->get_length();
    for (int32_t i = 0; i < n; ++i) {
        int64_t at = int64_t{startOffset} + i;
        // Only the low 16 bits are kept: 65536 becomes 0 and -1 becomes 65535. Positions outside
        // the vector give 0.
        tempUInt16Array_.set(i, at >= 0 && at < length ? data->get(static_cast<int32_t>(at)) & 0xFFFF : 0);
    }
    uploadFromTypedArray(tempUInt16Array_.view.get());
}

void IndexBuffer3D::dispose() {
    // Zeroes id_ through the reference when the buffer is deleted, which turns a second dispose
    // into a no-op.
    if (auto context = context_.lock()) context->deleteGLBuffer_(id_);
}

void IndexBuffer3D::registerClass() {
    rt::ClassBuilder<IndexBuffer3D>("kite.display3D.IndexBuffer3D")
        .field("__id", &IndexBuffer3D::id_)
        .field("__memoryUsage", &IndexBuffer3D::memoryUsage_)
        .field("__numIndices", &IndexBuffer3D::numIndices_)
        .field("__usage", &IndexBuffer3D::usage_)
        .method("uploadFromByteArray", &IndexBuffer3D::uploadFromByteArray)
        .method("uploadFromVector", &IndexBuffer3D::uploadFromVector)
        .method("dispose", &IndexBuffer3D::dispose);
}

}  // namespace kite::display3D
