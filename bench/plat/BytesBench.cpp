// Typed-array element loops, the codecs, whole-file reads and Base64, each beside the raw way of
// doing the same work.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <lzma.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "plat/_internal/format/Base64.h"
#include "plat/utils/Bytes.h"
#include "plat/utils/TypedArray.h"

namespace {

using plat::utils::Bytes;
using plat::utils::CompressionAlgorithm;
constexpr int kElements = 1 << 20;

// --- element fill and sum over 1M elements ---

void Elements_float32(benchmark::State& state) {
    plat::utils::Float32Array a(kElements);
    for (auto _ : state) {
        // Half steps up to 524,287.5 are exact in a 32-bit float, so storing them loses nothing
        // and the sum doesn't depend on rounding.
        for (int i = 0; i < kElements; ++i) a.set(i, i * 0.5);
        double sum = 0;
        for (int i = 0; i < kElements; ++i) sum += a[i];
        benchmark::DoNotOptimize(sum);
    }
}

void Elements_uint8(benchmark::State& state) {
    plat::utils::UInt8Array a(kElements);
    for (auto _ : state) {
        for (int i = 0; i < kElements; ++i) a.set(i, i);
        // An int is wide enough: 1,048,576 elements of at most 255 add up to no more than
        // 267,386,880.
        int sum = 0;
        for (int i = 0; i < kElements; ++i) sum += a[i];
        benchmark::DoNotOptimize(sum);
    }
}

void Elements_baseline(benchmark::State& state) {
    std::vector<float> raw(kElements);
    float* p = raw.data();
    for (auto _ : state) {
        // The explicit cast narrows the double product to the element type on each store, so the
        // sum below widens it again as it reads.
        for (int i = 0; i < kElements; ++i) p[i] = static_cast<float>(i * 0.5);
        double sum = 0;
        for (int i = 0; i < kElements; ++i) sum += p[i];
        benchmark::DoNotOptimize(sum);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(Elements_float32)->Name("Elements/float32_fill_sum");
BENCHMARK(Elements_uint8)->Name("Elements/uint8_fill_sum");
BENCHMARK(Elements_baseline)->Name("Elements/baseline");

// --- codecs: 1 MiB of mildly compressible data ---

rt::Ref<Bytes> sample() {
    // The fixed seed makes every call return the same bytes, so a decoder and its baseline work on
    // identical input.
    std::mt19937 rng(5);
    auto b = Bytes::alloc(1 << 20);
    // Eight equally likely letters carry three bits per byte, so entropy coding alone can bring
    // 1,048,576 bytes down to roughly 393,216, while long repeats are rare.
    for (int i = 0; i < b->length; ++i) b->getData()[i] = static_cast<std::uint8_t>("abcdefgh"[rng() % 8]);
    return b;
}

void decompressOurs(benchmark::State& state, CompressionAlgorithm a) {
    auto in = sample();
    // Packed once before the loop, so only decompression is timed.
    auto packed = Bytes::compress(in, a);
    for (auto _ : state) benchmark::DoNotOptimize(Bytes::decompress(packed, a));
    // Rates count the unpacked bytes, as the baselines do, which keeps the figures comparable
    // whatever the packed size.
    state.SetBytesProcessed(state.iterations() * in->length);
}

// One-shot zlib: inflate into a buffer known to be large enough.
void zlibOneShot(benchmark::State& state, int windowBits) {
    auto in = sample();
    // The window bits also select the wrapper: 15 means a zlib stream with a 32 KiB window, and
    // adding 16 to make 31 means gzip. The data has to be packed in the same format, or inflate
    // would reject its header.
    auto packed = Bytes::compress(in, windowBits == 31 ? CompressionAlgorithm::GZIP : CompressionAlgorithm::ZLIB);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(in->length));
    for (auto _ : state) {
        // Zeroed fields select zlib's default allocators and must be in place before the init
        // call.
        z_stream s{};
        inflateInit2(&s, windowBits);
        s.next_in = packed->getData();
        s.avail_in = static_cast<uInt>(packed->length);
        s.next_out = out.data();
        s.avail_out = static_cast<uInt>(out.size());
        // With the whole input and enough output room, one call must reach the end of the stream;
        // any other result means the data was not fully unpacked and verified.
        if (inflate(&s, Z_FINISH) != Z_STREAM_END) state.SkipWithError("inflate failed");
        // Reached after a failure too, since SkipWithError doesn't leave the loop body, so the
        // state allocated in this pass is always released.
        inflateEnd(&s);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * in->length);
}

BENCHMARK_CAPTURE(decompressOurs, zlib, CompressionAlgorithm::ZLIB)->Name("Inflate/Bytes.decompress");
BENCHMARK_CAPTURE(zlibOneShot, zlib, 15)->Name("Inflate/baseline");
BENCHMARK_CAPTURE(decompressOurs, gzip, CompressionAlgorithm::GZIP)->Name("Gunzip/Bytes.decompress");
BENCHMARK_CAPTURE(zlibOneShot, gzip, 31)->Name("Gunzip/baseline");

void Lzma_baseline(benchmark::State& state) {
    auto in = sample();
    auto packed = Bytes::compress(in, CompressionAlgorithm::LZMA);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(in->length));
    for (auto _ : state) {
        lzma_stream s = LZMA_STREAM_INIT;
        // Decodes the older .lzma container, not .xz; the maximum value lifts the decoder's memory
        // limit.
        if (lzma_alone_decoder(&s, UINT64_MAX) != LZMA_OK) state.SkipWithError("lzma init failed");
        s.next_in = packed->getData();
        s.avail_in = static_cast<std::size_t>(packed->length);
        s.next_out = out.data();
        s.avail_out = out.size();
        if (lzma_code(&s, LZMA_FINISH) != LZMA_STREAM_END) state.SkipWithError("lzma failed");
        // Frees the memory the decoder allocated in this pass; without it each iteration would
        // leak a decoder.
        lzma_end(&s);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * in->length);
}
BENCHMARK_CAPTURE(decompressOurs, lzma, CompressionAlgorithm::LZMA)->Name("Lzma/Bytes.decompress");
BENCHMARK(Lzma_baseline)->Name("Lzma/baseline");

// --- whole-file read of 4 MiB ---

std::string sampleFile() {
    // The initializer runs only on the first call, so the file is written once and later calls
    // just return its path.
    static std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() / "plat_bench_file.bin").string();
        std::vector<char> data(4 << 20, 'x');
        // The stream is a temporary, destroyed at the end of this statement, so the data is
        // flushed and the file closed before its path is handed out.
        std::ofstream(p, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
        return p;
    }();
    return path;
}

void FileRead_fromFile(benchmark::State& state) {
    rt::String path(sampleFile());
    for (auto _ : state) benchmark::DoNotOptimize(Bytes::fromFile(path));
    state.SetBytesProcessed(state.iterations() * (4 << 20));
}

void FileRead_baseline(benchmark::State& state) {
    std::string path = sampleFile();
    for (auto _ : state) {
        // Allocated inside the loop, so each pass also pays for a new buffer and for zeroing its 4
        // MiB.
        std::vector<std::uint8_t> buf(4 << 20);
        int fd = ::open(path.c_str(), O_RDONLY);
        ssize_t n = ::read(fd, buf.data(), buf.size());
        ::close(fd);
        // A single read is expected to deliver the whole file. The size is cast to the signed type
        // so that a result of -1, which a failed open also leads to, counts as a mismatch.
        if (n != static_cast<ssize_t>(buf.size())) state.SkipWithError("short read");
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(state.iterations() * (4 << 20));
}

BENCHMARK(FileRead_fromFile)->Name("FileRead/Bytes.fromFile");
BENCHMARK(FileRead_baseline)->Name("FileRead/baseline");

// --- Base64 of 1 MiB against a raw table codec, with memcpy's rate beside them ---

// The raw codec: encoding by two 12-bit lookups per three bytes into a std::string, decoding by four
// 256-entry tables per four characters (bits pre-placed, invalid characters flagged in the high byte)
// into a std::vector, validated once at the end.
struct RawBase64 {
    // The two output characters for each 12-bit value.
    char pairs[4096][2];
    // One table for each position within a group of four characters, indexed by the character
    // itself.
    std::uint32_t quad[4][256];
    RawBase64() {
        const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 4096; ++i) pairs[i][0] = abc[i >> 6], pairs[i][1] = abc[i & 63];
        // Bit 24 lies above the three output bytes and marks an invalid character. It stays set
        // for each entry not filled below, including "=", so padded text is rejected.
        for (auto& t : quad) std::fill(std::begin(t), std::end(t), 0x01000000u);
        for (std::uint32_t k = 0; k < 64; ++k) {
            auto c = static_cast<unsigned char>(abc[k]);
            // Bits are placed so that the low three bytes of the combined word, lowest first, are
            // the output. For "TWFu" the values 19, 22, 5 and 46 give 0x4C, 0x6001, 0x400100 and
            // 0x2E0000; together they make 0x6E614D, stored on a little-endian machine as 4D 61
            // 6E, "Man".
            quad[0][c] = k << 2;
            quad[1][c] = (k >> 4) | ((k & 15) << 12);
            quad[2][c] = ((k >> 2) << 8) | ((k & 3) << 22);
            quad[3][c] = k << 16;
        }
    }
    // Whole groups only: the sample's length is a multiple of three.
    std::string encode(const std::uint8_t* in, std::size_t n) const {
        std::string out(n / 3 * 4, '\0');
        char* o = out.data();
        for (std::size_t i = 0; i + 3 <= n; i += 3, o += 4) {
            unsigned b1 = in[i], b2 = in[i + 1], b3 = in[i + 2];
            // Three bytes split into two 12-bit indices. For "Man" the first is 0x4D6, or 1238,
            // whose halves 19 and 22 give "TW"; the second is 0x16E, or 366, whose halves 5 and 46
            // give "Fu".
            std::memcpy(o, pairs[(b1 << 4) | (b2 >> 4)], 2);
            std::memcpy(o + 2, pairs[((b2 & 15) << 8) | b3], 2);
        }
        return out;
    }
    std::vector<std::uint8_t> decode(std::string_view s) const {
        std::size_t groups = s.size() / 4;
        // One byte more than the result, because each group stores four bytes but advances by
        // three, so the last store runs one byte past the data. The byte is dropped after the
        // loop.
        std::vector<std::uint8_t> out(groups * 3 + 1);
        const auto* in = reinterpret_cast<const unsigned char*>(s.data());
        std::uint8_t* o = out.data();
        std::uint32_t seen = 0;
        for (std::size_t g = 0; g < groups; ++g, in += 4, o += 3) {
            std::uint32_t v = quad[0][in[0]] | quad[1][in[1]] | quad[2][in[2]] | quad[3][in[3]];
            // Collects the invalid marks of all groups, so the loop needs no branch per character.
            seen |= v;
            // The fourth byte is overwritten by the next group's store. The byte order relies on a
            // little-endian machine.
            std::memcpy(o, &v, 4);
        }
        out.pop_back();
        // One bad character anywhere discards the whole result, so the caller sees a size of zero.
        if (seen & 0xFF000000) out.clear();
        return out;
    }
};

constexpr int kBase64Bytes = 3 * (1 << 18);  // 768 KiB: whole groups, 1 MiB of text

rt::Ref<Bytes> base64Sample() {
    auto in = sample();
    // Shortens the fresh sample in place, from 1,048,576 to 786,432 bytes. A multiple of three
    // makes the encoded text free of "=", which the raw decoder would reject.
    in->length = kBase64Bytes;
    return in;
}

void Base64Encode_encode(benchmark::State& state) {
    auto in = base64Sample();
    for (auto _ : state) benchmark::DoNotOptimize(plat::_internal::format::Base64::encode(*in));
    state.SetBytesProcessed(state.iterations() * in->length);
}

void Base64Encode_baseline(benchmark::State& state) {
    auto in = base64Sample();
    // The tables are filled before the loop, so their setup isn't part of the measured time.
    RawBase64 raw;
    for (auto _ : state) benchmark::DoNotOptimize(raw.encode(in->getData(), static_cast<std::size_t>(in->length)));
    state.SetBytesProcessed(state.iterations() * in->length);
}

void Base64Decode_decode(benchmark::State& state) {
    rt::String text = plat::_internal::format::Base64::encode(*base64Sample());
    for (auto _ : state) benchmark::DoNotOptimize(plat::_internal::format::Base64::decode(text));
    // Counts decoded bytes rather than characters of text, so the rate compares directly with
    // encoding and memcpy.
    state.SetBytesProcessed(state.iterations() * kBase64Bytes);
}

void Base64Decode_baseline(benchmark::State& state) {
    rt::String text = plat::_internal::format::Base64::encode(*base64Sample());
    RawBase64 raw;
    for (auto _ : state) {
        auto out = raw.decode(text.view());
        // Catches rejected input as well, because the decoder then returns an empty vector.
        if (out.size() != static_cast<std::size_t>(kBase64Bytes)) state.SkipWithError("raw decode failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * kBase64Bytes);
}

// Not a baseline of Base64: the rate of copying the same bytes, for scale.
void Base64Copy_memcpy(benchmark::State& state) {
    auto in = base64Sample();
    for (auto _ : state) {
        // A new vector on each pass, so the figure includes allocating and zeroing the buffer
        // besides the copy.
        std::vector<std::uint8_t> copy(static_cast<std::size_t>(in->length));
        std::memcpy(copy.data(), in->getData(), copy.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * in->length);
}

BENCHMARK(Base64Encode_encode)->Name("Base64Encode/encode");
BENCHMARK(Base64Encode_baseline)->Name("Base64Encode/baseline");
BENCHMARK(Base64Decode_decode)->Name("Base64Decode/decode");
BENCHMARK(Base64Decode_baseline)->Name("Base64Decode/baseline");
BENCHMARK(Base64Copy_memcpy)->Name("Base64Copy/memcpy");

}  // namespace
