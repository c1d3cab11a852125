#include "plat/utils/TypedArray.h"

#include <string>

#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Reflect.h"

namespace plat::utils {

namespace {
[[noreturn]] void throwInvalidArguments(const char* name) {
    rt::throwValue(rt::String(std::string("Invalid constructor arguments for ") + name));
}
}  // namespace

template <std::int32_t Code>
TypedArray<Code> TypedArray<Code>::_new(std::optional<std::int32_t> elements, const rt::Ref<Bytes>& buffer,
                                        const rt::Array* array, const rt::Dynamic& vector,
                                        const ArrayBufferView* source, std::int32_t byteOffset,
                                        std::optional<std::int32_t> len) {
    if (elements) return TypedArray(*elements);
    if (array) return fromArray(*array);
    if (!vector.isNull()) {
        // Integer and float vectors keep their elements in the array field "__array".
        rt::Dynamic items = rt::Reflect::field(vector, "__array");
        rt::Array* backing = items.asArray();
        if (!backing) throwInvalidArguments(NAME);
        return fromArray(*backing);
    }
    if (source) return fromView(*source);
    if (buffer) return fromBytes(buffer, byteOffset, len);
    throwInvalidArguments(NAME);
}

template <std::int32_t Code>
TypedArray<Code> TypedArray<Code>::fromArray(std::span<const double> values) {
    auto v = rt::make<ArrayBufferView>(0, Code);
    v->initArray(values);
    return TypedArray(std::move(v));
}

template <std::int32_t Code>
TypedArray<Code> TypedArray<Code>::fromArray(const rt::Array& values) {
    auto v = rt::make<ArrayBufferView>(0, Code);
    v->initArray(values);
    return TypedArray(std::move(v));
}

template <std::int32_t Code>
TypedArray<Code> TypedArray<Code>::fromView(const ArrayBufferView& source) {
    auto v = rt::make<ArrayBufferView>(0, Code);
    v->initTypedArray(source);
    return TypedArray(std::move(v));
}

template <std::int32_t Code>
TypedArray<Code> TypedArray<Code>::fromBytes(const rt::Ref<Bytes>& bytes, std::int32_t byteOffset,
                                             std::optional<std::int32_t> len) {
    if (!bytes) throwInvalidArguments(NAME);
    auto v = rt::make<ArrayBufferView>(0, Code);
    v->initBuffer(bytes, byteOffset, len);
    return TypedArray(std::move(v));
}

template class TypedArray<1>;
template class TypedArray<2>;
template class TypedArray<3>;
template class TypedArray<4>;
template class TypedArray<5>;
template class TypedArray<6>;
template class TypedArray<7>;
template class TypedArray<8>;
template class TypedArray<9>;

namespace {

std::optional<std::int32_t> optInt(const rt::Dynamic& d) {
    if (d.isNull()) return std::nullopt;
    return d.toInt();
}


template <std::int32_t Code>
struct Companion {};  // the C++ type the companion class registers under

template <std::int32_t Code>
void registerKind() {
    using TA = TypedArray<Code>;
    std::string name = TA::NAME;
    rt::ClassBuilder<Companion<Code>> b("plat.utils._" + name + "." + name + "_Impl_");
    rt::ClassInfo& info = b.info();
    b.staticConstant("BYTES_PER_ELEMENT", TA::BYTES_PER_ELEMENT);
    rt::addStaticFunction(info, "_new", [](rt::Args a) {
        return rt::Dynamic(TA::_new(optInt(rt::arg(a, 0)), rt::arg(a, 1).as<Bytes>(), rt::arg(a, 2).asArray(), rt::arg(a, 3),
                                    rt::arg(a, 4).as<ArrayBufferView>().get(), rt::arg(a, 5).toInt(), optInt(rt::arg(a, 6)))
                               .view);
    });
    rt::addStaticFunction(info, "fromBytes", [](rt::Args a) {
        return rt::Dynamic(TA::fromBytes(rt::arg(a, 0).as<Bytes>(), rt::arg(a, 1).toInt(), optInt(rt::arg(a, 2))).view);
    });
    rt::addStaticFunction(info, "toBytes", [](rt::Args a) {
        auto v = rt::arg(a, 0).as<ArrayBufferView>();
        return v ? rt::Dynamic(v->buffer) : rt::Dynamic();
    });
    rt::addStaticFunction(info, "subarray", [](rt::Args a) {
        auto v = rt::arg(a, 0).as<ArrayBufferView>();
        if (!v) rt::throwValue(rt::String("Null Object Reference"));
        return rt::Dynamic(v->subarray(rt::arg(a, 1).toInt(), optInt(rt::arg(a, 2))));
    });
    rt::addStaticFunction(info, "toString", [](rt::Args a) {
        auto v = rt::arg(a, 0).as<ArrayBufferView>();
        return v ? rt::Dynamic(v->toString()) : rt::Dynamic();
    });
    if constexpr (Code != 8) {
        rt::addStaticFunction(info, "get_length", [](rt::Args a) {
            auto v = rt::arg(a, 0).as<ArrayBufferView>();
            return rt::Dynamic(v ? v->length : 0);
        });
    }
}

}  // namespace

void registerTypedArrays() {
    registerKind<1>();
    registerKind<2>();
    registerKind<3>();
    registerKind<4>();
    registerKind<5>();
    registerKind<6>();
    registerKind<7>();
    registerKind<8>();
    registerKind<9>();
}

}  // namespace plat::utils
