// Link URLs and their data come from asset text: the query encoder and the XML-name test take any
// bytes. The encoded text holds only the unreserved characters and well-formed escapes, and decodes
// back to the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kite/Lib.h"
#include "runtime/Anon.h"

namespace {

int hexValue(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }
bool isUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string encoded = kite::Lib::encode_(text);
    std::string decoded;
    for (size_t i = 0; i < encoded.size(); ++i) {
        char c = encoded[i];
        if (c == '%') {
            if (i + 2 >= encoded.size() || !isUpperHex(encoded[i + 1]) || !isUpperHex(encoded[i + 2])) std::abort();
            decoded += static_cast<char>(hexValue(encoded[i + 1]) * 16 + hexValue(encoded[i + 2]));
            i += 2;
        } else {
            if (c == '&' || c == '=' || c == '?' || c == ' ' || static_cast<unsigned char>(c) >= 0x80) std::abort();
            decoded += c;
        }
    }
    if (decoded != text) std::abort();

    // A query from a field named by the input, whatever the URL already holds.
    size_t half = size / 2;
    auto fields = rt::make<rt::Anon>();
    fields->set(rt::String(text.substr(0, half)), rt::String(text.substr(half)));
    rt::String url = kite::Lib::urlWithQuery_(rt::String(text.substr(half)), rt::Dynamic(fields));
    if (url.view().size() < size - half) std::abort();

    bool xml = kite::Lib::isXMLName(text);
    if (xml && (text.empty() || text.find(' ') != std::string_view::npos)) std::abort();
    return 0;
}
