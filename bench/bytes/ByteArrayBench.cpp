// The byte array's hot paths beside the raw operations they wrap: byte appends against
// vector::push_back, 32-bit reads and writes against memcpy with a byte swap, block copies against
// memcpy, and zlib compression against zlib itself.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "kite/utils/ByteArrayData.h"

namespace {

using kite::utils::ByteArrayData;

constexpr int32_t kBytes = 1 << 20;
constexpr int32_t kInts = 1 << 16;

std::vector<uint8_t> mixedData() {
    std::vector<uint8_t> v(kBytes);
    uint32_t x = 12345;
    for (int32_t i = 0; i < kBytes; ++i) {
        x = x * 1103515245u + 12345u;
        v[static_cast<size_t>(i)] = i % 3 == 0 ? static_cast<uint8_t>(x >> 24) : static_cast<uint8_t>(i / 1024);
    }
    return v;
}

rt::Ref<ByteArrayData> arrayOf(const std::vector<uint8_t>& v) {
    auto a = rt::make<ByteArrayData>(static_cast<int32_t>(v.size()));
    std::memcpy(a->b->bytes.data(), v.data(), v.size());
    return a;
}

void WriteByte_ByteArray(benchmark::State& state) {
    for (auto _ : state) {
        auto a = rt::make<ByteArrayData>();
        for (int32_t i = 0; i < 1000000; ++i) a->writeByte(i);
        benchmark::DoNotOptimize(a->length);
    }
}
void WriteByte_baseline(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<uint8_t> v;
        for (int32_t i = 0; i < 1000000; ++i) v.push_back(static_cast<uint8_t>(i));
        benchmark::DoNotOptimize(v.data());
    }
}

void ReadInt_ByteArray(benchmark::State& state) {
    auto a = rt::make<ByteArrayData>(kInts * 4);
    a->set_endian(0);
    for (auto _ : state) {
        a->position = 0;
        int64_t sum = 0;
        for (int32_t i = 0; i < kInts; ++i) sum += a->readInt();
        benchmark::DoNotOptimize(sum);
    }
}
void ReadInt_baseline(benchmark::State& state) {
    std::vector<uint8_t> v(kInts * 4);
    for (auto _ : state) {
        int64_t sum = 0;
        for (int32_t i = 0; i < kInts; ++i) {
            uint32_t x;
            std::memcpy(&x, v.data() + i * 4, 4);
            sum += static_cast<int32_t>(__builtin_bswap32(x));
        }
        benchmark::DoNotOptimize(sum);
    }
}

void WriteInt_ByteArray(benchmark::State& state) {
    auto a = rt::make<ByteArrayData>(kInts * 4);
    a->set_endian(0);
    for (auto _ : state) {
        a->position = 0;
        for (int32_t i = 0; i < kInts; ++i) a->writeInt(i);
        benchmark::DoNotOptimize(a->b->bytes.data());
    }
}
void WriteInt_baseline(benchmark::State& state) {
    std::vector<uint8_t> v(kInts * 4);
    for (auto _ : state) {
        for (int32_t i = 0; i < kInts; ++i) {
            uint32_t x = __builtin_bswap32(static_cast<uint32_t>(i));
            std::memcpy(v.data() + i * 4, &x, 4);
        }
        benchmark::DoNotOptimize(v.data());
    }
}

void CopyBlock_ByteArray(benchmark::State& state) {
    auto src = arrayOf(mixedData());
    auto dst = rt::make<ByteArrayData>(kBytes);
    for (auto _ : state) {
        dst->position = 0;
        dst->writeBytes(src.get());
        benchmark::DoNotOptimize(dst->b->bytes.data());
    }
}
void CopyBlock_baseline(benchmark::State& state) {
    std::vector<uint8_t> src = mixedData(), dst(kBytes);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), kBytes);
        benchmark::DoNotOptimize(dst.data());
    }
}

void Compress_ByteArray(benchmark::State& state) {
    std::vector<uint8_t> data = mixedData();
    for (auto _ : state) {
        auto a = arrayOf(data);
        a->compress(2);
        a->uncompress(2);
        benchmark::DoNotOptimize(a->length);
    }
}
void Compress_baseline(benchmark::State& state) {
    std::vector<uint8_t> data = mixedData();
    for (auto _ : state) {
        uLongf packedSize = compressBound(kBytes);
        std::vector<uint8_t> packed(packedSize), out(kBytes);
        compress2(packed.data(), &packedSize, data.data(), kBytes, Z_DEFAULT_COMPRESSION);
        uLongf outSize = kBytes;
        uncompress(out.data(), &outSize, packed.data(), packedSize);
        benchmark::DoNotOptimize(out.data());
    }
}

}  // namespace

BENCHMARK(WriteByte_ByteArray)->Name("WriteByte/ByteArray");
BENCHMARK(WriteByte_baseline)->Name("WriteByte/baseline");
BENCHMARK(ReadInt_ByteArray)->Name("ReadInt/ByteArray");
BENCHMARK(ReadInt_baseline)->Name("ReadInt/baseline");
BENCHMARK(WriteInt_ByteArray)->Name("WriteInt/ByteArray");
BENCHMARK(WriteInt_baseline)->Name("WriteInt/baseline");
BENCHMARK(CopyBlock_ByteArray)->Name("CopyBlock/ByteArray");
BENCHMARK(CopyBlock_baseline)->Name("CopyBlock/baseline");
BENCHMARK(Compress_ByteArray)->Name("ZlibRoundTrip/ByteArray");
BENCHMARK(Compress_baseline)->Name("ZlibRoundTrip/baseline");
