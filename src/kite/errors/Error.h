#pragma once
// The base of the framework's errors: a message, a numeric id and the class's own name. Errors are
// thrown as rt::Thrown holding the error object; throwError records the call stack on the way.
#include "runtime/Dynamic.h"

namespace kite::errors {

class Error : public rt::Object {
public:
    static const rt::String DEFAULT_TO_STRING;  // "Error"

    explicit Error(rt::String message = "", int32_t id = 0);

    rt::String message;  // never null after construction
    int32_t errorID;
    rt::String name;

    // The call stack recorded for the error thrown last through throwError, one line per frame, each
    // a line break, "Called from " and the frame: not necessarily where this error was made.
    rt::String getStackTrace() const;
    rt::String toString() const override { return message.isNull() ? DEFAULT_TO_STRING : message; }

    // Registers the seven error classes.
    static void registerClass();
};

// Records the current call stack for getStackTrace, then throws the error.
[[noreturn]] void throwError(const rt::Ref<Error>& error);

template <class E, class... A>
[[noreturn]] void throwNew(A&&... args) {
    throwError(rt::make<E>(std::forward<A>(args)...));
}

}  // namespace kite::errors
