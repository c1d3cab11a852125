// Any bytes: the JSON reader either throws a Thrown (with or without a source, naming it and a line) or
// returns a value that writes back to text that reads again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "runtime/Json.h"
#include "runtime/Thrown.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    rt::Dynamic v;
    try {
        v = rt::Json::parse(text);
    } catch (const rt::Thrown&) {
        // The same refusal, named for a source whose lines start far on: it names the source and a line.
        try {
            rt::Json::parse(text, {"f.json", 2147483647});
        } catch (const rt::Thrown& t) {
            if (std::string_view(t.what()).rfind("Invalid JSON in f.json at line ", 0) != 0) std::abort();
            return 0;
        }
        std::abort();
    }
    // What was read must write back to text that reads again; an escape here is a crash.
    rt::Json::parse(rt::Json::stringify(v).view());
    return 0;
}
