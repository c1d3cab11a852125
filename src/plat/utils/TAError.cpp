/*
 * Builds the value, the text and the thrown form of the typed arrays' range error from one
 * constructor list, which registration uses too.
 */
#include "plat/utils/TAError.h"

#include "plat/utils/_internal/EnumThrown.h"
#include "runtime/ClassBuilder.h"

namespace plat::utils {

namespace {
constexpr std::string_view kTAErrorName = "plat.utils.TAError";
// Indexed by the enum's number in toString, so the order must match Value: RangeError = 0 comes
// first.
std::vector<rt::String> taErrorConstructors() { return {rt::String("RangeError")}; }
}  // namespace

rt::EnumValue TAError::value(Value v) { return _internal::enumValue(kTAErrorName, taErrorConstructors(), v); }

rt::String TAError::toString(Value v) {
    return rt::String(_internal::qualifiedText("TAError", taErrorConstructors()[v].view()));
}

void TAError::throwRangeError() {
    throw _internal::EnumThrown(value(RangeError), _internal::qualifiedText("TAError", "RangeError"));
}

void TAError::registerClass() { rt::registerEnum(kTAErrorName, taErrorConstructors()); }

}  // namespace plat::utils
