#pragma once
// The form in which a URL loader delivers what it received: bytes, text, or the text unparsed.
#include <cstdint>
#include <optional>

#include "runtime/String.h"

namespace kite::net {

enum class URLLoaderDataFormat : int32_t { BINARY = 0, TEXT = 1, VARIABLES = 2 };

struct URLLoaderDataFormat_Impl_ {
    // Exact matches of "binary", "text" and "variables"; none for anything else.
    static std::optional<URLLoaderDataFormat> fromString(const rt::String& text);
    // Null for none or a value that is no code.
    static rt::String toString(std::optional<URLLoaderDataFormat> value);
    static void registerClass();
};

}  // namespace kite::net
