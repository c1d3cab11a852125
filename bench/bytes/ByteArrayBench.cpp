// The byte array's hot paths beside the raw operations they wrap: byte appends and 32-bit reads and
// writes against a plain reader and writer that keep a position and check bounds on each call (and
// byte appends against vector::push_back for reference), block copies against memcpy, and zlib and
// LZMA compression against zlib and liblzma themselves.
#include <benchmark/benchmark.h>
#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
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

// A plain big-endian writer doing the same per-call work: the position and length kept beside the
// bytes, room checked on every write (growing when short), the length moved past what was written.
struct RawWriter {
    std::vector<uint8_t> bytes;
    size_t length = 0, position = 0;
    void writeInt(int32_t value) {
        if (bytes.size() < position + 4) bytes.resize(position + 4);
        uint32_t x = __builtin_bswap32(static_cast<uint32_t>(value));
        std::memcpy(bytes.data() + position, &x, 4);
        position += 4;
        if (length < position) length = position;
    }
    // The vector's size is the room; it doubles when a byte does not fit.
    void writeByte(int32_t value) {
        if (position >= bytes.size()) bytes.resize(std::max<size_t>(2 * bytes.size(), position + 1));
        bytes[position++] = static_cast<uint8_t>(value);
        if (length < position) length = position;
    }
};

void WriteByte_ByteArray(benchmark::State& state) {
    for (auto _ : state) {
        auto a = rt::make<ByteArrayData>();
        for (int32_t i = 0; i < 1000000; ++i) a->writeByte(i);
        benchmark::DoNotOptimize(a->length);
    }
}
// The plain writer above (the same per-call work: a position apart from the length, room checked,
// growth when short) appending bytes. It is handed to DoNotOptimize first, so its fields live in
// memory between writes, as those of any buffer that callers write through calls do.
void WriteByte_baseline(benchmark::State& state) {
    for (auto _ : state) {
        RawWriter w;
        benchmark::DoNotOptimize(w);
        for (int32_t i = 0; i < 1000000; ++i) w.writeByte(i);
        benchmark::DoNotOptimize(w.bytes.data());
    }
}
// For reference only: push_back on a local vector, which the compiler keeps wholly in registers.
void WriteByte_registerVector(benchmark::State& state) {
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
// A plain reader doing the same per-call work: the position and length kept beside the bytes, the
// bounds checked on every read, the byte order chosen per read, and a slow path for a read that does
// not fit wholly: bytes before the start read as 0, an error at the end. As that path returns to the
// caller, the reader's fields are read afresh on each call, as those of any such reader are.
struct RawReader {
    const uint8_t* data;
    int64_t length, position = 0;
    bool littleEndian = false;
    int32_t readInt() {
        if (position >= 0 && position + 4 <= length) {
            uint32_t x;
            std::memcpy(&x, data + position, 4);
            position += 4;
            return static_cast<int32_t>(littleEndian ? x : __builtin_bswap32(x));
        }
        return readSlow();
    }
    [[gnu::noinline]] int32_t readSlow() {
        uint32_t x = 0;
        for (int i = 0; i < 4; ++i, ++position) {
            if (position >= length) throw std::out_of_range("end of data");
            uint32_t byte = position >= 0 ? data[position] : 0;
            x = littleEndian ? x | byte << (8 * i) : x << 8 | byte;
        }
        return static_cast<int32_t>(x);
    }
};

void ReadInt_baseline(benchmark::State& state) {
    std::vector<uint8_t> v(kInts * 4);
    RawReader r{v.data(), static_cast<int64_t>(v.size())};
    for (auto _ : state) {
        r.position = 0;
        benchmark::DoNotOptimize(r);
        int64_t sum = 0;
        for (int32_t i = 0; i < kInts; ++i) sum += r.readInt();
        benchmark::DoNotOptimize(sum);
    }
}
// For reference only: a big-endian reader whose every short read throws, so that the compiler keeps
// its position in a register for the whole loop.
void ReadInt_throwingReader(benchmark::State& state) {
    std::vector<uint8_t> v(kInts * 4);
    struct {
        const uint8_t* data;
        size_t length, position;
    } r{v.data(), v.size(), 0};
    for (auto _ : state) {
        r.position = 0;
        benchmark::DoNotOptimize(r);
        int64_t sum = 0;
        for (int32_t i = 0; i < kInts; ++i) {
            if (r.length - r.position < 4 || r.position > r.length) throw std::out_of_range("end of data");
            uint32_t x;
            std::memcpy(&x, r.data + r.position, 4);
            r.position += 4;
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
    RawWriter w;
    w.bytes.resize(kInts * 4);
    for (auto _ : state) {
        w.position = 0;
        benchmark::DoNotOptimize(w);
        for (int32_t i = 0; i < kInts; ++i) w.writeInt(i);
        benchmark::DoNotOptimize(w.bytes.data());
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

void Lzma_ByteArray(benchmark::State& state) {
    std::vector<uint8_t> data = mixedData();
    for (auto _ : state) {
        auto a = arrayOf(data);
        a->compress(1);
        a->uncompress(1);
        benchmark::DoNotOptimize(a->length);
    }
}

// One whole-buffer pass of a liblzma stream; the output buffer is sized by the caller.
size_t lzmaPass(lzma_stream& s, const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    s.next_in = in.data();
    s.avail_in = in.size();
    s.next_out = out.data();
    s.avail_out = out.size();
    size_t n = lzma_code(&s, LZMA_FINISH) == LZMA_STREAM_END ? out.size() - s.avail_out : 0;
    lzma_end(&s);
    return n;
}

void Lzma_baseline(benchmark::State& state) {
    std::vector<uint8_t> data = mixedData();
    for (auto _ : state) {
        lzma_options_lzma opt;
        lzma_stream enc = LZMA_STREAM_INIT;
        if (lzma_lzma_preset(&opt, LZMA_PRESET_DEFAULT) || lzma_alone_encoder(&enc, &opt) != LZMA_OK) {
            state.SkipWithError("lzma encoder");
            break;
        }
        std::vector<uint8_t> packed(kBytes + kBytes / 2 + 1024);
        packed.resize(lzmaPass(enc, data, packed));
        lzma_stream dec = LZMA_STREAM_INIT;
        if (lzma_alone_decoder(&dec, UINT64_MAX) != LZMA_OK) {
            state.SkipWithError("lzma decoder");
            break;
        }
        std::vector<uint8_t> out(kBytes);
        benchmark::DoNotOptimize(lzmaPass(dec, packed, out));
    }
}

}  // namespace

BENCHMARK(WriteByte_ByteArray)->Name("WriteByte/ByteArray");
BENCHMARK(WriteByte_baseline)->Name("WriteByte/baseline");
BENCHMARK(WriteByte_registerVector)->Name("WriteByte/register_vector_reference");
BENCHMARK(ReadInt_ByteArray)->Name("ReadInt/ByteArray");
BENCHMARK(ReadInt_baseline)->Name("ReadInt/baseline");
BENCHMARK(ReadInt_throwingReader)->Name("ReadInt/throwing_reader_reference");
BENCHMARK(WriteInt_ByteArray)->Name("WriteInt/ByteArray");
BENCHMARK(WriteInt_baseline)->Name("WriteInt/baseline");
BENCHMARK(CopyBlock_ByteArray)->Name("CopyBlock/ByteArray");
BENCHMARK(CopyBlock_baseline)->Name("CopyBlock/baseline");
BENCHMARK(Compress_ByteArray)->Name("ZlibRoundTrip/ByteArray");
BENCHMARK(Compress_baseline)->Name("ZlibRoundTrip/baseline");
BENCHMARK(Lzma_ByteArray)->Name("LzmaRoundTrip/ByteArray");
BENCHMARK(Lzma_baseline)->Name("LzmaRoundTrip/baseline");
