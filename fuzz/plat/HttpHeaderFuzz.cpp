// A response header line as the URL road reads it: split at ": " into a header only when that gives
// exactly two parts, each trimmed of blanks; then made into the header record the request keeps.
#include <cstdint>
#include <string>
#include <string_view>

#include "plat/_internal/backend/native/Curl.h"
#include "plat/net/HTTPRequestHeader.h"

namespace {

bool blank(char c) { return c == ' ' || (c >= 9 && c <= 13); }

bool trimmed(const std::string& s) { return s.empty() || (!blank(s.front()) && !blank(s.back())); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view line(reinterpret_cast<const char*>(data), size);
    std::string name, value;
    const bool header = plat::_internal::backend::native::plat_curl_parse_header_line(line, name, value);
    const std::size_t at = line.find(": ");
    const bool twoParts = at != std::string_view::npos && line.find(": ", at + 2) == std::string_view::npos;
    if (header != twoParts) __builtin_trap();
    if (!header) return 0;
    if (!trimmed(name) || !trimmed(value) || name.size() + value.size() + 2 > size) __builtin_trap();
    if (line.substr(0, at).find(name) == std::string_view::npos) __builtin_trap();
    if (line.substr(at + 2).find(value) == std::string_view::npos) __builtin_trap();
    auto record = rt::make<plat::net::HTTPRequestHeader>(rt::String(name), rt::String(value));
    if (record->name.isNull() || record->value.isNull()) __builtin_trap();
    return 0;
}
