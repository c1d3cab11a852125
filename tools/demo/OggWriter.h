#pragma once
// Encodes mono float samples in [-1, 1] as an Ogg Vorbis file in memory. The stream's serial number is
// fixed, so the same samples always give the same bytes.
#include <cstdint>
#include <vector>

namespace demo {

// Throws std::runtime_error when the encoder refuses the rate or quality.
std::vector<std::uint8_t> encodeOggVorbis(const std::vector<float>& samples, int sampleRate, float quality);

}  // namespace demo
