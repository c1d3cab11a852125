#pragma once

#include <optional>
#include <string>
#include <vector>

namespace plat::tests {

// A RIFF/WAVE file's audio as floats with full scale 1, interleaved by channel.
struct WaveAudio {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    bool isFloat = false;
    std::vector<float> samples;
};

// Reads 16-bit integer or 32-bit float PCM, plain or in the extensible layout. Nothing, with the reason in
// `error`, for any other format or a file whose chunks do not fit in it.
std::optional<WaveAudio> readWaveFile(const std::string& path, std::string& error);

}  // namespace plat::tests
