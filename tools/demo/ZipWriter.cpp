/*
 * Collects entries in memory and lays them out as a ZIP archive. Each add checks, compresses and
 * stores one entry and uses offset_ to work out where its local header will stand. finish then
 * walks the entries twice, first for headers and data, then for the directory that points back to
 * them. The offsets hold only while add and finish agree on the size of a local header.
 */
#include "demo/ZipWriter.h"

#include <zlib.h>

#include <limits>
#include <stdexcept>

namespace demo {

namespace {

// 1980-01-01 00:00, the earliest time the format can hold.
constexpr std::uint16_t kDosTime = 0;
// Month 1 sits above bit 5 and day 1 in the low bits; the year field counts from 1980 and is 0.
constexpr std::uint16_t kDosDate = (1 << 5) | 1;

// Low byte first, as ZIP requires; bits above the sixteenth are dropped.
void u16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    u16(out, v & 0xFFFF);
    u16(out, v >> 16);
}

// Raw DEFLATE (no zlib header), as ZIP entries hold it.
std::vector<std::uint8_t> deflateRaw(std::span<const std::uint8_t> data) {
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // deflateBound gives the largest possible result, so a single call with Z_FINISH has enough
    // room.
    std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(data.size())));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    int status = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    // Comes before the status check so that zlib's state is released on failure too.
    deflateEnd(&z);
    if (status != Z_STREAM_END) throw std::runtime_error("deflate failed");
    return out;
}

}  // namespace

void ZipWriter::add(const std::string& name, std::span<const std::uint8_t> data) {
    constexpr std::uint64_t limit = std::numeric_limits<std::uint32_t>::max();
    if (name.empty() || name.size() > 0xFFFF) throw std::runtime_error("zip entry name of unusable length");
    if (data.size() >= limit) throw std::runtime_error("zip entry too large: " + name);
    Entry e;
    e.name = name;
    e.size = static_cast<std::uint32_t>(data.size());
    e.crc = static_cast<std::uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
    std::vector<std::uint8_t> packed = deflateRaw(data);
    // A tie is stored plain. Empty data also ends up here as method 0, since even an empty DEFLATE
    // stream takes some bytes.
    if (packed.size() < data.size()) {
        e.method = 8;
        e.stored = std::move(packed);
    } else {
        e.stored.assign(data.begin(), data.end());
    }
    if (offset_ >= limit) throw std::runtime_error("zip archive too large");
    e.offset = static_cast<std::uint32_t>(offset_);
    // 30 is the fixed part of a local header: 4 bytes of signature and the 26 that sharedFields
    // writes.
    offset_ += 30 + e.name.size() + e.stored.size();
    entries_.push_back(std::move(e));
}

void ZipWriter::add(const std::string& name, const std::string& text) {
    add(name, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// The fields a local header and its directory record share: version needed (2.0), no flags, method,
// time, date, CRC, sizes, name length and no extra field.
void ZipWriter::sharedFields(std::vector<std::uint8_t>& out, const Entry& e) {
    u16(out, 20);
    u16(out, 0);
    u16(out, e.method);
    u16(out, kDosTime);
    u16(out, kDosDate);
    u32(out, e.crc);
    u32(out, static_cast<std::uint32_t>(e.stored.size()));
    u32(out, e.size);
    u16(out, static_cast<std::uint32_t>(e.name.size()));
    u16(out, 0);
}

// Changes nothing in the writer, so it can be called again, also after further entries are added.
std::vector<std::uint8_t> ZipWriter::finish() const {
    std::vector<std::uint8_t> out;
    for (const Entry& e : entries_) {
        u32(out, 0x04034b50);
        sharedFields(out, e);
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), e.stored.begin(), e.stored.end());
    }
    // The directory starts where the last entry's data ends.
    std::size_t directory = out.size();
    for (const Entry& e : entries_) {
        u32(out, 0x02014b50);
        u16(out, (3 << 8) | 20);  // made by: Unix, 2.0
        sharedFields(out, e);
        u16(out, 0);  // comment
        u16(out, 0);  // disk
        u16(out, 0);  // internal attributes
        u32(out, 0100644u << 16);  // external attributes: a regular file, rw-r--r--
        u32(out, e.offset);
        out.insert(out.end(), e.name.begin(), e.name.end());
    }
    // The end record holds the count in 16 bits and the directory's size and offset in 32, hence
    // these limits.
    if (entries_.size() > 0xFFFF) throw std::runtime_error("too many zip entries");
    std::size_t directorySize = out.size() - directory;
    if (directory > 0xFFFFFFFFu || directorySize > 0xFFFFFFFFu) throw std::runtime_error("zip archive too large");
    u32(out, 0x06054b50);
    u16(out, 0);
    u16(out, 0);
    // The count appears twice, for this disk and for the whole archive, which are the same here.
    u16(out, static_cast<std::uint32_t>(entries_.size()));
    u16(out, static_cast<std::uint32_t>(entries_.size()));
    u32(out, static_cast<std::uint32_t>(directorySize));
    u32(out, static_cast<std::uint32_t>(directory));
    u16(out, 0);  // comment length
    return out;
}

}  // namespace demo
