// Any text through the dynamic object's conversions and operators: they never throw, the integer
// conversion agrees with its own saturation rule, and a number read from text equals the same text
// read again through the runtime's reader.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kite/utils/_Object/Object_Impl_.h"
#include "runtime/Number.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using O = kite::utils::_Object::Object_Impl_;
    std::string text(reinterpret_cast<const char*>(data), size);
    rt::Dynamic s{rt::String(std::string_view(text))};
    rt::Dynamic other{rt::String(std::string_view(text).substr(size / 2))};

    int32_t i = O::toInt(s);
    int64_t wide = 0;
    if (rt::num::parseInt(text, wide)) {
        int64_t clamped = wide < INT32_MIN ? INT32_MIN : wide > INT32_MAX ? INT32_MAX : wide;
        if (i != clamped) std::abort();
    } else if (i != 0) {
        std::abort();
    }
    double d = O::sub_(s, rt::Dynamic(0));
    if (!std::isnan(d) && d != rt::num::textToNumber(text)) std::abort();

    (void)O::add_(s, other);
    (void)O::mul_(s, other);
    (void)O::mod_(s, other);
    (void)O::ushr_(s, other);
    (void)O::shl_(other, s);
    (void)O::lt_(s, other);
    (void)O::eq_(s, other);
    (void)O::toBool(s);
    (void)O::get_(s, rt::String(std::string_view(text)));
    (void)O::iterator(s);
    return 0;
}
