#pragma once
// Base64 text (RFC 4648, standard alphabet, "=" padding, no line breaks) to and from bytes.
#include <cstdint>

#include "runtime/String.h"
#include "runtime/Object.h"

namespace plat::utils {
class Bytes;
}

namespace plat::_internal::format {

class Base64 {
public:
    // The 64 characters, entry k for the 6-bit value k.
    static const char DICTIONARY[65];
    // Entry v (0..4095): the two characters of the 12-bit value v.
    static const char (&extendedDictionary())[4096][2];

    // The Base64 text of the buffer's first `length` bytes; the empty text for an empty buffer.
    static rt::String encode(const utils::Bytes& bytes);
    // Every trailing "=" is dropped; count characters give 6 * count / 8 bytes, a last character that
    // no output byte needs is never read. Throws "BaseCode : invalid encoded char" for any character
    // read outside the alphabet (white space, "-", "_", non-ASCII, an inner "=").
    static rt::Ref<utils::Bytes> decode(const rt::String& text);

    static void registerClass();
};

}  // namespace plat::_internal::format
