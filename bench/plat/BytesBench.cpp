// Typed-array element loops, the codecs, whole-file reads and Base64, each beside the raw way of
// doing the same work.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <lzma.h>
#include <unistd.h>
#include <zlib.h>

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
        int sum = 0;
        for (int i = 0; i < kElements; ++i) sum += a[i];
        benchmark::DoNotOptimize(sum);
    }
}

void Elements_baseline(benchmark::State& state) {
    std::vector<float> raw(kElements);
    float* p = raw.data();
    for (auto _ : state) {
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
    std::mt19937 rng(5);
    auto b = Bytes::alloc(1 << 20);
    for (int i = 0; i < b->length; ++i) b->getData()[i] = static_cast<std::uint8_t>("abcdefgh"[rng() % 8]);
    return b;
}

void decompressOurs(benchmark::State& state, CompressionAlgorithm a) {
    auto in = sample();
    auto packed = Bytes::compress(in, a);
    for (auto _ : state) benchmark::DoNotOptimize(Bytes::decompress(packed, a));
    state.SetBytesProcessed(state.iterations() * in->length);
}

// One-shot zlib: inflate into a buffer known to be large enough.
void zlibOneShot(benchmark::State& state, int windowBits) {
    auto in = sample();
    auto packed = Bytes::compress(in, windowBits == 31 ? CompressionAlgorithm::GZIP : CompressionAlgorithm::ZLIB);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(in->length));
    for (auto _ : state) {
        z_stream s{};
        inflateInit2(&s, windowBits);
        s.next_in = packed->getData();
        s.avail_in = static_cast<uInt>(packed->length);
        s.next_out = out.data();
        s.avail_out = static_cast<uInt>(out.size());
        if (inflate(&s, Z_FINISH) != Z_STREAM_END) state.SkipWithError("inflate failed");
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
        if (lzma_alone_decoder(&s, UINT64_MAX) != LZMA_OK) state.SkipWithError("lzma init failed");
        s.next_in = packed->getData();
        s.avail_in = static_cast<std::size_t>(packed->length);
        s.next_out = out.data();
        s.avail_out = out.size();
        if (lzma_code(&s, LZMA_FINISH) != LZMA_STREAM_END) state.SkipWithError("lzma failed");
        lzma_end(&s);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * in->length);
}
BENCHMARK_CAPTURE(decompressOurs, lzma, CompressionAlgorithm::LZMA)->Name("Lzma/Bytes.decompress");
BENCHMARK(Lzma_baseline)->Name("Lzma/baseline");

// --- whole-file read of 4 MiB ---

std::string sampleFile() {
    static std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() / "plat_bench_file.bin").string();
        std::vector<char> data(4 << 20, 'x');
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
        std::vector<std::uint8_t> buf(4 << 20);
        int fd = ::open(path.c_str(), O_RDONLY);
        ssize_t n = ::read(fd, buf.data(), buf.size());
        ::close(fd);
        if (n != static_cast<ssize_t>(buf.size())) state.SkipWithError("short read");
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(state.iterations() * (4 << 20));
}

BENCHMARK(FileRead_fromFile)->Name("FileRead/Bytes.fromFile");
BENCHMARK(FileRead_baseline)->Name("FileRead/baseline");

// --- Base64 of 1 MiB against copying the same bytes ---

void Base64_encode(benchmark::State& state) {
    auto in = sample();
    for (auto _ : state) benchmark::DoNotOptimize(plat::_internal::format::Base64::encode(*in));
    state.SetBytesProcessed(state.iterations() * in->length);
}

void Base64_decode(benchmark::State& state) {
    rt::String text = plat::_internal::format::Base64::encode(*sample());
    for (auto _ : state) benchmark::DoNotOptimize(plat::_internal::format::Base64::decode(text));
    state.SetBytesProcessed(state.iterations() * (1 << 20));
}

void Base64_baseline(benchmark::State& state) {
    auto in = sample();
    for (auto _ : state) {
        std::vector<std::uint8_t> copy(static_cast<std::size_t>(in->length));
        std::memcpy(copy.data(), in->getData(), copy.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * in->length);
}

BENCHMARK(Base64_encode)->Name("Base64/encode");
BENCHMARK(Base64_decode)->Name("Base64/decode");
BENCHMARK(Base64_baseline)->Name("Base64/baseline");

}  // namespace
