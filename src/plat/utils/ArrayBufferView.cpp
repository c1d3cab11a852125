/*
 * Implements typed views over byte buffers: a type code selects the element size and the number
 * conversion, while buffer, byteOffset, byteLength and length say which bytes are covered. A view
 * is constructed first and may then be pointed at data by one of the init methods. initBuffer, and
 * subarray through it, share existing storage, whereas initArray and initTypedArray give the view
 * storage of its own. Element writes then pass through storeNumbers, which checks the range once
 * before any byte changes, and set copies raw bytes when its source is another view.
 */
#include "plat/utils/ArrayBufferView.h"

#include <string>
#include <vector>

#include "plat/utils/BytesError.h"
#include "plat/utils/TAError.h"
#include "plat/utils/TypedArray.h"
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"

namespace plat::utils {

namespace {

[[noreturn]] void throwText(const std::string& text) { rt::throwValue(rt::String(text)); }

// The view's own type goes into the text, so type 2 gives "Invalid constructor arguments for
// Int16Array".
[[noreturn]] void throwInvalidArguments(std::int32_t type) {
    throwText(std::string("Invalid constructor arguments for ") + ArrayBufferView::typeName(type));
}

// Converts the whole array before anything is stored, so dynamic arrays and plain number spans
// share the same range check and store loops.
std::vector<double> numbersOf(const rt::Array& array) {
    std::vector<double> v;
    v.reserve(array.items.size());
    for (const rt::Dynamic& d : array.items) v.push_back(d.toNumber());
    return v;
}

// The type code is a template argument, so the conversion is chosen once per call and not once per
// element. The caller guarantees room for all the values at dst.
template <std::int32_t Code>
void storeAll(std::uint8_t* dst, std::span<const double> values) {
    using T = ElementTraits<Code>;
    for (double d : values) {
        typename T::Element e = T::fromNumber(d);
        // Copies the element in the machine's byte order and asks no particular alignment of dst.
        std::memcpy(dst, &e, sizeof e);
        dst += sizeof e;
    }
}

// The bytes of a count of elements: 0 for no count and a negative one; a RangeError past 2^31 - 1.
std::int32_t bytesOfCount(std::optional<std::int32_t> elements, std::int32_t size) {
    if (!elements || *elements <= 0) return 0;
    // Widened before multiplying: 300000000 elements of 8 bytes make 2400000000, which would wrap
    // in 32 bits and slip past the test.
    const std::int64_t bytes = static_cast<std::int64_t>(*elements) * size;
    if (bytes > INT32_MAX) TAError::throwRangeError();
    return static_cast<std::int32_t>(bytes);
}

// Shortens the getter and setter pairs that registerClass installs for the layout fields.
template <auto Member>
using M = LayoutMember<Member>;

}  // namespace

// Set up by initialisers: a new view is in nobody's cache, so nothing raises the layout epoch.
ArrayBufferView::ArrayBufferView(std::optional<std::int32_t> elements, std::int32_t t)
    : type(t),
      buffer(elements && *elements != 0 ? Bytes::alloc(bytesOfCount(elements, bytesForType(t))) : nullptr),
      byteLength(bytesOfCount(elements, bytesForType(t))),
      length(elements && *elements > 0 ? *elements : 0),
      bytesPerElement(bytesForType(t)) {}

// Types 1, 4 and 5 get their single byte from the default, together with 0 and unknown codes. The
// result is never 0, so dividing by it is defined.
std::int32_t ArrayBufferView::bytesForType(std::int32_t t) noexcept {
    switch (t) {
        case 2: case 6: return 2;
        case 3: case 7: case 8: return 4;
        case 9: return 8;
        default: return 1;
    }
}

// The names are more than display text: registerClass builds method names from them, so changing
// one changes what can be called by name.
const char* ArrayBufferView::typeName(std::int32_t t) noexcept {
    switch (t) {
        case 1: return "Int8Array";
        case 2: return "Int16Array";
        case 3: return "Int32Array";
        case 4: return "UInt8Array";
        case 5: return "UInt8ClampedArray";
        case 6: return "UInt16Array";
        case 7: return "UInt32Array";
        case 8: return "Float32Array";
        case 9: return "Float64Array";
        default: return "ArrayBufferView";
    }
}

rt::String ArrayBufferView::toString() const {
    // Three elements of type 2 give "Int16Array [byteLength:6, length:3]".
    std::string s = typeName(type);
    s += " [byteLength:" + rt::num::toText(byteLength) + ", length:" + rt::num::toText(length) + "]";
    return rt::String(s);
}

ArrayBufferView& ArrayBufferView::initBuffer(const rt::Ref<Bytes>& buf, std::int32_t offset,
                                             std::optional<std::int32_t> len) {
    // Every check comes before the first assignment below, so a call that throws leaves the view
    // as it was.
    if (!buf) throwInvalidArguments(type);
    const std::int64_t size = bytesPerElement;
    // The buffer's length (its storage always holds that many bytes; the span says so defensively).
    const std::int64_t total = static_cast<std::int64_t>(buf->span().size());
    std::int64_t covered;
    // Everything in 64 bits: no product or sum can wrap past a check.
    if (offset < 0 || offset % size != 0) TAError::throwRangeError();
    if (len) {
        // Two-byte elements in a buffer of 10 bytes: offset 4 with length 3 ends at 10 and passes,
        // length 4 would end at 12 and throws.
        if (*len < 0 || offset + *len * size > total) TAError::throwRangeError();
        covered = *len * size;
    } else {
        // Without a length the view runs to the buffer's end, so the total must be a whole number
        // of elements: 10 bytes are refused for a 4-byte type. An offset equal to the total gives
        // an empty view.
        if (total % size != 0 || total - offset < 0) TAError::throwRangeError();
        covered = total - offset;
    }
    // The buffer is shared, not copied, so writes through this view show in every other view of
    // it.
    buffer = buf;
    byteOffset = offset;
    byteLength = static_cast<std::int32_t>(covered);
    length = static_cast<std::int32_t>(covered / size);
    return *this;
}

ArrayBufferView& ArrayBufferView::initArray(std::span<const double> array) {
    std::int64_t bytes = static_cast<std::int64_t>(array.size()) * bytesPerElement;
    // Tested before any field changes, so an oversized array leaves the view intact.
    if (bytes > INT32_MAX) TAError::throwRangeError();
    byteOffset = 0;
    length = static_cast<std::int32_t>(array.size());
    byteLength = static_cast<std::int32_t>(bytes);
    buffer = Bytes::alloc(byteLength);
    // Comes last because the store checks its range against the length, byteLength and buffer set
    // just above.
    copyFromArray(array, 0);
    return *this;
}

ArrayBufferView& ArrayBufferView::initArray(const rt::Array& array) { return initArray(numbersOf(array)); }

ArrayBufferView& ArrayBufferView::initTypedArray(const ArrayBufferView& view) {
    // There is no conversion between element types here; the source must have the same type.
    if (view.type != type) throwText("unimplemented");
    // A source without a buffer makes this view empty as well and drops its former buffer.
    if (!view.buffer) {
        buffer = nullptr;
        byteOffset = byteLength = length = 0;
        return *this;
    }
    // Copies from the source's first byte to the end of its buffer, which can be more than the
    // source covers. For 3 two-byte elements at offset 4 of a 20-byte buffer, 16 bytes are copied
    // and byteLength below becomes 6.
    cloneBuffer(view.buffer, view.byteOffset);
    // The copy begins with the source's first element, so the old offset no longer applies.
    byteOffset = 0;
    length = view.length;
    byteLength = length * bytesPerElement;
    return *this;
}

void ArrayBufferView::cloneBuffer(const rt::Ref<Bytes>& buf, std::int32_t offset) {
    std::span<const std::uint8_t> all = buf->span();
    // An offset below 0 counts as 0, and one past the end gives an empty copy. Only the buffer is
    // replaced here; the caller has to bring byteOffset and the lengths into line.
    std::size_t from = offset < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(offset), all.size());
    std::vector<std::uint8_t> copy(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
    auto n = static_cast<std::int32_t>(copy.size());
    buffer = rt::make<Bytes>(n, rt::make<BytesData>(std::move(copy)));
}

void ArrayBufferView::copyFromArray(std::span<const double> array, std::int32_t offset) {
    // The base type has no element format and throws, whereas a code outside 0 to 9 is ignored
    // without a write.
    if (type == 0) throwText("copyFromArray on a base type ArrayBuffer");
    if (type < 0 || type > 9) return;
    storeNumbers(array, offset);
}

void ArrayBufferView::copyFromArray(const rt::Array& array, std::int32_t offset) {
    // Tested here as well as in the span overload, so an unsupported type is turned away before
    // the array's elements are converted.
    if (type == 0) throwText("copyFromArray on a base type ArrayBuffer");
    if (type < 0 || type > 9) return;
    storeNumbers(numbersOf(array), offset);
}

void ArrayBufferView::storeNumbers(std::span<const double> values, std::int32_t offset) {
    // An empty write succeeds before any check, even for a view without a buffer, which lets
    // initArray accept an empty array.
    if (values.empty()) return;
    // Positions count from the view's first element, and the whole write must lie inside the view.
    if (offset < 0 || static_cast<std::int64_t>(offset) + static_cast<std::int64_t>(values.size()) > length || !buffer ||
        static_cast<std::int64_t>(byteOffset) + byteLength > buffer->b->size())
        TAError::throwRangeError();
    // The offset counts elements: 3 in a view of 8-byte elements is 24 bytes from the view's
    // start.
    std::uint8_t* dst = data() + static_cast<std::ptrdiff_t>(offset) * bytesPerElement;
    // Turns the run-time type into the compile-time code that storeAll needs.
    switch (type) {
        case 1: storeAll<1>(dst, values); break;
        case 2: storeAll<2>(dst, values); break;
        case 3: storeAll<3>(dst, values); break;
        case 4: storeAll<4>(dst, values); break;
        case 5: storeAll<5>(dst, values); break;
        case 6: storeAll<6>(dst, values); break;
        case 7: storeAll<7>(dst, values); break;
        case 8: storeAll<8>(dst, values); break;
        case 9: storeAll<9>(dst, values); break;
        default: break;
    }
}

void ArrayBufferView::throwInvalidSet_() { throwText("Invalid .set call. either view, or array must be not-null."); }

void ArrayBufferView::set(const ArrayBufferView* view, const rt::Array* array, std::int32_t offset) {
    // Exactly one source must be given; both missing and both present are refused alike.
    if ((view != nullptr) == (array != nullptr))
        throwInvalidSet_();
    if (array) {
        copyFromArray(*array, offset);
        return;
    }
    // Raw bytes, placed at element `offset` of this view; they must fit the view as well as the buffer.
    std::int64_t at = static_cast<std::int64_t>(offset) * bytesPerElement;
    // With a view of four 4-byte elements and offset 2, at is 8: a source of 8 bytes ends at 16
    // and fits, one of 12 would end at 20 and throws.
    if (offset < 0 || at + view->byteLength > byteLength) BytesError::throwOutsideBounds();
    if (view->byteLength == 0) return;  // nothing to copy (either view may have no buffer)
    if (!buffer) BytesError::throwOutsideBounds();
    // Adds this view's own byteOffset, since the copy works with positions in the buffer and not
    // in the view.
    buffer->blit(static_cast<std::int32_t>(byteOffset + at), view->buffer, view->byteOffset, view->byteLength);
}

rt::Ref<ArrayBufferView> ArrayBufferView::subarray(std::int32_t begin, std::optional<std::int32_t> end) const {
    if (type == 0) throwText("subarray on a blank ArrayBufferView");
    if (type < 0 || type > 9) return nullptr;
    if (!buffer) throwInvalidArguments(type);
    // Without an end the range runs to the view's last element. For two-byte elements and a
    // byteOffset of 4, subarray(2, 5) gives a count of 3 and an offset of 2 * 2 + 4 = 8.
    std::int64_t last = end ? *end : length;
    std::int64_t count = last - begin;
    std::int64_t offset = static_cast<std::int64_t>(begin) * bytesPerElement + byteOffset;
    // Rejects what would not survive the casts to 32 bits below; initBuffer then checks the range
    // against the buffer.
    if (count < 0 || offset < INT32_MIN || offset > INT32_MAX || count > INT32_MAX) TAError::throwRangeError();
    // Made without a count, so no storage is allocated before initBuffer attaches the shared
    // buffer.
    auto sub = rt::make<ArrayBufferView>(std::nullopt, type);
    sub->initBuffer(buffer, static_cast<std::int32_t>(offset), static_cast<std::int32_t>(count));
    return sub;
}

void ArrayBufferView::registerClass() {
    // Keeps null apart from 0, because an absent length or end means up to the end, while 0 is a
    // real value.
    auto optInt = [](const rt::Dynamic& d) -> std::optional<std::int32_t> {
        if (d.isNull()) return std::nullopt;
        return d.toInt();
    };
    rt::ClassBuilder<ArrayBufferView> b("plat.utils.ArrayBufferView");
    b.factory([optInt](rt::Args a) -> rt::Ref<rt::Object> {
         return rt::make<ArrayBufferView>(optInt(rt::arg(a, 0)), rt::arg(a, 1).toInt());
     })
        .field("type", &ArrayBufferView::type)
        // Layout fields, written by name through the field so that a write raises the layout epoch.
        .property("buffer", &M<&ArrayBufferView::buffer>::get, &M<&ArrayBufferView::buffer>::set, rt::listed)
        .property("byteOffset", &M<&ArrayBufferView::byteOffset>::get, &M<&ArrayBufferView::byteOffset>::set, rt::listed)
        .property("byteLength", &M<&ArrayBufferView::byteLength>::get, &M<&ArrayBufferView::byteLength>::set, rt::listed)
        .field("length", &ArrayBufferView::length)
        .field("bytesPerElement", &ArrayBufferView::bytesPerElement);
    b.method("toByteLength", &ArrayBufferView::toByteLength);
    b.method("toString", &ArrayBufferView::toString);
    b.staticMethod("bytesForType", &ArrayBufferView::bytesForType);
    // Adapts a function taking a view to the registry's form. The cast is unchecked and relies on
    // the receiver being a view. The function is captured by value because it is called long after
    // registration, while the builder is needed only here.
    auto method = [&b](std::string_view name, std::function<rt::Dynamic(ArrayBufferView&, rt::Args)> fn) {
        b.method(name, [fn](rt::Object& o, rt::Args a) { return fn(static_cast<ArrayBufferView&>(o), a); });
    };
    method("initBuffer", [optInt](ArrayBufferView& v, rt::Args a) {
        // The init methods return the view they were called on, so calls by name can be chained as
        // in C++.
        return rt::Dynamic(rt::Ref<ArrayBufferView>(&v.initBuffer(rt::arg(a, 0).as<Bytes>(), rt::arg(a, 1).toInt(), optInt(rt::arg(a, 2)))));
    });
    method("initArray", [](ArrayBufferView& v, rt::Args a) {
        rt::Array* array = rt::arg(a, 0).asArray();
        if (!array) rt::throwValue(rt::String("Null Object Reference"));
        return rt::Dynamic(rt::Ref<ArrayBufferView>(&v.initArray(*array)));
    });
    method("initTypedArray", [](ArrayBufferView& v, rt::Args a) {
        auto src = rt::arg(a, 0).as<ArrayBufferView>();
        if (!src) rt::throwValue(rt::String("Null Object Reference"));
        return rt::Dynamic(rt::Ref<ArrayBufferView>(&v.initTypedArray(*src)));
    });
    method("cloneBuffer", [](ArrayBufferView& v, rt::Args a) {
        auto buf = rt::arg(a, 0).as<Bytes>();
        if (!buf) rt::throwValue(rt::String("Null Object Reference"));
        v.cloneBuffer(buf, rt::arg(a, 1).toInt());
        return rt::Dynamic();
    });
    method("copyFromArray", [](ArrayBufferView& v, rt::Args a) {
        rt::Array* array = rt::arg(a, 0).asArray();
        if (!array) rt::throwValue(rt::String("Null Object Reference"));
        v.copyFromArray(*array, rt::arg(a, 1).toInt());
        return rt::Dynamic();
    });
    method("set", [](ArrayBufferView& v, rt::Args a) {
        auto src = rt::arg(a, 0).as<ArrayBufferView>();
        // Missing sources are passed on as null pointers, leaving it to set to insist on exactly
        // one.
        v.set(src.get(), rt::arg(a, 1).asArray(), rt::arg(a, 2).toInt());
        return rt::Dynamic();
    });
    auto sub = [optInt](ArrayBufferView& v, rt::Args a) {
        return rt::Dynamic(v.subarray(rt::arg(a, 0).toInt(), optInt(rt::arg(a, 1))));
    };
    method("subarray", sub);
    // One function answers to "subarray" and to nine typed names such as
    // "subarray_plat_utils_Int8Array". The result takes its type from the receiver, not from the
    // name used.
    for (std::int32_t t = 1; t <= 9; ++t) method(std::string("subarray_plat_utils_") + typeName(t), sub);
}

}  // namespace plat::utils
