#pragma once
// Reads a ZIP archive's local file headers one after another from the start of a buffer (never the
// central directory) and returns its entries in archive order, every deflated entry inflated.
// Sizes are checked against the bytes left; inflated output in all is bounded by the shared
// decompression limit, and an entry whose stated size passes what is left of it is refused before it
// is inflated. CRCs are not checked.
#include <cstdint>
#include <span>
#include <vector>

#include "runtime/Object.h"
#include "runtime/String.h"

namespace plat::utils {
class Bytes;
}

namespace plat::_internal::format {

struct ZipEntry {
    rt::String fileName;
    rt::Ref<utils::Bytes> data;
};

class ZipReader {
public:
    // Throws a string: "Invalid Zip Data", "Unsupported flags <n>", "Unsupported compression <n>",
    // "Invalid extra fields data", "Eof" for data that end inside a header or an entry,
    // "Invalid deflated data: <name>" and "Zip data over size limit". Archives the bundles never need
    // are refused by name: "Unsupported zip64 archive" (sizes in the zip64 field), "Unsupported stored
    // entry with a data descriptor: <name>" (a stored size given only after the data) and "Unsupported
    // zip archive with a prefix (self-extracting)".
    static std::vector<ZipEntry> read(std::span<const std::uint8_t> data);
};

}  // namespace plat::_internal::format
