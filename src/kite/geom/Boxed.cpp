#include "kite/geom/Boxed.h"

#include <string>

#include "runtime/Thrown.h"

namespace kite::geom {

void throwBadArgument_(const rt::Dynamic& value, const char* className) {
    // The framework's TypeError class is not part of this package; its message text is thrown.
    if (value.isNull()) {
        rt::throwValue(rt::String("TypeError: Error #1009: Cannot access a property or method of a null object reference."));
    }
    rt::throwValue(rt::String("TypeError: Error #1034: Type Coercion failed: cannot convert " +
                              value.toString().str() + " to " + className + "."));
}

}  // namespace kite::geom
