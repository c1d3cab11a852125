// Any bytes as manifest/default.json on disk, read as the player reads it: the path and root resolve
// against the file's folder, and the library's asset paths stay under that root, or a step refuses it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "AssetFuzz.h"
#include "plat/utils/AssetManifest.h"
#include "runtime/Thrown.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpAssets();
    static const std::filesystem::path dir = [] {
        std::string t = (std::filesystem::temp_directory_path() / "manifest-fuzz-XXXXXX").string();
        if (!mkdtemp(t.data())) std::abort();
        std::filesystem::create_directories(std::filesystem::path(t) / "assets" / "manifest");
        return std::filesystem::path(t);
    }();
    const std::string root = (dir / "assets").string();
    const std::string file = root + "/manifest/default.json";
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
    try {
        auto manifest = plat::utils::AssetManifest::fromFile(rt::String(file), rt::String(root));
        if (!manifest) return 0;
        // A manifest naming no root of its own keeps its assets under the folder it was read with.
        const bool ownRoot = manifest->rootPath.view() != root;
        if (auto library = plat::utils::AssetLibrary::fromManifest(manifest))
            fuzz::checkPathsInside(*library, ownRoot ? "" : root);
    } catch (const rt::Thrown&) {
    }
    return 0;
}
