#pragma once
#include "kite/errors/IOError.h"

namespace kite::errors {

// What every byte-array reader throws when too few bytes remain; its message and id are its own.
class EOFError : public IOError {
public:
    explicit EOFError(const rt::String& = {}, int32_t = 0) : IOError("End of file was encountered") {
        name = "EOFError";
        errorID = 2030;
    }
};

}  // namespace kite::errors
