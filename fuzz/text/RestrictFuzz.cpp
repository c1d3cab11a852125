// Restrict strings come from content and text from the user: whatever the string, the filtered text is
// a subsequence of the input, and a string that does not compile lets nothing through.
#include <cstdlib>

#include "FuzzText.h"
#include "kite/text/_internal/Restrict.h"
#include "plat/utils/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::utils::Log::level = plat::utils::LogLevel::NONE;  // broken strings warn once each
    if (size < 2) return 0;
    size_t n = std::min<size_t>(data[0] % 24, size - 1);
    std::u16string restrict16 = fuzz::units(data + 1, n, false);
    std::u16string input = fuzz::units(data + 1 + n, size - 1 - n, data[0] & 0x80);
    rt::String restrict = rt::String::fromUtf16(restrict16);
    rt::String stored;
    rt::Ref<rt::Regex> compiled;
    kite::text::_internal::setRestrict(stored, compiled, restrict);
    if (restrict.empty() != !compiled) std::abort();
    std::u16string kept = kite::text::_internal::restrictText(compiled.get(), input);
    size_t at = 0;
    for (char16_t c : kept) {
        while (at < input.size() && input[at] != c) ++at;
        if (at == input.size()) std::abort();
        ++at;
    }
    // The expression of a string that does not compile matches every unit.
    if (compiled && compiled->pattern() == u"[\\s\\S]" && !kept.empty()) std::abort();
    return 0;
}
