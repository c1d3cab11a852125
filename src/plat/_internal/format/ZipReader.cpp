#include "plat/_internal/format/ZipReader.h"

#include <string>

#include "plat/_internal/backend/native/Compression.h"
#include "plat/_internal/backend/native/ZipInflate.h"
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

void checkExtra(std::span<const std::uint8_t> extra) {
    std::size_t left = extra.size();
    std::size_t at = 0;
    while (left > 0) {
        if (left < 4) fail("Invalid extra fields data");
        std::size_t len = extra[at + 2] | (extra[at + 3] << 8);
        if (len > left - 4) fail("Invalid extra fields data");
        at += 4 + len;
        left -= 4 + len;
    }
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
        if (sig != 0x04034B50) fail("Invalid Zip Data");
        in.skip(2);
        std::uint32_t flags = in.u16();
        if (flags & 0xF7F1) fail("Unsupported flags " + std::to_string(flags));
        std::uint32_t method = in.u16();
        if (method != 0 && method != 8) fail("Unsupported compression " + std::to_string(method));
        in.skip(8);  // time, date, CRC-32
        std::uint32_t csize = in.u32();
        std::uint32_t usize = in.u32();  // a hint only: never trusted
        std::uint32_t nameLength = in.u16();
        std::uint32_t extraLength = in.u16();
        auto name = in.take(nameLength);
        ZipEntry entry;
        entry.fileName = rt::String(std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));
        checkExtra(in.take(extraLength));
        bool streamed = flags & 8;
        if (method == 0) {
            entry.data = bytesOf(in.take(csize));
        } else {
            std::span<const std::uint8_t> source = streamed ? in.rest() : in.take(csize);
            std::vector<std::uint8_t> out;
            std::size_t consumed = 0;
            auto r = native::plat_zip_inflate(source, out, limit - inflatedTotal, consumed, usize);
            if (r == native::ZipInflateResult::OverLimit) fail("Zip data over size limit");
            if (r != native::ZipInflateResult::Ok) fail("Invalid deflated data: " + entry.fileName.str());
            if (streamed) in.skip(consumed);
            inflatedTotal += out.size();
            auto n = static_cast<std::int32_t>(out.size());
            entry.data = rt::make<utils::Bytes>(n, rt::make<utils::BytesData>(std::move(out)));
        }
        if (streamed) {
            if (in.u32() == 0x08074B50) in.skip(4);
            in.skip(8);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace plat::_internal::format
