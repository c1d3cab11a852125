/*
 * Also the class that Error::registerClass names for the registry's argument errors.
 */
#pragma once
#include "kite/errors/Error.h"

namespace kite::errors {

class TypeError : public Error {
public:
    explicit TypeError(rt::String message = "") : Error(std::move(message)) { name = "TypeError"; }
};

}  // namespace kite::errors
