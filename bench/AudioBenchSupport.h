#pragma once
// What the audio and sound benchmarks share: OpenAL Soft opened once on its null output (unless the
// environment already names a configuration), the raw ov_read loop their baselines decode with, and a
// silent mono 16-bit buffer for the playing benchmarks.
#include <AL/al.h>
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "../tests/plat/media/TestSounds.h"
#include "plat/media/AudioBuffer.h"
#include "plat/media/AudioManager.h"

namespace bench_audio {

// Opens the audio manager once, on OpenAL Soft's null output, and shuts it down at exit.
inline void openNullAudio() {
    static const bool opened = [] {
        if (!std::getenv("ALSOFT_CONF")) {
            static plat::tests::TempDir dir;
            const auto conf = dir.path / "alsoft.conf";
            std::ofstream(conf) << "[general]\ndrivers=null\n";
            setenv("ALSOFT_CONF", conf.c_str(), 1);
        }
        plat::media::AudioManager::init();
        std::atexit([] { plat::media::AudioManager::shutdown(); });
        return true;
    }();
    (void)opened;
}

// The whole stream as 16-bit little-endian PCM, read in 4 KiB steps: the raw way to decode.
inline void readAll(OggVorbis_File& vf, std::vector<char>& out) {
    out.clear();
    char chunk[4096];
    int bitstream = 0;
    long n;
    while ((n = ov_read(&vf, chunk, sizeof chunk, 0, 2, 1, &bitstream)) > 0) out.insert(out.end(), chunk, chunk + n);
}

// A silent mono 16-bit buffer of `bytes` bytes at 44.1 kHz, for the platform layer.
inline rt::Ref<plat::media::AudioBuffer> silentBuffer(int32_t bytes) {
    auto buffer = rt::make<plat::media::AudioBuffer>();
    buffer->channels = 1;
    buffer->bitsPerSample = 16;
    buffer->sampleRate = 44100;
    buffer->data = plat::utils::UInt8Array(bytes);
    return buffer;
}

// The same silence as a raw OpenAL buffer; the caller deletes it.
inline ALuint silentAlBuffer(int32_t bytes) {
    ALuint buffer;
    alGenBuffers(1, &buffer);
    std::vector<std::int16_t> silence(static_cast<size_t>(bytes) / 2);
    alBufferData(buffer, AL_FORMAT_MONO16, silence.data(), bytes, 44100);
    return buffer;
}

}  // namespace bench_audio
