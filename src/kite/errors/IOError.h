/*
 * The base of EOFError, which replaces the name set in this constructor.
 */
#pragma once
#include "kite/errors/Error.h"

namespace kite::errors {

class IOError : public Error {
public:
    explicit IOError(rt::String message = "") : Error(std::move(message)) { name = "IOError"; }
};

}  // namespace kite::errors
