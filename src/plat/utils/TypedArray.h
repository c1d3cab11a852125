#pragma once
// The nine typed arrays: each a thin wrapper of a Ref<ArrayBufferView> whose type code names the kind.
// Element access is inline: one little-endian load or store at
// storage + byteOffset + i * BYTES_PER_ELEMENT, with no call, no allocation and no bounds check
// (asserted in debug builds); pixel, sample and vertex loops depend on it.
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "plat/utils/ArrayBufferView.h"
#include "runtime/ByNameTraits.h"
#include "runtime/Dynamic.h"

namespace rt {
class Array;
}

namespace plat::utils {

static_assert(std::endian::native == std::endian::little, "typed arrays store elements in host order");

// The write conversion of the integer kinds: truncation toward zero within +-2147483647; beyond, the
// low 32 bits of the 64-bit truncation (0 from a magnitude of 2^63 on, so infinities give 0); NaN
// gives -2147483648.
inline std::int32_t elementInt32(double d) noexcept {
    if (d != d) return INT32_MIN;
    if (d >= -2147483647.0 && d <= 2147483647.0) return static_cast<std::int32_t>(d);
    if (!(d > -9223372036854775808.0 && d < 9223372036854775808.0)) return 0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(d))));
}

template <std::int32_t Code>
struct ElementTraits;

// Element: what is stored. Value: what a read gives. store(): the kind's write rule from a number.
template <class E, class V>
struct IntegerElement {
    using Element = E;
    using Value = V;
    static E fromInt(std::int32_t i) noexcept { return static_cast<E>(static_cast<std::make_unsigned_t<E>>(i)); }
    static E fromNumber(double d) noexcept { return fromInt(elementInt32(d)); }
};
template <> struct ElementTraits<1> : IntegerElement<std::int8_t, std::int32_t> { static constexpr const char* name = "Int8Array"; };
template <> struct ElementTraits<2> : IntegerElement<std::int16_t, std::int32_t> { static constexpr const char* name = "Int16Array"; };
template <> struct ElementTraits<3> : IntegerElement<std::int32_t, std::int32_t> { static constexpr const char* name = "Int32Array"; };
template <> struct ElementTraits<4> : IntegerElement<std::uint8_t, std::int32_t> { static constexpr const char* name = "UInt8Array"; };
template <> struct ElementTraits<5> {
    using Element = std::uint8_t;
    using Value = std::int32_t;
    static constexpr const char* name = "UInt8ClampedArray";
    static Element fromInt(std::int32_t i) noexcept { return static_cast<Element>(i < 0 ? 0 : i > 255 ? 255 : i); }
    static Element fromNumber(double d) noexcept { return fromInt(elementInt32(d)); }
};
template <> struct ElementTraits<6> : IntegerElement<std::uint16_t, std::int32_t> { static constexpr const char* name = "UInt16Array"; };
template <> struct ElementTraits<7> : IntegerElement<std::uint32_t, std::uint32_t> { static constexpr const char* name = "UInt32Array"; };
template <> struct ElementTraits<8> {
    using Element = float;
    using Value = double;
    static constexpr const char* name = "Float32Array";
    static Element fromNumber(double d) noexcept { return static_cast<float>(d); }
};
template <> struct ElementTraits<9> {
    using Element = double;
    using Value = double;
    static constexpr const char* name = "Float64Array";
    static Element fromNumber(double d) noexcept { return d; }
};

template <std::int32_t Code>
class TypedArray {
public:
    using Traits = ElementTraits<Code>;
    using Element = typename Traits::Element;
    using Value = typename Traits::Value;
    static constexpr std::int32_t TYPE = Code;
    static constexpr std::int32_t BYTES_PER_ELEMENT = sizeof(Element);
    static constexpr const char* NAME = Traits::name;

    TypedArray() noexcept = default;  // no view
    explicit TypedArray(rt::Ref<ArrayBufferView> v) noexcept : view(std::move(v)) {}
    // The count form: zero-filled storage for `elements` (0: no buffer; negative: an empty buffer).
    explicit TypedArray(std::int32_t elements) : view(rt::make<ArrayBufferView>(elements, Code)) {}

    // The seven-argument constructor: the first of elements, array, vector (its "__array" field read by
    // name), view and buffer that is given selects the form; none throws
    // "Invalid constructor arguments for <name>".
    static TypedArray _new(std::optional<std::int32_t> elements, const rt::Ref<Bytes>& buffer, const rt::Array* array,
                           const rt::Dynamic& vector, const ArrayBufferView* source, std::int32_t byteOffset = 0,
                           std::optional<std::int32_t> len = std::nullopt);
    static TypedArray fromArray(std::span<const double> values);
    static TypedArray fromArray(const rt::Array& values);
    // A copy of a view of this kind ("unimplemented" for another kind).
    static TypedArray fromView(const ArrayBufferView& source);
    // A view sharing `bytes` (the buffer form); null bytes throws "Invalid constructor arguments for <name>".
    static TypedArray fromBytes(const rt::Ref<Bytes>& bytes, std::int32_t byteOffset = 0,
                                std::optional<std::int32_t> len = std::nullopt);

    Value operator[](std::int32_t i) const noexcept { return get(i); }
    Value get(std::int32_t i) const noexcept {
        Element e;
        std::memcpy(&e, at(i), sizeof e);
        return static_cast<Value>(e);
    }
    // Stores by the kind's write rule.
    void set(std::int32_t i, double v) const noexcept { store(i, Traits::fromNumber(v)); }
    template <class I, class = std::enable_if_t<std::is_integral_v<I> && (Code <= 7)>>
    void set(std::int32_t i, I v) const noexcept {
        store(i, Traits::fromInt(static_cast<std::int32_t>(v)));
    }

    std::int32_t get_length() const noexcept { return view ? view->length : 0; }
    // The whole underlying buffer, whatever byteOffset and byteLength are; null for no view.
    rt::Ref<Bytes> toBytes() const { return view ? view->buffer.value() : nullptr; }
    TypedArray subarray(std::int32_t begin, std::optional<std::int32_t> end = std::nullopt) const {
        return TypedArray(view->subarray(begin, end));
    }
    // Null for no view.
    rt::String toString() const { return view ? view->toString() : rt::String(); }

    ArrayBufferView* operator->() const noexcept { return view.get(); }
    explicit operator bool() const noexcept { return static_cast<bool>(view); }

    rt::Ref<ArrayBufferView> view;

private:
    std::uint8_t* at(std::int32_t i) const noexcept {
        assert(view && view->buffer && i >= 0 && i < view->length);
        return view->buffer->b->bytes.data() + view->byteOffset + static_cast<std::ptrdiff_t>(i) * BYTES_PER_ELEMENT;
    }
    void store(std::int32_t i, Element e) const noexcept { std::memcpy(at(i), &e, sizeof e); }
};

using Int8Array = TypedArray<1>;
using Int16Array = TypedArray<2>;
using Int32Array = TypedArray<3>;
using UInt8Array = TypedArray<4>;
using UInt8ClampedArray = TypedArray<5>;
using UInt16Array = TypedArray<6>;
using UInt32Array = TypedArray<7>;
using Float32Array = TypedArray<8>;
using Float64Array = TypedArray<9>;

extern template class TypedArray<1>;
extern template class TypedArray<2>;
extern template class TypedArray<3>;
extern template class TypedArray<4>;
extern template class TypedArray<5>;
extern template class TypedArray<6>;
extern template class TypedArray<7>;
extern template class TypedArray<8>;
extern template class TypedArray<9>;

// Registers the nine companions "plat.utils._UInt8Array.UInt8Array_Impl_" and so on.
void registerTypedArrays();

}  // namespace plat::utils

// By name a typed array is its view (null for none).
template <std::int32_t Code>
struct rt::ByNameValue<plat::utils::TypedArray<Code>> {
    static plat::utils::TypedArray<Code> from(const rt::Dynamic& v) {
        return plat::utils::TypedArray<Code>(v.as<plat::utils::ArrayBufferView>());
    }
    static rt::Dynamic to(const plat::utils::TypedArray<Code>& t) { return rt::Dynamic(t.view); }
    static constexpr bool copied = false;
};
