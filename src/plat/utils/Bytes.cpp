/*
 * Implements a buffer as a length laid over a storage block that other buffers may share.
 * Factories either wrap a fresh block or reuse an existing one, and the constructor makes sure the
 * block covers the length. Copying, text and float access check their range first and throw
 * OutsideBounds before touching memory, while fill clips its range instead. Compression is handed
 * to the codec chosen by the algorithm value. Sharing means a write through one buffer is seen by
 * the others, though each keeps its own length.
 */
#include "plat/utils/Bytes.h"

#include <cstring>

#include "plat/_internal/backend/native/DataPointer.h"
#include "plat/_internal/backend/native/PosixFile.h"
#include "plat/utils/_internal/Deflate.h"
#include "plat/utils/_internal/GZip.h"
#include "plat/utils/_internal/LZMA.h"
#include "plat/utils/_internal/Zlib.h"
#include "plat/app/Future.h"
#include "plat/net/HTTPRequest.h"
#include "plat/utils/BytesError.h"
#include "runtime/ClassBuilder.h"

namespace plat::utils {

namespace native = plat::_internal::backend::native;

namespace {

// pos and len non-negative and pos + len within limit, computed without overflow.
bool fits(std::int32_t pos, std::int32_t len, std::int64_t limit) {
    // With a limit of 8, pos 6 and len 2 fit, and len 3 does not. A zero len at pos 8 fits too.
    return pos >= 0 && len >= 0 && static_cast<std::int64_t>(pos) + len <= limit;
}

rt::Ref<Bytes> wrap(std::vector<std::uint8_t>&& v) {
    // The size is taken in its own statement because the vector is moved from on the next one.
    auto n = static_cast<std::int32_t>(v.size());
    return rt::make<Bytes>(n, rt::make<BytesData>(std::move(v)));
}

}  // namespace

Bytes::Bytes(std::int32_t len, rt::Ref<BytesData> data) : length(len < 0 ? 0 : len), b(std::move(data)) {
    // Every other method dereferences b without a test, so a null block is replaced here, before
    // ensure uses it.
    if (!b) b = rt::make<BytesData>();
    b->ensure(static_cast<std::size_t>(length));
}

std::span<const std::uint8_t> Bytes::span() const noexcept {
    // length is a public field and can be assigned directly, so it is clamped again here to keep
    // the span inside the block.
    std::size_t n = length < 0 ? 0 : static_cast<std::size_t>(length);
    if (n > b->bytes.size()) n = b->bytes.size();
    return {b->data(), n};
}

rt::Ref<Bytes> Bytes::alloc(std::int32_t len) {
    // The block is made at full size up front, so the constructor's ensure has nothing to grow and
    // the layout epoch is not raised.
    return rt::make<Bytes>(len, rt::make<BytesData>(len > 0 ? static_cast<std::size_t>(len) : 0));
}

rt::Ref<Bytes> Bytes::ofData(const rt::Ref<BytesData>& data) {
    rt::Ref<BytesData> d = data ? data : rt::make<BytesData>();
    // The length covers the whole block as it is now; if the block grows later, this length does
    // not follow.
    return rt::make<Bytes>(d->size(), d);
}

rt::Ref<Bytes> Bytes::ofString(const rt::String& text) {
    std::string_view v = text.view();
    return wrap(std::vector<std::uint8_t>(v.begin(), v.end()));
}

rt::Ref<Bytes> Bytes::fromBytes(const rt::Ref<Bytes>& bytes) {
    if (!bytes) return nullptr;
    // Only the length is separate afterwards: byte writes through either buffer reach both.
    return rt::make<Bytes>(bytes->length, bytes->b);
}

rt::Ref<Bytes> Bytes::fromFile(const rt::String& path) {
    if (path.isNull()) return nullptr;
    auto v = native::plat_file_read_all(path.str());
    // An empty file is treated like a failed read, so callers cannot tell the two apart by the
    // result.
    if (!v || v->empty()) return nullptr;
    return wrap(std::move(*v));
}

rt::Ref<app::Future> Bytes::loadFromBytes(const rt::Ref<Bytes>& bytes) {
    return app::Future::withValue(rt::Dynamic(fromBytes(bytes)));
}

rt::Ref<app::Future> Bytes::loadFromFile(const rt::String& path) {
    return rt::make<net::HTTPRequest_plat_utils_Bytes>(path)->load();
}

rt::Ref<Bytes> Bytes::compress(const rt::Ref<Bytes>& bytes, CompressionAlgorithm algorithm) {
    switch (algorithm) {
        case CompressionAlgorithm::DEFLATE: return _internal::Deflate::compress(bytes);
        case CompressionAlgorithm::GZIP: return _internal::GZip::compress(bytes);
        case CompressionAlgorithm::LZMA: return _internal::LZMA::compress(bytes);
        case CompressionAlgorithm::ZLIB: return _internal::Zlib::compress(bytes);
    }
    // Reached by values outside the enumeration, such as the -1 that fromDynamic gives for an
    // unknown algorithm.
    return nullptr;
}

rt::Ref<Bytes> Bytes::decompress(const rt::Ref<Bytes>& bytes, CompressionAlgorithm algorithm) {
    switch (algorithm) {
        case CompressionAlgorithm::DEFLATE: return _internal::Deflate::decompress(bytes);
        case CompressionAlgorithm::GZIP: return _internal::GZip::decompress(bytes);
        case CompressionAlgorithm::LZMA: return _internal::LZMA::decompress(bytes);
        case CompressionAlgorithm::ZLIB: return _internal::Zlib::decompress(bytes);
    }
    return nullptr;
}

rt::Ref<Bytes> Bytes::fromNativePointer_(double address, std::int32_t len) {
    std::vector<std::uint8_t> v;
    // The bytes are copied into a vector the new buffer owns, so later changes at the address do
    // not show in it.
    if (!native::plat_bytes_from_data_pointer(address, len, v)) return nullptr;
    return wrap(std::move(v));
}

void Bytes::blit(std::int32_t pos, const rt::Ref<Bytes>& src, std::int32_t srcpos, std::int32_t len) {
    // Each limit is the smaller of length and block size, since either may be the shorter. Both
    // ranges are checked before anything is copied, so a throw leaves the target unchanged.
    if (!src || !fits(pos, len, std::min<std::int64_t>(length, b->size())) ||
        !fits(srcpos, len, std::min<std::int64_t>(src->length, src->b->size())))
        BytesError::throwOutsideBounds();
    // The two buffers may share one block with overlapping ranges, which memmove allows and memcpy
    // does not. A zero len skips the call, as an empty block may have no address.
    if (len > 0) std::memmove(b->data() + pos, src->b->data() + srcpos, static_cast<std::size_t>(len));
}

void Bytes::fill(std::int32_t pos, std::int32_t len, std::int32_t value) {
    // Clipping in 64 bits: pos -2 with len 5 sets bytes 0 to 2. A negative len puts end before
    // start and sets nothing. The upper limit is the block, so bytes beyond length can be set as
    // well.
    std::int64_t start = std::max<std::int64_t>(pos, 0);
    std::int64_t end = std::min<std::int64_t>(static_cast<std::int64_t>(pos) + len, b->size());
    if (end > start)
        std::memset(b->data() + start, static_cast<std::uint8_t>(value), static_cast<std::size_t>(end - start));
}

rt::String Bytes::getString(std::int32_t pos, std::int32_t len) const {
    if (!fits(pos, len, std::min<std::int64_t>(length, b->size()))) BytesError::throwOutsideBounds();
    return rt::String(std::string_view(reinterpret_cast<const char*>(b->data()) + pos, static_cast<std::size_t>(len)));
}

rt::String Bytes::toString() const {
    if (length < 0) BytesError::throwOutsideBounds();
    return getString(0, length);
}

double Bytes::getFloat(std::int32_t pos) const {
    if (!fits(pos, 4, std::min<std::int64_t>(length, b->size()))) BytesError::throwOutsideBounds();
    float f;
    // memcpy lets pos be any byte, aligned or not. The float widens to double on return without
    // loss.
    std::memcpy(&f, b->data() + pos, 4);
    return f;
}

double Bytes::getDouble(std::int32_t pos) const {
    if (!fits(pos, 8, std::min<std::int64_t>(length, b->size()))) BytesError::throwOutsideBounds();
    double d;
    std::memcpy(&d, b->data() + pos, 8);
    return d;
}

void Bytes::setFloat(std::int32_t pos, double value) {
    // Unlike set, this never grows the block: with length 8 the last valid pos is 4.
    if (!fits(pos, 4, std::min<std::int64_t>(length, b->size()))) BytesError::throwOutsideBounds();
    // Narrowing to float rounds, so getFloat may return a slightly different value from the one
    // stored.
    auto f = static_cast<float>(value);
    std::memcpy(b->data() + pos, &f, 4);
}

void Bytes::registerClass() {
    rt::ClassBuilder<Bytes> b("plat.utils.Bytes");
    b.constructor<std::int32_t, rt::Ref<BytesData>>();
    // Written by name, the length keeps the storage at least that long.
    b.property("length", [](Bytes& o) { return rt::Dynamic(o.length); }, [](Bytes& o, const rt::Dynamic& v) {
            auto& self = o;
            // A negative value becomes 0. Shrinking keeps the block and its bytes, so raising the
            // length again brings the old contents back.
            self.length = std::max(v.toInt(), 0);
            self.b->ensure(static_cast<std::size_t>(self.length));
        }, rt::listed);
    b.method("get", &Bytes::get);
    b.method("set", &Bytes::set);
    b.method("blit", &Bytes::blit);
    b.method("fill", &Bytes::fill);
    b.method("getString", &Bytes::getString);
    b.method("toString", &Bytes::toString);
    b.method("getFloat", &Bytes::getFloat);
    b.method("getDouble", &Bytes::getDouble);
    b.method("setFloat", &Bytes::setFloat);
    b.staticMethod("alloc", &Bytes::alloc)
        .staticMethod("ofData", &Bytes::ofData)
        .staticMethod("ofString", &Bytes::ofString)
        .staticMethod("loadFromBytes", &Bytes::loadFromBytes)
        .staticMethod("loadFromFile", &Bytes::loadFromFile)
        .staticMethod("fastGet", +[](const rt::Ref<BytesData>& d, std::int32_t pos) {
            // By name the call is checked: a reflective caller gets 0 rather than a stray read.
            return d ? d->get(pos) : 0;
        })
        .staticMethod("fromBytes", &Bytes::fromBytes)
        .staticMethod("fromFile", &Bytes::fromFile)
        .staticMethod("compress", +[](const rt::Ref<Bytes>& b, rt::Dynamic algo) {
            // The algorithm arrives as a dynamic value; one that cannot be recognised makes the
            // result null rather than an error.
            return compress(b, CompressionAlgorithms::fromDynamic(algo));
        })
        .staticMethod("decompress", +[](const rt::Ref<Bytes>& b, rt::Dynamic algo) {
            return decompress(b, CompressionAlgorithms::fromDynamic(algo));
        })
        .staticMethod("__fromNativePointer", &Bytes::fromNativePointer_);
    rt::ClassBuilder<BytesData>("plat.utils.BytesData").constructor<>();
}

}  // namespace plat::utils
