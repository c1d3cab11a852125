/*
 * Marks a refused operation, such as a cube texture side above 5.
 */
#pragma once
#include "kite/errors/Error.h"

namespace kite::errors {

class IllegalOperationError : public Error {
public:
    explicit IllegalOperationError(rt::String message = "") : Error(std::move(message)) { name = "IllegalOperationError"; }
};

}  // namespace kite::errors
