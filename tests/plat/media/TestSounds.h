#pragma once
// Test sounds made at test time: sine tones encoded with libvorbisenc and libsndfile.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace plat::tests {

// `frames` samples of each channel: a sine of `hz` at `amplitude` (full scale 1).
std::vector<float> sineFrames(int channels, int rate, double seconds, double hz, double amplitude = 0.5);

// An Ogg Vorbis file of those samples.
std::vector<std::uint8_t> encodeOgg(int channels, int rate, const std::vector<float>& interleaved);

// A file of libsndfile's `format` (SF_FORMAT_WAV | SF_FORMAT_PCM_16 and so on).
std::vector<std::uint8_t> encodeSndfile(int format, int channels, int rate, const std::vector<float>& interleaved);

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// A private directory, removed with everything in it when the object goes.
struct TempDir {
    std::filesystem::path path;
    TempDir();
    ~TempDir();
};

}  // namespace plat::tests
