/*
 * Builds the base error, throws errors with a record of the call stack, and registers the error
 * classes. throwError stores raw return addresses in the single gStack before throwing, and
 * getStackTrace turns them into text only when asked. The record belongs to the last throw, not to
 * an error object, so each new throw replaces it.
 */
#include "kite/errors/Error.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kite/errors/ArgumentError.h"
#include "kite/errors/EOFError.h"
#include "kite/errors/IllegalOperationError.h"
#include "kite/errors/RangeError.h"
#include "kite/errors/TypeError.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Thrown.h"

namespace kite::errors {

const rt::String Error::DEFAULT_TO_STRING("Error");

namespace {

// The stack of the last error thrown through throwError: raw return addresses, described on demand.
struct RecordedStack {
    // Deeper stacks are cut to the 64 innermost frames.
    void* frames[64];
    int count = 0;
};
RecordedStack gStack;

// Gives "function (module+0xoffset)", with "?" for parts that cannot be resolved. The offset
// counts from the module's load address, so it stays the same between runs; an unresolved frame
// shows its absolute address.
std::string describeFrame(void* address) {
    Dl_info info{};
    std::string fn = "?", module = "?";
    uintptr_t offset = reinterpret_cast<uintptr_t>(address);
    if (dladdr(address, &info)) {
        if (info.dli_sname) {
            int status = 0;
            char* d = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
            // Demangling fails for plain C names, which are then shown as they are. The buffer
            // comes from malloc, hence the free.
            fn = d ? d : info.dli_sname;
            std::free(d);
        }
        if (info.dli_fname) {
            std::string_view f = info.dli_fname;
            size_t slash = f.rfind('/');
            module = std::string(slash == std::string_view::npos ? f : f.substr(slash + 1));
        }
        offset -= reinterpret_cast<uintptr_t>(info.dli_fbase);
    }
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%zx", static_cast<size_t>(offset));
    return fn + " (" + module + "+" + hex + ")";
}

}  // namespace

// Derived constructors overwrite the name set here.
Error::Error(rt::String message, int32_t id)
    : message(message.isNull() ? rt::String("") : std::move(message)), errorID(id), name("Error") {}

rt::String Error::getStackTrace() const {
    std::string out;
    for (int i = 0; i < gStack.count; ++i) {
        out += "\nCalled from ";
        out += describeFrame(gStack.frames[i]);
    }
    return rt::String(std::string_view(out));
}

void throwError(const rt::Ref<Error>& error) {
    // Taken before the throw, because unwinding discards these frames.
    gStack.count = backtrace(gStack.frames, 64);
    rt::throwValue(rt::Dynamic(error));
}

namespace {

template <class E, class Base>
void registerError(const char* name) {
    rt::ClassBuilder<E, Base>(name).template constructor<rt::String>(rt::defaults(rt::String("")));
}

}  // namespace

void Error::registerClass() {
    rt::ClassBuilder<Error>("kite.errors.Error")
        .constructor<rt::String, int32_t>(rt::defaults(rt::String(""), 0), rt::wrapInts)
        .field("message", &Error::message)
        .field("errorID", &Error::errorID)
        .field("name", &Error::name)
        .staticConstant("DEFAULT_TO_STRING", DEFAULT_TO_STRING)
        .method("getStackTrace", &Error::getStackTrace)
        .method("toString", &Error::toString);
    registerError<ArgumentError, Error>("kite.errors.ArgumentError");
    registerError<RangeError, Error>("kite.errors.RangeError");
    registerError<TypeError, Error>("kite.errors.TypeError");
    registerError<IllegalOperationError, Error>("kite.errors.IllegalOperationError");
    registerError<IOError, Error>("kite.errors.IOError");
    // Follows IOError, its base. It takes no arguments because its message is fixed.
    rt::ClassBuilder<EOFError, IOError>("kite.errors.EOFError").constructor<>();
    rt::Registry::setArgumentErrorClass("kite.errors.TypeError");
    // With a count of 0 getStackTrace returns an empty string.
    rt::Registry::addResetHook([] { gStack.count = 0; });
}

}  // namespace kite::errors
