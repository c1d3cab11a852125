/*
 * Turns byte buffers, views, files and plain numbers into native addresses carried as doubles,
 * then moves and compares those addresses. The buffer sources meet in addressOf, which makes sure
 * storage exists before taking its address; a missing source gives 0 instead. Moves go through
 * withOffset_, where 0 stays 0, so a null result can pass through arithmetic and still be tested
 * at the end. File buffers are the one shared state: a list behind a mutex keeps them alive until
 * the reset hook set in registerClass empties it.
 */
#include "plat/utils/DataPointer.h"

#include <mutex>
#include <vector>

#include "plat/_internal/backend/native/DataPointer.h"
#include "plat/utils/ArrayBufferView.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"

namespace plat::utils {

namespace native = plat::_internal::backend::native;

namespace {

// Buffers read by fromFile: nothing else holds them, so they live here until the statics reset.
struct FileBuffers {
    std::mutex mutex;
    std::vector<rt::Ref<Bytes>> held;
};
FileBuffers& fileBuffers() {
    static FileBuffers f;
    return f;
}

// The storage address plus offset, computed on the integer; an empty storage gets one byte first.
double addressOf(BytesData& data, std::int64_t offset) {
    // Must come before data() is read: growing can move the storage, and an address taken earlier
    // would then be stale.
    data.ensure(1);
    auto base = reinterpret_cast<std::uintptr_t>(data.data());
    // The offset is added in unsigned arithmetic, so a negative one wraps round to a subtraction:
    // base 4096 with offset -16 gives 4080. A double holds integers exactly up to 2^53, so
    // addresses below that survive the cast unchanged.
    return static_cast<double>(base + static_cast<std::uintptr_t>(offset));
}

// What a native pointer value holds, as the ordering comparisons see it.
double nativeValue(double v) { return native::plat_cffi_get_native_pointer(v); }

}  // namespace

double DataPointer::fromBytesPointer(const BytePointerData* pointer) {
    if (!pointer || !pointer->bytes) return 0;
    return addressOf(*pointer->bytes->b, pointer->offset);
}

double DataPointer::fromArrayBufferView(const ArrayBufferView* view) {
    if (!view || !view->buffer) return 0;
    return addressOf(*view->buffer->b, view->byteOffset);
}

double DataPointer::fromBytes(const Bytes* bytes) {
    if (!bytes) return 0;
    return addressOf(*bytes->b, 0);
}

double DataPointer::fromBytesData(BytesData* data) {
    if (!data) return 0;
    return addressOf(*data, 0);
}

double DataPointer::fromCFFIPointer(const rt::Dynamic& pointer) {
    if (!pointer.isNumber()) return 0;
    return native::plat_cffi_get_native_pointer(pointer.toNumber());
}

double DataPointer::fromFile(const rt::String& path) {
    rt::Ref<Bytes> bytes = Bytes::fromFile(path);
    if (!bytes) return 0;
    double address = fromBytes(bytes.get());
    FileBuffers& f = fileBuffers();
    // Locked only now, so a slow read does not hold up other callers. Moving the reference into
    // the list leaves the Bytes object where it is, so the address worked out above still holds.
    std::lock_guard lock(f.mutex);
    f.held.push_back(std::move(bytes));
    return address;
}

double DataPointer::withOffset_(double pointer, std::int32_t offset) {
    // Null stays null: an offset of 16 on 0 gives 0, not an address of 16 that a later null test
    // would miss.
    if (pointer == 0) return 0;
    return native::plat_data_pointer_offset(pointer, offset);
}

double DataPointer::minus(double a, std::int32_t b) {
    // -INT32_MIN does not fit an int: move on by 2^31 in two steps.
    if (b == INT32_MIN) return withOffset_(withOffset_(a, INT32_MAX), 1);
    return withOffset_(a, -b);
}

// b is cut to a 32-bit distance first, so it acts as an amount to move by. minusPointer narrows
// before anything is negated, which leaves the INT32_MIN case to minus.
double DataPointer::plusPointer(double a, double b) { return withOffset_(a, rt::num::truncToInt32(b)); }
double DataPointer::minusPointer(double a, double b) { return minus(a, rt::num::truncToInt32(b)); }

// Both sides go through nativeValue before they are ordered, while equalsPointer and the integer
// comparisons in the header compare the doubles as they are.
bool DataPointer::greaterThanPointer(double a, double b) { return nativeValue(a) > nativeValue(b); }
bool DataPointer::greaterThanOrEqualPointer(double a, double b) { return nativeValue(a) >= nativeValue(b); }
bool DataPointer::lessThanPointer(double a, double b) { return nativeValue(a) < nativeValue(b); }
bool DataPointer::lessThanOrEqualPointer(double a, double b) { return nativeValue(a) <= nativeValue(b); }

void DataPointer::registerClass() {
    // Once this hook has run, the list no longer keeps the buffers behind addresses from fromFile
    // alive.
    rt::Registry::addResetHook([] {
        FileBuffers& f = fileBuffers();
        std::lock_guard lock(f.mutex);
        f.held.clear();
    });
    rt::ClassBuilder<DataPointer> b("plat.utils._DataPointer.DataPointer_Impl_");
    b.staticMethod("_new", &DataPointer::_new)
        .staticMethod("fromInt", &DataPointer::fromInt)
        .staticMethod("fromBytesPointer", &DataPointer::fromBytesPointer)
        .staticMethod("fromArrayBufferView", &DataPointer::fromArrayBufferView)
        .staticMethod("fromArrayBuffer", &DataPointer::fromArrayBuffer)
        .staticMethod("fromBytes", &DataPointer::fromBytes)
        .staticMethod("fromBytesData", &DataPointer::fromBytesData)
        .staticMethod("fromPlatBytes", &DataPointer::fromPlatBytes)
        .staticMethod("fromCFFIPointer", &DataPointer::fromCFFIPointer)
        .staticMethod("fromFile", &DataPointer::fromFile)
        .staticMethod("__withOffset", &DataPointer::withOffset_)
        .staticMethod("equals", &DataPointer::equals)
        .staticMethod("equalsPointer", &DataPointer::equalsPointer)
        .staticMethod("greaterThan", &DataPointer::greaterThan)
        .staticMethod("greaterThanPointer", &DataPointer::greaterThanPointer)
        .staticMethod("greaterThanOrEqual", &DataPointer::greaterThanOrEqual)
        .staticMethod("greaterThanOrEqualPointer", &DataPointer::greaterThanOrEqualPointer)
        .staticMethod("lessThan", &DataPointer::lessThan)
        .staticMethod("lessThanPointer", &DataPointer::lessThanPointer)
        .staticMethod("lessThanOrEqual", &DataPointer::lessThanOrEqual)
        .staticMethod("lessThanOrEqualPointer", &DataPointer::lessThanOrEqualPointer)
        .staticMethod("notEquals", &DataPointer::notEquals)
        .staticMethod("notEqualsPointer", &DataPointer::notEqualsPointer)
        .staticMethod("plus", &DataPointer::plus)
        .staticMethod("plusPointer", &DataPointer::plusPointer)
        .staticMethod("minus", &DataPointer::minus)
        .staticMethod("minusPointer", &DataPointer::minusPointer);
}

}  // namespace plat::utils
