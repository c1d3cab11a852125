// Argument lists built from fuzz bytes (split at zero bytes) applied to a window attributes record:
// quotes, "=", signs, hexadecimal and decimal overflow must give values of the documented kinds, at
// most one warning an argument, and never crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "plat/system/System.h"
#include "runtime/Anon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<rt::String> args;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\0') {
            args.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    plat::system::System::setArguments_(std::move(args));
    auto attributes = rt::make<rt::Anon>();
    plat::system::System::parseArguments_(rt::Dynamic(attributes));
    // At most one warning an argument, each naming something.
    std::vector<rt::String> warnings = plat::system::System::argumentWarnings_();
    if (warnings.size() > plat::system::System::arguments_().size()) std::abort();
    for (const rt::String& w : warnings)
        if (w.empty()) std::abort();
    // Integer attributes are ints or null; boolean ones booleans.
    for (const char* key : {"width", "height", "x", "y"}) {
        rt::Dynamic v = attributes->get(key);
        if (!v.isNull() && !v.isInt()) std::abort();
    }
    for (const char* key : {"fullscreen", "hidden", "borderless"}) {
        rt::Dynamic v = attributes->get(key);
        if (!v.isNull() && !v.isBool()) std::abort();
    }
    return 0;
}
