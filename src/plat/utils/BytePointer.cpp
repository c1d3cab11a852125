#include "plat/utils/BytePointer.h"

#include "runtime/ClassBuilder.h"

namespace plat::utils {

BytePointer::Ptr BytePointer::_new(rt::Ref<Bytes> bytes, std::int32_t offset) {
    return rt::make<BytePointerData>(std::move(bytes), offset);
}

void BytePointer::set(BytePointerData& p, const rt::Ref<Bytes>& bytes, const ArrayBufferView* view,
                      const rt::Ref<Bytes>& buffer, std::optional<std::int32_t> offset) {
    const rt::Ref<Bytes>& b = buffer ? buffer : bytes;
    if (b || !view) {
        p.bytes = b;
        p.offset = offset.value_or(0);
        return;
    }
    p.bytes = view->buffer;
    p.offset = view->byteOffset + offset.value_or(0);
}

std::int32_t BytePointer::arrayGet_(const BytePointerData& p, std::int32_t index) noexcept {
    if (!p.bytes) return 0;
    std::int64_t pos = static_cast<std::int64_t>(p.offset) + index;
    if (pos < 0 || pos >= p.bytes->b->size()) return 0;
    return p.bytes->b->bytes[static_cast<std::size_t>(pos)];
}

std::int32_t BytePointer::arraySet_(BytePointerData& p, std::int32_t index, std::int32_t value) {
    if (!p.bytes) return value;
    std::int64_t pos = static_cast<std::int64_t>(p.offset) + index;
    if (pos < 0 || pos > INT32_MAX) return value;
    p.bytes->b->set(static_cast<std::int32_t>(pos), value);
    return value;
}

BytePointer::Ptr BytePointer::fromArrayBufferView(const ArrayBufferView* view) {
    if (!view) return nullptr;
    return _new(view->buffer, view->byteOffset);
}

BytePointer::Ptr BytePointer::fromBytesData(const rt::Ref<BytesData>& data) {
    if (!data) return _new(nullptr, 0);
    return _new(Bytes::ofData(data), 0);
}

BytePointer::Ptr BytePointer::fromFile(const rt::String& path) { return _new(Bytes::fromFile(path), 0); }

UInt8Array BytePointer::toUInt8Array(const BytePointerData* p) {
    if (!p || !p->bytes) rt::throwValue(rt::String("Invalid constructor arguments for UInt8Array"));
    return UInt8Array::fromBytes(p->bytes, p->offset);
}

void BytePointerData::registerClass() {
    rt::ClassBuilder<BytePointerData>("plat.utils.BytePointerData")
        .constructor<rt::Ref<Bytes>, std::int32_t>()
        .field("bytes", &BytePointerData::bytes)
        .field("offset", &BytePointerData::offset);
}

namespace {
BytePointerData& pointerArg(rt::Args a) {
    auto p = rt::arg(a, 0).as<BytePointerData>();
    if (!p) rt::throwValue(rt::String("Null Object Reference"));
    return *p;
}
template <class TA>
rt::Dynamic viewOf(const TA& t) { return t.view ? rt::Dynamic(t.view) : rt::Dynamic(); }
}  // namespace

void BytePointer::registerClass() {
    rt::ClassBuilder<BytePointer> b("plat.utils._BytePointer.BytePointer_Impl_");
    rt::ClassInfo& info = b.info();
    b.staticMethod("_new", &BytePointer::_new);
    rt::addStaticFunction(info, "set", [](rt::Args a) {
        rt::Dynamic off = rt::arg(a, 4);
        set(pointerArg(a), rt::arg(a, 1).as<Bytes>(), rt::arg(a, 2).as<ArrayBufferView>().get(), rt::arg(a, 3).as<Bytes>(),
            off.isNull() ? std::nullopt : std::optional<std::int32_t>(off.toInt()));
        return rt::Dynamic();
    });
    rt::addStaticFunction(info, "__arrayGet", [](rt::Args a) { return rt::Dynamic(arrayGet_(pointerArg(a), rt::arg(a, 1).toInt())); });
    rt::addStaticFunction(info, "__arraySet", [](rt::Args a) {
        return rt::Dynamic(arraySet_(pointerArg(a), rt::arg(a, 1).toInt(), rt::arg(a, 2).toInt()));
    });
    b.staticMethod("fromBytes", &BytePointer::fromBytes)
        .staticMethod("fromPlatBytes", &BytePointer::fromBytes)
        .staticMethod("fromArrayBuffer", &BytePointer::fromArrayBuffer)
        .staticMethod("fromArrayBufferView", &BytePointer::fromArrayBufferView)
        .staticMethod("fromBytesData", &BytePointer::fromBytesData)
        .staticMethod("fromFile", &BytePointer::fromFile);
    auto p = [](rt::Args a) { return rt::arg(a, 0).as<BytePointerData>().get(); };
    rt::addStaticFunction(info, "toInt8Array", [p](rt::Args a) { return viewOf(toInt8Array(p(a))); });
    rt::addStaticFunction(info, "toInt16Array", [p](rt::Args a) { return viewOf(toInt16Array(p(a))); });
    rt::addStaticFunction(info, "toInt32Array", [p](rt::Args a) { return viewOf(toInt32Array(p(a))); });
    rt::addStaticFunction(info, "toUInt8Array", [p](rt::Args a) { return viewOf(toUInt8Array(p(a))); });
    rt::addStaticFunction(info, "toUInt8ClampedArray", [p](rt::Args a) { return viewOf(toUInt8ClampedArray(p(a))); });
    rt::addStaticFunction(info, "toUInt16Array", [p](rt::Args a) { return viewOf(toUInt16Array(p(a))); });
    rt::addStaticFunction(info, "toUInt32Array", [p](rt::Args a) { return viewOf(toUInt32Array(p(a))); });
    rt::addStaticFunction(info, "toFloat32Array", [p](rt::Args a) { return viewOf(toFloat32Array(p(a))); });
    rt::addStaticFunction(info, "toFloat64Array", [p](rt::Args a) { return viewOf(toFloat64Array(p(a))); });
}

}  // namespace plat::utils
