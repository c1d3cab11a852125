#pragma once
// Writes a ZIP archive in memory: local file headers in the order the entries are added, a central
// directory and its end record. Each entry is deflated when that makes it smaller, else stored. Every
// entry carries the same fixed time stamp, so the same entries always give the same bytes.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace demo {

class ZipWriter {
public:
    // Throws std::runtime_error for a name or size the format cannot hold.
    void add(const std::string& name, std::span<const std::uint8_t> data);
    void add(const std::string& name, const std::string& text);
    std::vector<std::uint8_t> finish() const;

private:
    struct Entry {
        std::string name;
        std::uint32_t crc = 0;
        std::uint16_t method = 0;  // 0 stored, 8 deflated
        std::uint32_t size = 0;
        std::uint32_t offset = 0;  // of its local header
        std::vector<std::uint8_t> stored;  // the bytes as written
    };
    static void sharedFields(std::vector<std::uint8_t>& out, const Entry& e);

    std::vector<Entry> entries_;
    std::uint64_t offset_ = 0;
};

}  // namespace demo
