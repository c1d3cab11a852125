// Any bytes: the JSON reader either throws a Thrown or returns a value that writes back to text that
// reads again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/Json.h"
#include "runtime/Thrown.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    rt::Dynamic v;
    try {
        v = rt::Json::parse(text);
    } catch (const rt::Thrown&) {
        return 0;
    }
    // What was read must write back to text that reads again; an escape here is a crash.
    rt::Json::parse(rt::Json::stringify(v).view());
    return 0;
}
