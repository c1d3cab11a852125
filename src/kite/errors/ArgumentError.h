/*
 * Gives the base error the name "ArgumentError" and leaves errorID at 0.
 */
#pragma once
#include "kite/errors/Error.h"

namespace kite::errors {

class ArgumentError : public Error {
public:
    explicit ArgumentError(rt::String message = "") : Error(std::move(message)) { name = "ArgumentError"; }
};

}  // namespace kite::errors
