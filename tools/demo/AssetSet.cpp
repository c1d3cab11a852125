/*
 * Collects assets in memory and turns them into JSON and zip bytes, or writes bytes to disk.
 * manifest() and bundle() read the list as it stands, so they belong after the last add().
 * bundle() embeds the manifest, while a caller wanting loose files writes them and the manifest
 * through writeFile().
 */
#include "demo/AssetSet.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "demo/ZipWriter.h"

namespace demo {

Library& Library::add(std::string path, std::string type, std::vector<std::uint8_t> bytes, bool preload) {
    // Order is kept and paths are not compared, so adding one path twice lists it twice.
    assets.push_back(Asset{std::move(path), std::move(type), std::move(bytes), preload});
    return *this;
}

Library& Library::add(std::string path, std::string type, const std::string& text, bool preload) {
    return add(std::move(path), std::move(type), std::vector<std::uint8_t>(text.begin(), text.end()), preload);
}

std::string Library::manifest(const std::string& rootPath) const {
    std::string out = "{\"name\":" + jsonString(name);
    // Arguments are written only along with a type; without one they are dropped.
    if (!libraryType.empty()) {
        out += ",\"libraryType\":" + jsonString(libraryType) + ",\"libraryArgs\":[";
        for (std::size_t i = 0; i < libraryArgs.size(); ++i) {
            if (i) out += ",";
            out += jsonString(libraryArgs[i]);
        }
        out += "]";
    }
    if (!rootPath.empty()) out += ",\"rootPath\":" + jsonString(rootPath);
    out += ",\"assets\":[";
    for (std::size_t i = 0; i < assets.size(); ++i) {
        const Asset& a = assets[i];
        // The comma goes before each entry but the first, so none trails the last.
        out += i ? ",\n" : "\n";
        out += "{\"id\":" + jsonString(a.path) + ",\"path\":" + jsonString(a.path) + ",\"type\":" + jsonString(a.type) +
               ",\"size\":" + std::to_string(a.bytes.size());
        if (a.preload) out += ",\"preload\":true";
        out += "}";
    }
    return out + "\n]}\n";
}

std::vector<std::uint8_t> Library::bundle() const {
    ZipWriter zip;
    zip.add("library.json", manifest());
    for (const Asset& a : assets) zip.add(a.path, a.bytes);
    return zip.finish();
}

void writeFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing before the test flushes the buffer, so a failure that shows up only then is reported
    // too.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

void writeFile(const std::filesystem::path& file, const std::string& text) {
    writeFile(file, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    // Bytes from 0x80 up are copied as they are, so UTF-8 text survives; the unsigned cast keeps
    // them from passing as control characters where char is signed.
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
            out += buf;
        } else out += c;
    }
    return out + "\"";
}

}  // namespace demo
