// Any text as a manifest (JSON, its asset list as value text), made into a library: the manifest either
// reads, writes back to text that reads to the same text, and gives a library, or a step refuses it with
// a thrown message.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "AssetFuzz.h"
#include "plat/utils/AssetManifest.h"
#include "runtime/Thrown.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpAssets();
    rt::String text(std::string_view(reinterpret_cast<const char*>(data), size));
    rt::Ref<plat::utils::AssetManifest> manifest;
    try {
        manifest = plat::utils::AssetManifest::parse(text, rt::String("root"));
    } catch (const rt::Thrown&) {
        return 0;
    }
    if (!manifest) return 0;
    rt::String once = manifest->serialize();
    if (plat::utils::AssetManifest::parse(once)->serialize() != once) __builtin_trap();
    try {
        if (auto library = plat::utils::AssetLibrary::fromManifest(manifest))
            fuzz::checkPathsInside(*library, "");
    } catch (const rt::Thrown&) {
    }
    return 0;
}
