/*
 * Holds the non-template half of the conversions: the integer rules that fromDynamic picks
 * between, the error unbox throws, and the enum lookup and function-value helpers the header's
 * templates call.
 */
#include "runtime/Convert.h"

#include <string>

#include "runtime/Number.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"
#include "runtime/Thrown.h"

namespace rt {

int32_t conv::wrapInt32(const Dynamic& d) noexcept { return d.isInt() ? d.asInt() : num::wrapToInt32(d.toNumber()); }

std::optional<int32_t> conv::wholeInt32(const Dynamic& d) noexcept {
    if (d.isInt()) return d.asInt();
    if (!d.isDouble()) return std::nullopt;
    const double v = d.toNumber();
    // The range test comes first because casting an out-of-range double to int32_t is undefined;
    // NaN fails it too. The round trip then rejects fractions: 3.0 gives 3, but 3.5 truncates to 3
    // and differs.
    if (v >= INT32_MIN && v <= INT32_MAX && static_cast<double>(static_cast<int32_t>(v)) == v)
        return static_cast<int32_t>(v);
    return std::nullopt;
}

void throwBadArgument(const Dynamic& value, std::string_view className) {
    std::string text = value.isNull()
                           ? std::string("Error #1009: Cannot access a property or method of a null object reference.")
                           : "Error #1034: Type Coercion failed: cannot convert " + value.toString().str() + " to " +
                                 std::string(className) + ".";
    Dynamic message{String(std::string_view(text))};
    // Without a registered class or factory, control falls through to throw the bare string.
    if (const ClassInfo* error = Registry::argumentErrorClass(); error && error->factory)
        throwValue(Dynamic(error->factory(Args(&message, 1))));
    throwValue(message);
}

const EnumInfo* enumInfo(std::string_view name, std::span<const std::string_view> values) {
    if (const EnumInfo* info = Registry::findEnum(name)) return info;
    // List order matters: enumValue uses the enumerator's number as the index, so enumerator 2
    // needs the third name.
    std::vector<String> constructors(values.begin(), values.end());
    return &Registry::addEnum(name, std::move(constructors));
}

Dynamic callValue(const Dynamic& fn, Args args) { return Reflect::callMethod(fn, args); }

Dynamic functionValue(Function::Body body) { return Dynamic(make<Function>(std::move(body))); }

}  // namespace rt
