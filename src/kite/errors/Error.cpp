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
#include "kite/events/_internal/Args.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Thrown.h"

namespace kite::errors {

const rt::String Error::DEFAULT_TO_STRING("Error");

namespace {

// The stack of the last error thrown through throwError: raw return addresses, described on demand.
struct RecordedStack {
    void* frames[64];
    int count = 0;
};
RecordedStack gStack;

std::string describeFrame(void* address) {
    Dl_info info{};
    std::string fn = "?", module = "?";
    uintptr_t offset = reinterpret_cast<uintptr_t>(address);
    if (dladdr(address, &info)) {
        if (info.dli_sname) {
            int status = 0;
            char* d = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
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
    gStack.count = backtrace(gStack.frames, 64);
    rt::throwValue(rt::Dynamic(error));
}

namespace {

template <class E>
void registerError(const char* name, const rt::ClassInfo* base) {
    rt::ClassBuilder<E>(name, base).factory([](rt::Args a) -> rt::Ref<rt::Object> {
        return rt::make<E>(events::_internal::strArg(a, 0, ""));
    });
}

}  // namespace

void Error::registerClass() {
    using namespace events::_internal;
    rt::ClassBuilder<Error> b("kite.errors.Error");
    b.factory([](rt::Args a) -> rt::Ref<rt::Object> { return rt::make<Error>(strArg(a, 0, ""), intArg(a, 1)); })
        .field("message", &Error::message)
        .field("errorID", &Error::errorID)
        .field("name", &Error::name)
        .staticConstant("DEFAULT_TO_STRING", rt::Dynamic(DEFAULT_TO_STRING));
    b.method("getStackTrace", &Error::getStackTrace);
    b.method("toString", &Error::toString);
    const rt::ClassInfo* error = &b.info();
    registerError<ArgumentError>("kite.errors.ArgumentError", error);
    registerError<RangeError>("kite.errors.RangeError", error);
    registerError<TypeError>("kite.errors.TypeError", error);
    registerError<IllegalOperationError>("kite.errors.IllegalOperationError", error);
    registerError<IOError>("kite.errors.IOError", error);
    rt::ClassBuilder<EOFError>("kite.errors.EOFError", rt::Registry::classOf<IOError>())
        .factory([](rt::Args) -> rt::Ref<rt::Object> { return rt::make<EOFError>(); });
    rt::Registry::setArgumentErrorClass("kite.errors.TypeError");
    rt::Registry::addResetHook([] { gStack.count = 0; });
}

}  // namespace kite::errors
