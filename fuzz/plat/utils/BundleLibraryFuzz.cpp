// Any text as the library.json of a bundle that also holds a few small files: the library is made from
// the bundle (every listed asset decoded from the bundle's bytes) or refused with a thrown message.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "AssetFuzz.h"
#include "plat/utils/AssetBundle.h"
#include "plat/utils/Bytes.h"
#include "runtime/Anon.h"
#include "runtime/Thrown.h"

namespace {

rt::Ref<plat::utils::Bytes> bytesOf(std::string_view s) {
    auto b = plat::utils::Bytes::alloc(static_cast<int32_t>(s.size()));
    for (size_t i = 0; i < s.size(); ++i) b->getData()[i] = static_cast<uint8_t>(s[i]);
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpAssets();
    auto bundle = rt::make<plat::utils::AssetBundle>();
    auto add = [&](std::string_view name, std::string_view content) {
        bundle->data->set(rt::String(name), rt::Dynamic(bytesOf(content)));
        bundle->paths->push(rt::String(name));
    };
    add("library.json", std::string_view(reinterpret_cast<const char*>(data), size));
    add("a.txt", "text");
    add("b.bin", std::string_view("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    add("c.wav", "RIFF\x04\0\0\0WAVE");
    try {
        if (auto library = plat::utils::AssetLibrary::fromBundle(bundle)) fuzz::checkPathsInside(*library, "");
    } catch (const rt::Thrown&) {
    }
    return 0;
}
