/*
 * Turns the different sources of a typed array into one ArrayBufferView and publishes the nine
 * kinds for calls by name. _new picks a single source and passes it on; the factories make an
 * empty view carrying the kind's type code, then one init call on that view fills it. The
 * templates are defined here, so other units link against the instantiations below.
 * registerTypedArrays registers one companion class per kind.
 */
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
    // The optional is tested, not its number, so a count of 0 still selects this form. byteOffset
    // and len reach the buffer form alone.
    if (elements) return TypedArray(*elements);
    if (array) return fromArray(*array);
    if (!vector.isNull()) {
        // Integer and float vectors keep their elements in the array field "__array".
        rt::Dynamic items = rt::Reflect::field(vector, "__array");
        rt::Array* backing = items.asArray();
        // A vector whose field holds no array throws here; it does not fall through to source or
        // buffer.
        if (!backing) throwInvalidArguments(NAME);
        return fromArray(*backing);
    }
    if (source) return fromView(*source);
    if (buffer) return fromBytes(buffer, byteOffset, len);
    throwInvalidArguments(NAME);
}

template <std::int32_t Code>
TypedArray<Code> TypedArray<Code>::fromArray(std::span<const double> values) {
    // Length 0 makes no buffer, so the storage comes from the init call and nothing is allocated
    // twice.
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

// Must list the same codes as the extern declarations in the header; one left out would leave its
// members undefined at link time.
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

[[noreturn]] void nullReference() { rt::throwValue(rt::String("Null Object Reference")); }

template <std::int32_t Code>
struct Companion {};  // the C++ type the companion class registers under

template <std::int32_t Code>
void registerKind() {
    using TA = TypedArray<Code>;
    std::string name = TA::NAME;
    // Code 9, for example, registers as "plat.utils._Float64Array.Float64Array_Impl_".
    rt::ClassBuilder<Companion<Code>> b("plat.utils._" + name + "." + name + "_Impl_");
    b.staticConstant("BYTES_PER_ELEMENT", TA::BYTES_PER_ELEMENT)
        .staticMethod("_new", &TA::_new)
        .staticMethod("fromBytes", &TA::fromBytes)
        .staticMethod("toBytes", &TA::toBytes, rt::valueFirst<TA>)
        .staticMethod("subarray",
                      [](TA a, std::int32_t begin, std::optional<std::int32_t> end) {
                          // TypedArray::subarray dereferences its view without a test, so a null
                          // array has to become a thrown value before the call.
                          if (!a) nullReference();
                          return a.subarray(begin, end);
                      })
        .staticMethod("toString", &TA::toString, rt::valueFirst<TA>);
    // Float32Array (code 8) registers no get_length by name, though the C++ method exists for it.
    if constexpr (Code != 8) b.staticMethod("get_length", &TA::get_length, rt::valueFirst<TA>);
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
