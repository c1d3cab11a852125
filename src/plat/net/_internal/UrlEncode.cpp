/*
 * Percent-encodes text in one pass over its bytes, so a multi-byte UTF-8 character becomes several
 * escapes: the bytes C3 A9 give %C3%A9.
 */
#include "plat/net/_internal/UrlEncode.h"

namespace plat::net::_internal {

std::string urlEncode(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // The byte is unsigned because a negative char would make c >> 4 a negative index into hex.
    for (unsigned char c : text) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    std::string_view("!'()*-._").find(static_cast<char>(c)) != std::string_view::npos;
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace plat::net::_internal
