#include "AudioTestSupport.h"

#include "plat/app/Timer.h"
#include "plat/utils/Bytes.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace plat::tests {

namespace {

// The test run forces OpenAL's null output through ALSOFT_DRIVERS so that processes which open the default
// device stay silent; the capture tests of this executable choose their driver by configuration file, which
// that variable would override. Cleared before main, ahead of any OpenAL use here.
[[maybe_unused]] const bool kDriversFromConfig = [] {
    unsetenv("ALSOFT_DRIVERS");
    return true;
}();

}  // namespace

const std::filesystem::path& waveOutput() {
    static TempDir dir;
    static std::filesystem::path wave = [] {
        if (std::getenv("ALSOFT_CONF")) return std::filesystem::path();  // someone else chose the driver
        std::filesystem::path conf = dir.path / "alsoft.conf";
        std::filesystem::path out = dir.path / "out.wav";
        std::ofstream(conf) << "[general]\ndrivers=wave\nperiod_size=256\n[wave]\nfile=" << out.string() << "\n";
        setenv("ALSOFT_CONF", conf.c_str(), 1);
        return out;
    }();
    return wave;
}

bool pumpUntil(const std::function<bool()>& done, int limitMs) {
    for (int waited = 0; waited <= limitMs; waited += 2) {
        plat::app::Timer::update_();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

rt::Ref<plat::media::AudioBuffer> toneBuffer(int channels, int rate, double seconds, double hz, double amplitude) {
    std::vector<float> frames = sineFrames(channels, rate, seconds, hz, amplitude);
    auto bytes = plat::utils::Bytes::alloc(static_cast<std::int32_t>(frames.size() * 2));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        auto s = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(frames[i] * 32767)));
        bytes->getData()[2 * i] = static_cast<std::uint8_t>(s & 0xFF);
        bytes->getData()[2 * i + 1] = static_cast<std::uint8_t>(s >> 8);
    }
    auto buffer = rt::make<plat::media::AudioBuffer>();
    buffer->channels = channels;
    buffer->sampleRate = rate;
    buffer->bitsPerSample = 16;
    buffer->data = plat::utils::UInt8Array::fromBytes(bytes);
    return buffer;
}

}  // namespace plat::tests
