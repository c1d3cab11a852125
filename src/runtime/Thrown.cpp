/*
 * Wraps any dynamic value as an exception and describes the one being handled by rethrowing it.
 */
#include "runtime/Thrown.h"

#include "runtime/Callback.h"

namespace rt {

// text_ is initialised after value_, so it reads the value already moved in.
Thrown::Thrown(Dynamic value) : value_(std::move(value)), text_(value_.toString().str()) {}

void throwValue(Dynamic value) { throw Thrown(std::move(value)); }

void throwNullFunction() { throw Thrown(String("Null Function Pointer")); }

// Call only inside a handler: with no current exception, the rethrow terminates.
std::string describeCurrentException() {
    try {
        throw;
    } catch (const Thrown& t) {
        return t.what();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace rt
