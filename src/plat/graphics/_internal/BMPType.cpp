#include "plat/graphics/_internal/BMPType.h"

#include "plat/utils/_internal/EnumThrown.h"
#include "runtime/ClassBuilder.h"

namespace plat::graphics::_internal {

namespace {
constexpr std::string_view kName = "plat._internal.format.BMPType";
std::vector<rt::String> constructors() { return {rt::String("RGB"), rt::String("BITFIELD"), rt::String("ICO")}; }
}  // namespace

rt::String BMPTypes::toString(BMPType t) {
    auto i = static_cast<std::int32_t>(t);
    if (i < 0 || i > 2) return rt::String();
    return rt::String(utils::_internal::qualifiedText("BMPType", constructors()[i].view()));
}

rt::EnumValue BMPTypes::toEnum(BMPType t) {
    return utils::_internal::enumValue(kName, constructors(), static_cast<std::int32_t>(t));
}

void BMPTypes::registerClass() { rt::registerEnum(kName, constructors()); }

}  // namespace plat::graphics::_internal
