#include "plat/utils/BytesError.h"

#include "plat/utils/_internal/EnumThrown.h"
#include "runtime/ClassBuilder.h"

namespace plat::utils {

namespace {
constexpr std::string_view kName = "plat.utils.BytesError";
std::vector<rt::String> constructors() { return {rt::String("OutsideBounds")}; }
}  // namespace

rt::EnumValue BytesError::value(Value v) { return _internal::enumValue(kName, constructors(), v); }

void BytesError::throwOutsideBounds() {
    throw _internal::EnumThrown(value(OutsideBounds), "OutsideBounds");
}

void BytesError::registerClass() { rt::registerEnum(kName, constructors()); }

}  // namespace plat::utils
