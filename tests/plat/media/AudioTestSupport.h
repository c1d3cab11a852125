#pragma once
// Shared set-up of the audio tests: OpenAL Soft writing to a wave file (configured once per process, before
// the first device opens), the audio manager around each test, and an update pump for the timers.
#include <filesystem>
#include <functional>
#include <string>

#include "TestSounds.h"
#include "plat/media/AudioBuffer.h"

namespace plat::tests {

// The wave file every device of this process writes; empty when another driver was configured first.
const std::filesystem::path& waveOutput();

// Runs main-loop updates (timers) every few milliseconds until `done` or about `limitMs` have passed.
bool pumpUntil(const std::function<bool()>& done, int limitMs = 5000);

// A decoded buffer of 16-bit samples, each channel the same sine (amplitude 0 gives silence).
rt::Ref<plat::media::AudioBuffer> toneBuffer(int channels, int rate, double seconds, double hz, double amplitude = 0.5);

}  // namespace plat::tests
