#pragma once
// An asset library as the generator describes it: a name, optionally the library class to make, and
// its assets. It becomes either a zip bundle (its manifest as "library.json", each asset under its
// path) or a manifest file beside a tree of asset files.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace demo {

struct Asset {
    std::string path;  // also its id
    std::string type;  // "IMAGE", "TEXT", "SOUND", "BINARY", ...
    std::vector<std::uint8_t> bytes;
    bool preload = false;
};

struct Library {
    explicit Library(std::string libraryName) : name(std::move(libraryName)) {}

    std::string name;
    std::string libraryType;  // empty: a plain asset library
    std::vector<std::string> libraryArgs;  // the library class's constructor arguments
    std::vector<Asset> assets;

    Library& add(std::string path, std::string type, std::vector<std::uint8_t> bytes, bool preload = false);
    Library& add(std::string path, std::string type, const std::string& text, bool preload = false);

    // The manifest JSON; `rootPath` is written only when not empty.
    std::string manifest(const std::string& rootPath = "") const;
    // The zip bundle: "library.json" first, then every asset in order.
    std::vector<std::uint8_t> bundle() const;
};

// Writes `bytes` to `file`, creating its folders; throws std::runtime_error when it cannot.
void writeFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);
void writeFile(const std::filesystem::path& file, const std::string& text);

// JSON string literal of a text (quotes, backslashes and control characters escaped).
std::string jsonString(const std::string& text);

}  // namespace demo
