#include "plat/utils/TAError.h"

#include "plat/utils/_internal/EnumThrown.h"
#include "runtime/ClassBuilder.h"

namespace plat::utils {

namespace {
constexpr std::string_view kName = "plat.utils.TAError";
std::vector<rt::String> constructors() { return {rt::String("RangeError")}; }
}  // namespace

rt::EnumValue TAError::value(Value v) { return _internal::enumValue(kName, constructors(), v); }

rt::String TAError::toString(Value v) {
    return rt::String(_internal::qualifiedText("TAError", constructors()[v].view()));
}

void TAError::throwRangeError() {
    throw _internal::EnumThrown(value(RangeError), _internal::qualifiedText("TAError", "RangeError"));
}

void TAError::registerClass() { rt::registerEnum(kName, constructors()); }

}  // namespace plat::utils
