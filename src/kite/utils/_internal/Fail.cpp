/*
 * Raises framework errors from plain messages: each helper wraps its text in a runtime string and
 * hands it to errors::throwNew with the error class to throw.
 */
#include "kite/utils/_internal/Fail.h"

#include "kite/errors/Error.h"
#include "kite/errors/RangeError.h"
#include "kite/errors/TypeError.h"

namespace kite::utils::_internal {

void throwRangeError(std::string_view message) { errors::throwNew<errors::RangeError>(rt::String(message)); }
void throwTypeError(std::string_view message) { errors::throwNew<errors::TypeError>(rt::String(message)); }
void throwOutOfMemory() { errors::throwNew<errors::Error>(rt::String("Error #1000: The system is out of memory.")); }

}  // namespace kite::utils::_internal
