#include "plat/_internal/backend/native/AlBuffer.h"
#include "plat/_internal/backend/native/AlDevice.h"
#include "plat/_internal/backend/native/AlSource.h"

#include "WaveFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace plat::_internal::backend::native;
namespace fs = std::filesystem;

constexpr int kRate = 44100;
constexpr double kToneHz = 440;
constexpr double kAmplitude = 0.5;

// A private directory, removed with everything in it when the test ends.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "plat-al-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

std::vector<std::int16_t> sineTone(double seconds) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(std::lround(
            kAmplitude * 32767 * std::sin(2 * std::numbers::pi * kToneHz * static_cast<double>(i) / kRate)));
    return samples;
}

// Points OpenAL's wave writer at `wave`. OpenAL reads its configuration once per process, at the first device
// opened, so this must come before any other AL use in the process.
void configureWaveOutput(const fs::path& dir, const fs::path& wave) {
    fs::path conf = dir / "alsoft.conf";
    std::ofstream(conf) << "[general]\ndrivers=wave\n[wave]\nfile=" << wave.string() << "\n";
    setenv("ALSOFT_CONF", conf.c_str(), 1);
}

// Plays `tone` to its end; the wave writer mixes in real time, so this waits, bounded, for the source to stop.
void playToEnd(std::span<const std::int16_t> tone) {
    AlBufferHandle buffer = plat_al_buffer_create();
    ASSERT_TRUE(buffer);
    // A partial 16-bit frame and a zero rate are refused before they reach OpenAL.
    EXPECT_FALSE(plat_al_buffer_data(buffer, AlFormat::Mono16, std::as_bytes(tone).first(3), kRate));
    EXPECT_FALSE(plat_al_buffer_data(buffer, AlFormat::Mono16, std::as_bytes(tone), 0));
    ASSERT_TRUE(plat_al_buffer_data(buffer, AlFormat::Mono16, std::as_bytes(tone), kRate));
    AlSourceHandle source = plat_al_source_create();
    ASSERT_TRUE(source);
    ASSERT_TRUE(plat_al_source_set_buffer(source, buffer));
    ASSERT_TRUE(plat_al_source_play(source));
    AlSourceState state = plat_al_source_state(source);
    for (int i = 0; i < 1000 && (state == AlSourceState::Playing || state == AlSourceState::Initial); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        state = plat_al_source_state(source);
    }
    ASSERT_EQ(state, AlSourceState::Stopped);
}

// Tone frequency from rising zero crossings of the first channel, over the span between the first and the
// last sample that is not silence.
double measuredFrequency(const plat::tests::WaveAudio& audio) {
    std::vector<float> channel;
    for (std::size_t i = 0; i < audio.samples.size(); i += static_cast<std::size_t>(audio.channels))
        channel.push_back(audio.samples[i]);
    auto loud = [](float s) { return std::fabs(s) > 1e-3f; };
    auto first = std::find_if(channel.begin(), channel.end(), loud);
    auto last = std::find_if(channel.rbegin(), channel.rend(), loud).base();
    if (last - first < 2) return 0;
    int rises = 0;
    for (auto it = first + 1; it != last; ++it) rises += (it[-1] < 0 && it[0] >= 0) ? 1 : 0;
    return rises * static_cast<double>(audio.rate) / static_cast<double>(last - first);
}

TEST(AlPlaybackTest, PlayedToneIsWrittenToTheWaveFile) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    fs::path wave = dir.path / "out.wav";
    configureWaveOutput(dir.path, wave);
    std::vector<std::int16_t> tone = sineTone(0.25);

    AlDeviceHandle device = plat_al_open();
    ASSERT_TRUE(device);
    playToEnd(tone);
    if (HasFatalFailure()) return;
    // Closing finishes the file: the writer fills in the chunk sizes only then.
    plat_al_close(device);
    EXPECT_FALSE(plat_al_buffer_create()) << "no context is current after close";

    std::string error;
    std::optional<plat::tests::WaveAudio> audio = plat::tests::readWaveFile(wave.string(), error);
    ASSERT_TRUE(audio) << error;
    float peak = 0;
    for (float s : audio->samples) peak = std::max(peak, std::fabs(s));
    // The mixer spreads a mono source at the listener over both stereo channels, which costs each channel between
    // 3 and 6 dB depending on the pan law (a mono output would keep the full amplitude).
    EXPECT_GT(peak, kAmplitude * 0.45) << "too quiet or silent";
    EXPECT_LT(peak, kAmplitude * 1.05);
    EXPECT_NEAR(measuredFrequency(*audio), kToneHz, kToneHz * 0.05);
}

}  // namespace
