/*
 * Turns BMPType codes into text and enumeration values and registers the enumeration, all from one
 * list of names.
 */
#include "plat/graphics/_internal/BMPType.h"

#include "plat/utils/_internal/EnumThrown.h"
#include "runtime/ClassBuilder.h"

namespace plat::graphics::_internal {

namespace {
constexpr std::string_view kBMPTypeName = "plat._internal.format.BMPType";
// The order must follow the codes, since toString indexes this list by code: 1 picks BITFIELD.
std::vector<rt::String> bmpTypeConstructors() { return {rt::String("RGB"), rt::String("BITFIELD"), rt::String("ICO")}; }
}  // namespace

rt::String BMPTypes::toString(BMPType t) {
    auto i = static_cast<std::int32_t>(t);
    // Tested before indexing, as a cast can produce a code past the list's end.
    if (i < 0 || i > 2) return rt::String();
    return rt::String(utils::_internal::qualifiedText("BMPType", bmpTypeConstructors()[i].view()));
}

rt::EnumValue BMPTypes::toEnum(BMPType t) {
    return utils::_internal::enumValue(kBMPTypeName, bmpTypeConstructors(), static_cast<std::int32_t>(t));
}

void BMPTypes::registerClass() { rt::registerEnum(kBMPTypeName, bmpTypeConstructors()); }

}  // namespace plat::graphics::_internal
