/*
 * Turns the buffer's range error into a registered enumeration value and throws it wrapped in
 * EnumThrown.
 */
#include "plat/utils/BytesError.h"

#include "plat/utils/_internal/EnumThrown.h"
#include "runtime/ClassBuilder.h"

namespace plat::utils {

namespace {
constexpr std::string_view kBytesErrorName = "plat.utils.BytesError";
// Names are listed in the order of the Value numbers, so a new error must be added at the same
// position in both.
std::vector<rt::String> bytesErrorConstructors() { return {rt::String("OutsideBounds")}; }
}  // namespace

rt::EnumValue BytesError::value(Value v) { return _internal::enumValue(kBytesErrorName, bytesErrorConstructors(), v); }

void BytesError::throwOutsideBounds() {
    throw _internal::EnumThrown(value(OutsideBounds), "OutsideBounds");
}

void BytesError::registerClass() { rt::registerEnum(kBytesErrorName, bytesErrorConstructors()); }

}  // namespace plat::utils
