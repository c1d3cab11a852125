#include "plat/_internal/format/ZipReader.h"

#include <string>

#include "plat/_internal/backend/native/Compression.h"
#include "plat/utils/Bytes.h"
#include "runtime/Thrown.h"

namespace plat::_internal::format {

namespace native = plat::_internal::backend::native;

namespace {

[[noreturn]] void fail(const std::string& message) { rt::throwValue(rt::String(message)); }

class Input {
public:
    explicit Input(std::span<const std::uint8_t> d) : d_(d) {}
    std::size_t left() const { return d_.size() - pos_; }
    std::size_t pos() const { return pos_; }
    std::span<const std::uint8_t> rest() const { return d_.subspan(pos_); }
    std::span<const std::uint8_t> take(std::size_t n) {
        if (n > left()) fail("Eof");
        auto s = d_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    void skip(std::size_t n) { take(n); }
    std::uint32_t u16() {
        auto s = take(2);
        return s[0] | (s[1] << 8);
    }
    std::uint32_t u32() {
        auto s = take(4);
        return s[0] | (s[1] << 8) | (s[2] << 16) | (static_cast<std::uint32_t>(s[3]) << 24);
    }

private:
    std::span<const std::uint8_t> d_;
    std::size_t pos_ = 0;
};

// Checks that the extra fields tile their block exactly; true when one of them is the zip64 field
// (whose presence widens the entry's data descriptor).
bool checkExtra(std::span<const std::uint8_t> extra) {
    std::size_t left = extra.size();
    std::size_t at = 0;
    bool zip64 = false;
    while (left > 0) {
        if (left < 4) fail("Invalid extra fields data");
        std::size_t id = extra[at] | (extra[at + 1] << 8);
        std::size_t len = extra[at + 2] | (extra[at + 3] << 8);
        if (len > left - 4) fail("Invalid extra fields data");
        zip64 |= id == 0x0001;
        at += 4 + len;
        left -= 4 + len;
    }
    return zip64;
}

std::uint32_t u32At(std::span<const std::uint8_t> d, std::size_t at) {
    return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<std::uint32_t>(d[at + 3]) << 24);
}

// Data that do not begin with a local header: an archive behind a prefix (a self-extracting stub) still
// ends with its end-of-central-directory record, within the last 64 KiB + 22 bytes.
bool hasEndRecord(std::span<const std::uint8_t> data) {
    if (data.size() < 22) return false;
    std::size_t lowest = data.size() > 65557 ? data.size() - 65557 : 0;
    for (std::size_t at = data.size() - 22 + 1; at-- > lowest;)
        if (u32At(data, at) == 0x06054B50) return true;
    return false;
}

// The data descriptor after a streamed entry: an optional signature, the CRC-32, then both sizes, in
// 64 bits when the entry's header carries the zip64 field and in 32 bits otherwise. They must match
// what the entry's data really held, so a descriptor is never misread. False, reading nothing, when
// they do not.
bool readDescriptor(Input& in, bool wide, std::size_t compressed, std::size_t uncompressed) {
    std::span<const std::uint8_t> d = in.rest();
    auto matches = [&](std::size_t at) {
        if (wide) {
            auto u64 = [&](std::size_t o) { return u32At(d, o) | (std::uint64_t{u32At(d, o + 4)} << 32); };
            return d.size() >= at + 16 && u64(at) == compressed && u64(at + 8) == uncompressed;
        }
        return d.size() >= at + 8 && u32At(d, at) == static_cast<std::uint32_t>(compressed) &&
               u32At(d, at + 4) == static_cast<std::uint32_t>(uncompressed);
    };
    // A CRC equal to the signature is possible: then the unsigned form is tried as well.
    bool signed_ = d.size() >= 4 && u32At(d, 0) == 0x08074B50;
    for (std::size_t at : {signed_ ? std::size_t{8} : std::size_t{4}, std::size_t{4}})
        if (matches(at)) return in.skip(at + (wide ? 16 : 8)), true;
    return false;
}

[[noreturn]] void badDescriptor(const Input& in) {
    fail(in.left() < 12 ? "Eof" : "Invalid Zip Data");  // 12: the shortest descriptor
}

rt::Ref<utils::Bytes> bytesOf(std::span<const std::uint8_t> s) {
    auto b = utils::Bytes::alloc(static_cast<std::int32_t>(s.size()));
    if (!s.empty()) std::copy(s.begin(), s.end(), b->getData());
    return b;
}

}  // namespace

std::vector<ZipEntry> ZipReader::read(std::span<const std::uint8_t> data) {
    // Buffers are bounded by Bytes' 32-bit length.
    if (data.size() > 0x7FFFFFFF) fail("Invalid Zip Data");
    Input in(data);
    std::vector<ZipEntry> entries;
    const std::size_t limit = std::min<std::size_t>(native::plat_compression_get_output_limit(), 0x7FFFFFFF);
    std::size_t inflatedTotal = 0;
    while (true) {
        std::uint32_t sig = in.u32();
        if (sig == 0x02014B50 || sig == 0x06054B50) break;
        if (sig != 0x04034B50) {
            if (in.pos() == 4 && hasEndRecord(data)) fail("Unsupported zip archive with a prefix (self-extracting)");
            fail("Invalid Zip Data");
        }
        in.skip(2);
        std::uint32_t flags = in.u16();
        if (flags & 0xF7F1) fail("Unsupported flags " + std::to_string(flags));
        std::uint32_t method = in.u16();
        if (method != 0 && method != 8) fail("Unsupported compression " + std::to_string(method));
        in.skip(8);  // time, date, CRC-32
        std::uint32_t csize = in.u32();
        std::uint32_t usize = in.u32();  // a hint: sizes the output, which is checked as it comes
        std::uint32_t nameLength = in.u16();
        std::uint32_t extraLength = in.u16();
        auto name = in.take(nameLength);
        ZipEntry entry;
        entry.fileName = rt::String(std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));
        bool zip64 = checkExtra(in.take(extraLength));
        // Sizes past 32 bits live in the zip64 field, which bundles never need.
        if (csize == 0xFFFFFFFF || usize == 0xFFFFFFFF) fail("Unsupported zip64 archive");
        bool streamed = flags & 8;
        if (method == 0) {
            entry.data = bytesOf(in.take(csize));
            // Stored data have no end marker: when the header leaves the size to the descriptor (zero),
            // the data cannot be found.
            if (streamed && !readDescriptor(in, zip64, csize, csize)) {
                if (csize == 0) fail("Unsupported stored entry with a data descriptor: " + entry.fileName.str());
                badDescriptor(in);
            }
        } else {
            std::span<const std::uint8_t> source = streamed ? in.rest() : in.take(csize);
            // A stated size past the limit is refused before any work.
            if (usize > limit - inflatedTotal) fail("Zip data over size limit");
            std::vector<std::uint8_t> out;
            std::size_t consumed = 0;
            auto r = native::plat_zip_inflate(source, out, limit - inflatedTotal, consumed, usize);
            if (r == native::ZipInflateResult::OverLimit) fail("Zip data over size limit");
            if (r != native::ZipInflateResult::Ok) fail("Invalid deflated data: " + entry.fileName.str());
            if (streamed) {
                in.skip(consumed);
                if (!readDescriptor(in, zip64, consumed, out.size())) badDescriptor(in);
            }
            inflatedTotal += out.size();
            auto n = static_cast<std::int32_t>(out.size());
            entry.data = rt::make<utils::Bytes>(n, rt::make<utils::BytesData>(std::move(out)));
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace plat::_internal::format
