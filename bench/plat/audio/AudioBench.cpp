// Audio hot paths beside the raw libraries: decoding a 10 s Ogg whole, one refill of a stream's ring,
// and making 100 sources on one shared buffer. OpenAL runs on its null output.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "AudioBenchSupport.h"
#include "plat/_internal/backend/native/AlPlayback.h"
#include "plat/media/AudioSource.h"
#include "plat/utils/Bytes.h"

namespace {

// Times audio operations in pairs, once through the plat classes and once through direct
// libvorbisfile and OpenAL calls on matching input. One encoded Ogg, built on first use and kept
// for the whole process, feeds both the decode and the refill pairs; it is fetched before each
// timed loop, so encoding is not measured. The baselines read it from memory through a small
// cursor and its callbacks. Unqueuing and deleting are done with the timer paused.
const std::vector<std::uint8_t>& tenSecondOgg() {
    static std::vector<std::uint8_t> ogg =
        plat::tests::encodeOgg(2, 44100, plat::tests::sineFrames(2, 44100, 10, 440));
    return ogg;
}

struct Reader {
    // Borrowed, not copied: the vector has to outlive any OggVorbis_File opened over this cursor.
    const std::vector<std::uint8_t>* bytes;
    std::size_t pos = 0;
};
// Follows the fread contract that vorbisfile expects, returning whole items rather than bytes. The
// copy is cut to what is left, so with size 1, count 4096 and 500 bytes remaining it copies 500
// and returns 500; the next call returns 0, which means end of data. The check on size avoids a
// division by zero.
std::size_t readFn(void* out, std::size_t size, std::size_t count, void* source) {
    auto* r = static_cast<Reader*>(source);
    std::size_t n = std::min(size * count, r->bytes->size() - r->pos);
    std::memcpy(out, r->bytes->data() + r->pos, n);
    r->pos += n;
    return size ? n / size : 0;
}
// Returning 0 reports success, which makes vorbisfile treat the stream as seekable. It finds the
// length by seeking to the end and asking tellFn, so an offset of 0 from the end must leave pos at
// the vector's size.
int seekFn(void* source, ogg_int64_t offset, int whence) {
    auto* r = static_cast<Reader*>(source);
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(r->pos)
                                                                   : static_cast<ogg_int64_t>(r->bytes->size());
    r->pos = static_cast<std::size_t>(base + offset);
    return 0;
}
long tellFn(void* source) { return static_cast<long>(static_cast<Reader*>(source)->pos); }

void Decode_baseline(benchmark::State& state) {
    const auto& ogg = tenSecondOgg();
    std::vector<char> out;
    for (auto _ : state) {
        Reader reader{&ogg};
        OggVorbis_File vf;
        // The close callback is null because the cursor lives on the stack and owns nothing, so
        // ov_clear has nothing to close. A new cursor for each pass starts at byte 0, and opening
        // the stream is part of the measured time.
        ov_open_callbacks(&reader, &vf, nullptr, 0, ov_callbacks{readFn, seekFn, nullptr, tellFn});
        bench_audio::readAll(vf, out);
        ov_clear(&vf);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(Decode_baseline)->Name("Decode/baseline")->Unit(benchmark::kMillisecond);

void Decode_fromBytes(benchmark::State& state) {
    const auto& ogg = tenSecondOgg();
    auto bytes = plat::utils::Bytes::alloc(static_cast<std::int32_t>(ogg.size()));
    std::memcpy(bytes->getData(), ogg.data(), ogg.size());
    for (auto _ : state) benchmark::DoNotOptimize(plat::media::AudioBuffer::fromBytes(bytes));
}
BENCHMARK(Decode_fromBytes)->Name("Decode/fromBytes")->Unit(benchmark::kMillisecond);

void Refill_baseline(benchmark::State& state) {
    bench_audio::openNullAudio();
    const auto& ogg = tenSecondOgg();
    Reader reader{&ogg};
    OggVorbis_File vf;
    ov_open_callbacks(&reader, &vf, nullptr, 0, ov_callbacks{readFn, seekFn, nullptr, tellFn});
    ALuint buffers[3];
    alGenBuffers(3, buffers);
    // 48000 bytes are 12000 stereo 16-bit frames, about 0.27 s at 44100 Hz.
    std::vector<char> data(48000);
    for (auto _ : state) {
        // Every pass decodes the same opening stretch. Three buffers take 36000 frames, about 0.82
        // s, so a pass stays well inside the ten seconds.
        ov_time_seek(&vf, 0);
        for (ALuint b : buffers) {
            int total = 0, bitstream = 0;
            while (total < 48000) {
                // ov_read may deliver less than was asked for, hence the loop. The min keeps the
                // last read inside data: with 2944 bytes left it asks for 2944, not 4096. The
                // arguments 0, 2, 1 select little-endian, 16-bit, signed samples.
                long n = ov_read(&vf, data.data() + total, std::min(4096, 48000 - total), 0, 2, 1, &bitstream);
                if (n <= 0) break;
                total += static_cast<int>(n);
            }
            alBufferData(b, AL_FORMAT_STEREO16, data.data(), 48000, 44100);
        }
    }
    alDeleteBuffers(3, buffers);
    ov_clear(&vf);
}
BENCHMARK(Refill_baseline)->Name("Refill/baseline")->Unit(benchmark::kMicrosecond);

void Refill_ring(benchmark::State& state) {
    bench_audio::openNullAudio();
    auto buffer = plat::media::AudioBuffer::fromVorbisFile(plat::media::vorbis::VorbisFile::fromBytes(tenSecondOgg()));
    auto source = rt::make<plat::media::AudioSource>(buffer);
    auto& backend = *source->backend_;
    for (auto _ : state) {
        backend.vorbisFile->timeSeek(0);
        backend.refillBuffers(&backend.buffers);
        state.PauseTiming();
        // The three buffers come off the source's queue with the timer paused, because OpenAL
        // refuses new data for a buffer that is still queued and the next pass fills the same
        // ones.
        plat::_internal::backend::native::plat_al_source_unqueue_buffers(backend.handle, 3);
        state.ResumeTiming();
    }
    source->dispose();
}
BENCHMARK(Refill_ring)->Name("Refill/ring")->Unit(benchmark::kMicrosecond);

void Sources_baseline(benchmark::State& state) {
    bench_audio::openNullAudio();
    const ALuint buffer = bench_audio::silentAlBuffer(8820);
    ALuint sources[100];
    for (auto _ : state) {
        for (ALuint& s : sources) {
            alGenSources(1, &s);
            alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
        }
        state.PauseTiming();
        alDeleteSources(100, sources);
        state.ResumeTiming();
    }
    // The buffer goes last: OpenAL does not delete a buffer while a source still has it attached.
    alDeleteBuffers(1, &buffer);
}
BENCHMARK(Sources_baseline)->Name("Sources/baseline")->Unit(benchmark::kMicrosecond);

void Sources_init(benchmark::State& state) {
    bench_audio::openNullAudio();
    auto buffer = bench_audio::silentBuffer(8820);
    std::vector<rt::Ref<plat::media::AudioSource>> sources(100);
    for (auto _ : state) {
        for (auto& s : sources) s = rt::make<plat::media::AudioSource>(buffer);
        state.PauseTiming();
        // Disposal is left out of the measurement just as the baseline leaves out alDeleteSources,
        // so both sides count creation.
        for (auto& s : sources) s->dispose();
        state.ResumeTiming();
    }
}
BENCHMARK(Sources_init)->Name("Sources/init")->Unit(benchmark::kMicrosecond);

}  // namespace
