/*
 * Turns an unusable geometry argument into a TypeError: null gives error 1009, any other value
 * error 1034, naming the value's text and the wanted class. Neither path returns.
 */
#include "kite/geom/Boxed.h"

#include <string>

#include "kite/errors/TypeError.h"

namespace kite::geom {

void throwBadArgument_(const rt::Dynamic& value, const char* className) {
    if (value.isNull()) {
        errors::throwNew<errors::TypeError>(
            rt::String("Error #1009: Cannot access a property or method of a null object reference."));
    }
    errors::throwNew<errors::TypeError>(rt::String("Error #1034: Type Coercion failed: cannot convert " +
                                                   value.toString().str() + " to " + className + "."));
}

}  // namespace kite::geom
