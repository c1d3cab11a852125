/*
 * Allocates byte buffers, recognises views and copies clamped ranges, and registers these
 * operations and the 16-bit accessors for lookup by name. Callers by name pass through argument
 * checks that direct C++ callers of the accessors must make themselves.
 */
#include "plat/utils/ArrayBuffer.h"

#include <cstring>

#include "plat/utils/ArrayBufferView.h"
#include "plat/utils/BytesError.h"
#include "runtime/ClassBuilder.h"

namespace plat::utils {

rt::Ref<Bytes> ArrayBuffers::_new(std::optional<std::int32_t> byteLength) { return Bytes::alloc(byteLength.value_or(0)); }

bool ArrayBuffers::isView(const rt::Dynamic& value) noexcept {
    // The cast of a null object pointer gives null, so null and non-object values need no test of
    // their own.
    return dynamic_cast<ArrayBufferView*>(value.asObject()) != nullptr;
}

rt::Ref<Bytes> ArrayBuffers::slice(const Bytes& buffer, std::int32_t begin, std::optional<std::int32_t> end) {
    // Computed in 64 bits so that the difference of extreme arguments cannot wrap. For a length of
    // 10, begin -3 and end 20 give 0 to 10, and begin 8 with end 4 gives a count of -4, hence an
    // empty buffer.
    std::int64_t len = buffer.span().size();
    std::int64_t from = begin < 0 ? 0 : begin;
    std::int64_t to = end ? std::min<std::int64_t>(*end, len) : len;
    std::int64_t count = to - from;
    if (count <= 0) return Bytes::alloc(0);
    auto out = Bytes::alloc(static_cast<std::int32_t>(count));
    std::memcpy(out->getData(), buffer.getData() + from, static_cast<std::size_t>(count));
    return out;
}

namespace {
// An empty tag to register under, since ArrayBuffer is only an alias of Bytes.
struct ArrayBufferCompanion {};
[[noreturn]] void nullReference() { rt::throwValue(rt::String("Null Object Reference")); }
}  // namespace

void ArrayBuffers::registerClass() {
    rt::ClassBuilder<ArrayBufferCompanion> b("plat.utils._ArrayBuffer.ArrayBuffer_Impl_");
    b.staticMethod("_new", &ArrayBuffers::_new)
        .staticMethod("get_byteLength", &ArrayBuffers::get_byteLength, rt::badObject<&nullReference>)
        .staticMethod("isView", &ArrayBuffers::isView)
        .staticMethod("slice", &ArrayBuffers::slice, rt::badObject<&nullReference>);
}

void ArrayBufferIO::registerClass() {
    rt::ClassBuilder<ArrayBufferIO> b("plat.utils.ArrayBufferIO");
    // By name the calls are checked: both bytes must lie inside the buffer's storage.
    auto checked = [](rt::Args a) -> Bytes* {
        auto buf = rt::arg(a, 0).as<Bytes>();
        if (!buf) nullReference();
        std::int32_t at = rt::arg(a, 1).toInt();
        // For a storage of 4 bytes offset 2 passes and 3 fails. The sum is made in 64 bits, so an
        // offset near the int32 maximum cannot wrap past the test.
        if (at < 0 || static_cast<std::int64_t>(at) + 2 > buf->b->size()) BytesError::throwOutsideBounds();
        return buf.get();
    };
    // The check is captured by value because the registered functions run after registerClass has
    // returned.
    b.staticMethod("getInt16", [checked](rt::Args a) {
        Bytes* b = checked(a);
        return rt::Dynamic(getInt16(*b, rt::arg(a, 1).toInt()));
    });
    b.staticMethod("setInt16", [checked](rt::Args a) {
        Bytes* b = checked(a);
        setInt16(*b, rt::arg(a, 1).toInt(), rt::arg(a, 2).toInt());
        return rt::Dynamic();
    });
    b.staticMethod("getInt16_BE", [checked](rt::Args a) {
        Bytes* b = checked(a);
        return rt::Dynamic(getInt16_BE(*b, rt::arg(a, 1).toInt()));
    });
    b.staticMethod("setInt16_BE", [checked](rt::Args a) {
        Bytes* b = checked(a);
        setInt16_BE(*b, rt::arg(a, 1).toInt(), rt::arg(a, 2).toInt());
        return rt::Dynamic();
    });
}

}  // namespace plat::utils
