/*
 * An error told apart by its type and name; errorID stays 0.
 */
#pragma once
#include "kite/errors/Error.h"

namespace kite::errors {

class RangeError : public Error {
public:
    explicit RangeError(rt::String message = "") : Error(std::move(message)) { name = "RangeError"; }
};

}  // namespace kite::errors
