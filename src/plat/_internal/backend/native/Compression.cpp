#include "plat/_internal/backend/native/Compression.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <limits>

namespace plat::_internal::backend::native {
namespace {

std::atomic<std::size_t> outputLimit{kDefaultDecompressLimit};

// zlib counts in uInt; feed it in chunks no larger than that.
constexpr std::size_t kMaxChunk = std::numeric_limits<uInt>::max();

// Window bits select the container: 15 zlib, 15 + 16 gzip, -15 raw DEFLATE.
bool zCompress(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out, int windowBits) {
    out.clear();
    z_stream s{};
    if (deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    // deflateBound is exact enough for one pass; grow anyway if it ever is not.
    out.resize(std::max<std::size_t>(deflateBound(&s, static_cast<uLong>(std::min(in.size(), kMaxChunk))), 64));
    std::size_t inPos = 0;
    std::size_t outPos = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (s.avail_in == 0 && inPos < in.size()) {
            std::size_t n = std::min(in.size() - inPos, kMaxChunk);
            s.next_in = const_cast<Bytef*>(in.data() + inPos);
            s.avail_in = static_cast<uInt>(n);
            inPos += n;
        }
        if (outPos == out.size()) out.resize(out.size() * 2);
        std::size_t room = std::min(out.size() - outPos, kMaxChunk);
        s.next_out = out.data() + outPos;
        s.avail_out = static_cast<uInt>(room);
        rc = deflate(&s, inPos == in.size() ? Z_FINISH : Z_NO_FLUSH);
        outPos += room - s.avail_out;
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) break;
    }
    deflateEnd(&s);
    if (rc != Z_STREAM_END) {
        out.clear();
        return false;
    }
    out.resize(outPos);
    return true;
}

// Another gzip member follows when the rest of the input begins with the gzip magic. Anything else after
// a member is left unread, as `gzip -d` leaves trailing garbage. The unread bytes are zlib's remaining
// input, then whatever was not yet handed to it.
bool memberFollows(const z_stream& s, std::span<const std::uint8_t> in, std::size_t inPos) {
    std::size_t left = s.avail_in + (in.size() - inPos);
    auto unread = [&](std::size_t i) { return i < s.avail_in ? s.next_in[i] : in[inPos + (i - s.avail_in)]; };
    if (left == 0 || unread(0) != 0x1F) return false;
    return left == 1 || unread(1) == 0x8B;
}

// `members`: gzip input may hold several members one after another; their contents are joined, and a
// member cut short fails the whole.
bool zDecompress(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out, int windowBits, bool members = false) {
    out.clear();
    const std::size_t limit = outputLimit.load(std::memory_order_relaxed);
    z_stream s{};
    if (inflateInit2(&s, windowBits) != Z_OK) return false;
    out.resize(std::min(std::max<std::size_t>(in.size() * 4, 256), limit));
    std::size_t inPos = 0;
    std::size_t outPos = 0;
    bool ok = false;
    for (;;) {
        if (s.avail_in == 0 && inPos < in.size()) {
            std::size_t n = std::min(in.size() - inPos, kMaxChunk);
            s.next_in = const_cast<Bytef*>(in.data() + inPos);
            s.avail_in = static_cast<uInt>(n);
            inPos += n;
        }
        if (outPos == out.size() && out.size() < limit) out.resize(std::min(out.size() * 2, limit));
        // At the limit the stream may still end without another byte; one more would be too many.
        std::uint8_t spare;
        bool probing = outPos == out.size();
        std::size_t room = probing ? 1 : std::min(out.size() - outPos, kMaxChunk);
        s.next_out = probing ? &spare : out.data() + outPos;
        s.avail_out = static_cast<uInt>(room);
        int rc = inflate(&s, Z_NO_FLUSH);
        std::size_t produced = room - s.avail_out;
        if (probing && produced > 0) break;
        if (!probing) outPos += produced;
        if (rc == Z_STREAM_END) {
            if (!members || !memberFollows(s, in, inPos)) {
                ok = true;
                break;
            }
            if (inflateReset(&s) != Z_OK) break;
            continue;
        }
        if (rc == Z_BUF_ERROR) {
            // No progress possible: either the output is full (grow above) or the input ran out early.
            if (s.avail_out == 0 && !probing) continue;
            break;
        }
        if (rc != Z_OK) break;
        if (s.avail_in == 0 && inPos == in.size() && s.avail_out != 0) break;  // truncated
    }
    inflateEnd(&s);
    if (!ok) {
        out.clear();
        return false;
    }
    out.resize(outPos);
    return true;
}

bool lzmaRun(lzma_stream& s, std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out, std::size_t limit) {
    out.resize(std::min(std::max<std::size_t>(in.size() * 2, 256), limit));
    s.next_in = in.data();
    s.avail_in = in.size();
    std::size_t outPos = 0;
    bool ok = false;
    for (;;) {
        if (outPos == out.size()) {
            if (out.size() >= limit) {
                std::uint8_t spare;
                s.next_out = &spare;
                s.avail_out = 1;
                ok = lzma_code(&s, LZMA_FINISH) == LZMA_STREAM_END && s.avail_out == 1;
                break;
            }
            out.resize(std::min(out.size() * 2, limit));
        }
        s.next_out = out.data() + outPos;
        s.avail_out = out.size() - outPos;
        lzma_ret rc = lzma_code(&s, LZMA_FINISH);
        outPos = out.size() - s.avail_out;
        if (rc == LZMA_STREAM_END) {
            ok = true;
            break;
        }
        if (rc != LZMA_OK) break;  // data error, truncated input (LZMA_BUF_ERROR), memory
    }
    lzma_end(&s);
    if (!ok) {
        out.clear();
        return false;
    }
    out.resize(outPos);
    return true;
}

}  // namespace

std::size_t plat_compression_get_output_limit() { return outputLimit.load(std::memory_order_relaxed); }
void plat_compression_set_output_limit(std::size_t limit) { outputLimit.store(limit, std::memory_order_relaxed); }

bool plat_deflate_compress(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out) { return zCompress(in, out, -15); }
bool plat_deflate_decompress(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out) { return zDecompress(in, out, -15); }
bool plat_zlib_compress(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out) { return zCompress(in, out, 15); }
bool plat_zlib_decompress(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out) { return zDecompress(in, out, 15); }
bool plat_gzip_compress(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out) { return zCompress(in, out, 15 + 16); }
bool plat_gzip_decompress(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out) { return zDecompress(in, out, 15 + 16, true); }

bool plat_lzma_compress(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out) {
    out.clear();
    lzma_options_lzma opt;
    if (lzma_lzma_preset(&opt, LZMA_PRESET_DEFAULT)) return false;
    lzma_stream s = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&s, &opt) != LZMA_OK) return false;
    return lzmaRun(s, in, out, std::numeric_limits<std::size_t>::max());
}

bool plat_lzma_decompress(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out) {
    out.clear();
    lzma_stream s = LZMA_STREAM_INIT;
    // The decoder's own memory use is capped too: a forged header cannot ask for a huge dictionary.
    if (lzma_alone_decoder(&s, 256u << 20) != LZMA_OK) return false;
    return lzmaRun(s, in, out, outputLimit.load(std::memory_order_relaxed));
}

}  // namespace plat::_internal::backend::native
