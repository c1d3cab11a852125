#include "plat/_internal/backend/native/ZipInflate.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace plat::_internal::backend::native {

ZipInflateResult plat_zip_inflate(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out,
                                  std::size_t limit, std::size_t& consumed, std::size_t sizeHint) {
    consumed = 0;
    z_stream s{};
    if (inflateInit2(&s, -MAX_WBITS) != Z_OK) return ZipInflateResult::Invalid;
    constexpr std::size_t kChunk = 65536;
    std::size_t start = out.size();
    const std::uint8_t* next = in.data();
    std::size_t left = in.size();
    ZipInflateResult result = ZipInflateResult::Invalid;
    while (true) {
        std::uint8_t probe;
        bool probing = out.size() >= limit;
        if (probing) {
            // At the limit: the stream may still end without another byte; one more is too many.
            s.next_out = &probe;
            s.avail_out = 1;
        } else {
            // The first block trusts the header's size only as far as the input could plausibly
            // expand (deflate tops out near 1032:1) and up to 16 MiB, plus one byte to see the end.
            std::size_t first = std::min({sizeHint, in.size() * 1032 + 64, std::size_t{16} << 20}) + 1;
            std::size_t want = out.size() == start ? std::max(kChunk, first) : kChunk;
            std::size_t grow = std::min(want, limit - out.size());
            out.resize(out.size() + grow);
            s.next_out = out.data() + out.size() - grow;
            s.avail_out = static_cast<uInt>(grow);
        }
        std::size_t feed = std::min<std::size_t>(left, std::numeric_limits<uInt>::max());
        s.next_in = const_cast<Bytef*>(next);
        s.avail_in = static_cast<uInt>(feed);
        uInt outBefore = s.avail_out;
        int rc = inflate(&s, Z_NO_FLUSH);
        std::size_t used = feed - s.avail_in;
        next += used;
        left -= used;
        std::size_t produced = outBefore - s.avail_out;
        if (!probing) out.resize(out.size() - s.avail_out);
        else if (produced > 0) {
            result = ZipInflateResult::OverLimit;
            break;
        }
        if (rc == Z_STREAM_END) {
            result = ZipInflateResult::Ok;
            break;
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR) break;
        if (rc == Z_BUF_ERROR && left == 0) break;  // input ended inside the stream
        if (produced == 0 && used == 0) break;      // no progress possible
    }
    inflateEnd(&s);
    consumed = static_cast<std::size_t>(next - in.data());
    if (result != ZipInflateResult::Ok) out.resize(start);
    return result;
}

}  // namespace plat::_internal::backend::native
