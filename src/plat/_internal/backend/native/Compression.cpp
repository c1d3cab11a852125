#include "plat/_internal/backend/native/Compression.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <optional>

namespace plat::_internal::backend::native {
namespace {

std::atomic<std::size_t> outputLimit{kDefaultDecompressLimit};

enum class Decoded { Ok, Invalid, OverLimit };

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

// Where a decoder's output goes. The first `keep` bytes are stored in `out`, grown as they come (its
// capacity doubling, only the block about to be written initialised, so untouched room costs no
// memory); past `keep` the output is only counted, in a scratch block. Room for more than one byte past
// `limit` is never given, so a stream that is too large stops as soon as its output passes the limit.
class OutputSink {
public:
    OutputSink(std::vector<std::uint8_t>& out, std::size_t keep, std::size_t limit, std::size_t start)
        : out_(out), keep_(std::min(keep, limit)), limit_(limit) {
        out_.clear();
        out_.reserve(std::min(start, keep_));
    }

    std::span<std::uint8_t> room() {
        std::span<std::uint8_t> r;
        if (total_ < keep_) {
            if (total_ == out_.size()) {
                std::size_t want = std::min(keep_, total_ + kStep);
                if (want > out_.capacity()) out_.reserve(std::min(keep_, std::max(want, out_.capacity() * 2)));
                out_.resize(want);
            }
            r = std::span<std::uint8_t>(out_).subspan(total_);
        } else {
            scratch_.resize(kStep);
            r = scratch_;
        }
        std::size_t left = limit_ - total_;
        return r.first(std::min({r.size(), left < r.size() ? left + 1 : r.size(), kMaxChunk}));
    }
    void produced(std::size_t n) { total_ += n; }
    bool over() const { return total_ > limit_; }
    std::size_t total() const { return total_; }
    std::size_t kept() const { return keep_; }

private:
    static constexpr std::size_t kStep = 64 << 10;
    std::vector<std::uint8_t>& out_;
    std::vector<std::uint8_t> scratch_;
    std::size_t keep_, limit_;
    std::size_t total_ = 0;
};

// Output up to this size is decoded in one pass; beyond it, a second pass decodes into a buffer of
// exactly the output's size (see `decodeBounded`).
constexpr std::size_t kKeep = std::size_t{16} << 20;

// Runs `pass` (which sets up its decoder, feeds it the whole input, sends the output to the sink it is
// given, and answers whether the data were complete and valid) and leaves the output in `out`. Output
// that outgrows what the first pass kept is decoded again into a buffer of its exact size, so memory
// holds the output and a little, never a doubling buffer's copy of it; output past `limit` stops the
// pass at once and costs no more than the kept part. `start` is the expected size (the first block).
template <class Pass>
Decoded decodeBounded(std::vector<std::uint8_t>& out, std::size_t limit, std::size_t start, std::size_t keep, Pass&& pass) {
    OutputSink first(out, std::max(keep, kKeep), limit, start);
    bool ok = pass(first);
    std::size_t total = first.total();
    bool over = first.over();
    if (ok && total > first.kept()) {
        std::vector<std::uint8_t>().swap(out);
        OutputSink exact(out, total, limit, total);
        ok = pass(exact) && exact.total() == total;
    }
    if (!ok) {
        std::vector<std::uint8_t>().swap(out);
        return over ? Decoded::OverLimit : Decoded::Invalid;
    }
    out.resize(total);
    // A size hint far above the truth leaves room that is not needed.
    if (out.capacity() / 2 > total + kKeep) out.shrink_to_fit();
    return Decoded::Ok;
}

// One run of inflate over the whole input. `members`: gzip input may hold several members one after
// another; their contents are joined, and a member cut short fails the whole. `consumed` receives the
// input bytes the stream took.
bool inflatePass(std::span<const std::uint8_t> in, int windowBits, bool members, OutputSink& sink,
                 std::size_t* consumed = nullptr) {
    z_stream s{};
    if (inflateInit2(&s, windowBits) != Z_OK) return false;
    std::size_t inPos = 0;
    bool ok = false;
    for (;;) {
        if (s.avail_in == 0 && inPos < in.size()) {
            std::size_t n = std::min(in.size() - inPos, kMaxChunk);
            s.next_in = const_cast<Bytef*>(in.data() + inPos);
            s.avail_in = static_cast<uInt>(n);
            inPos += n;
        }
        std::span<std::uint8_t> room = sink.room();
        s.next_out = room.data();
        s.avail_out = static_cast<uInt>(room.size());
        int rc = inflate(&s, Z_NO_FLUSH);
        sink.produced(room.size() - s.avail_out);
        if (sink.over()) break;
        if (rc == Z_STREAM_END) {
            if (!members || !memberFollows(s, in, inPos)) {
                ok = true;
                break;
            }
            if (inflateReset(&s) != Z_OK) break;
            continue;
        }
        if (rc == Z_BUF_ERROR) {
            // No progress possible: either the output room is used up (more comes) or the input ran out.
            if (s.avail_out == 0) continue;
            break;
        }
        if (rc != Z_OK) break;
        if (s.avail_in == 0 && inPos == in.size() && s.avail_out != 0) break;  // truncated
    }
    if (consumed) *consumed = inPos - s.avail_in;
    inflateEnd(&s);
    return ok;
}

bool zDecompress(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out, int windowBits, bool members = false) {
    const std::size_t limit = outputLimit.load(std::memory_order_relaxed);
    return decodeBounded(out, limit, std::max<std::size_t>(in.size() * 4, 256), 0, [&](OutputSink& sink) {
               return inflatePass(in, windowBits, members, sink);
           }) == Decoded::Ok;
}

// The ".lzma" header: properties (1 byte), dictionary size (4), then the uncompressed size (8, little
// endian; all ones when the data end with a marker instead).
std::optional<std::uint64_t> lzmaDeclaredSize(std::span<const std::uint8_t> in) {
    if (in.size() < 13) return std::nullopt;
    std::uint64_t size = 0;
    for (int i = 12; i >= 5; --i) size = size << 8 | in[i];
    if (size == std::numeric_limits<std::uint64_t>::max()) return std::nullopt;
    return size;
}

bool lzmaPass(std::span<const std::uint8_t> in, bool encode, OutputSink& sink) {
    lzma_stream s = LZMA_STREAM_INIT;
    if (encode) {
        lzma_options_lzma opt;
        if (lzma_lzma_preset(&opt, LZMA_PRESET_DEFAULT) || lzma_alone_encoder(&s, &opt) != LZMA_OK) return false;
    } else if (lzma_alone_decoder(&s, 256u << 20) != LZMA_OK) {
        // The decoder's own memory use is capped too: a forged header cannot ask for a huge dictionary.
        return false;
    }
    s.next_in = in.data();
    s.avail_in = in.size();
    bool ok = false;
    for (;;) {
        std::span<std::uint8_t> room = sink.room();
        s.next_out = room.data();
        s.avail_out = room.size();
        lzma_ret rc = lzma_code(&s, LZMA_FINISH);
        sink.produced(room.size() - s.avail_out);
        if (sink.over()) break;
        if (rc == LZMA_STREAM_END) {
            ok = true;
            break;
        }
        if (rc != LZMA_OK) break;  // data error, truncated input (LZMA_BUF_ERROR), memory
    }
    lzma_end(&s);
    return ok;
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
    constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();
    return decodeBounded(out, kNoLimit, std::max<std::size_t>(in.size() / 2, 256), kNoLimit, [&](OutputSink& sink) {
               return lzmaPass(in, true, sink);
           }) == Decoded::Ok;
}

bool plat_lzma_decompress(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out) {
    const std::size_t limit = outputLimit.load(std::memory_order_relaxed);
    // A stated size is what the decoder will give or fail on: one past the limit is refused at once, and
    // one within it sizes the output.
    std::optional<std::uint64_t> declared = lzmaDeclaredSize(in);
    if (declared && *declared > limit) {
        out.clear();
        return false;
    }
    std::size_t start = declared ? static_cast<std::size_t>(std::min<std::uint64_t>(*declared, limit - 1)) + 1
                                 : std::max<std::size_t>(in.size() * 2, 256);
    return decodeBounded(out, limit, start, declared ? start : 0, [&](OutputSink& sink) {
               return lzmaPass(in, false, sink);
           }) == Decoded::Ok;
}

ZipInflateResult plat_zip_inflate(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out, std::size_t limit,
                                  std::size_t& consumed, std::size_t sizeHint) {
    consumed = 0;
    // The stated size is trusted only as far as the input could plausibly expand (deflate tops out
    // near 1032:1), plus one byte to see the end.
    std::size_t expected = std::min({sizeHint, in.size() * 1032 + 64, limit}) + 1;
    Decoded d = decodeBounded(out, limit, expected, expected, [&](OutputSink& sink) {
        return inflatePass(in, -MAX_WBITS, false, sink, &consumed);
    });
    return d == Decoded::Ok ? ZipInflateResult::Ok : d == Decoded::OverLimit ? ZipInflateResult::OverLimit : ZipInflateResult::Invalid;
}

}  // namespace plat::_internal::backend::native
