// Sound, asset and loader hot paths beside the raw libraries: playing and stopping 32 channels against
// raw OpenAL sources, a sound taken through the asset facade on a cache miss (a 3-minute Ogg decoded
// whole) against a raw ov_read loop, and a 10 MB file through the URL loader against a raw read.
// OpenAL runs on its null output; the loader's worker results are pumped through a hidden window's loop.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "AudioBenchSupport.h"
#include "kite/Classes.h"
#include "kite/events/Event.h"
#include "kite/media/Sound.h"
#include "kite/media/SoundChannel.h"
#include "kite/media/SoundMixer.h"
#include "kite/net/URLLoader.h"
#include "kite/utils/Assets.h"
#include "plat/Classes.h"
#include "plat/app/Application.h"
#include "plat/app/Timer.h"
#include "plat/ui/Window.h"
#include "plat/utils/AssetLibrary.h"
#include "plat/utils/Assets.h"
#include "runtime/Anon.h"
#include "runtime/Function.h"

namespace {

plat::tests::TempDir& dir() {
    static plat::tests::TempDir d;
    return d;
}

// The classes, OpenAL on its null output, and a hidden window so the request pools run.
plat::app::Application& setUp() {
    static rt::Ref<plat::app::Application> app = [] {
        if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        plat::registerClasses();
        kite::registerClasses();
        auto a = rt::make<plat::app::Application>();
        auto attributes = rt::make<rt::Anon>();
        attributes->set("width", 32).set("height", 32).set("hidden", true);
        a->createWindow(attributes);
        bench_audio::openNullAudio();
        return a;
    }();
    return *app;
}

const std::string& songPath() {
    static std::string path = [] {
        auto p = dir().path / "song.ogg";
        plat::tests::writeFile(p, plat::tests::encodeOgg(1, 44100, plat::tests::sineFrames(1, 44100, 180, 440)));
        return p.string();
    }();
    return path;
}

const std::string& bigFile() {
    static std::string path = [] {
        auto p = dir().path / "big.txt";
        std::ofstream(p) << std::string(10 * 1024 * 1024, 'x');
        return p.string();
    }();
    return path;
}

// What each play and stop must do in OpenAL, one channel at a time as plays arrive: a new source
// (checked for failure), the sound's buffer, the position that carries the pan (pan 0 is (0, 0, -1)),
// play; then the source is deleted, which stops it.
void Channels_baseline(benchmark::State& state) {
    setUp();
    const ALuint buffer = bench_audio::silentAlBuffer(88200);
    ALuint sources[32];
    for (auto _ : state) {
        for (ALuint& s : sources) {
            alGenSources(1, &s);
            if (alGetError() != AL_NO_ERROR) return state.SkipWithError("alGenSources");
            alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
            alSource3f(s, AL_POSITION, 0, 0, -1);
            alSourcePlay(s);
        }
        for (ALuint& s : sources) alDeleteSources(1, &s);
    }
    alDeleteBuffers(1, &buffer);
}
BENCHMARK(Channels_baseline)->Name("Channels/baseline")->Unit(benchmark::kMicrosecond);

// For reference only: 32 sources made and deleted in one call each, with no position, which no
// sequence of single plays can do.
void Channels_batchedReference(benchmark::State& state) {
    setUp();
    const ALuint buffer = bench_audio::silentAlBuffer(88200);
    ALuint sources[32];
    for (auto _ : state) {
        alGenSources(32, sources);
        for (ALuint s : sources) {
            alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
            alSourcePlay(s);
        }
        for (ALuint s : sources) alSourceStop(s);
        alDeleteSources(32, sources);
    }
    alDeleteBuffers(1, &buffer);
}
BENCHMARK(Channels_batchedReference)->Name("Channels/batched_raw_reference")->Unit(benchmark::kMicrosecond);

void Channels_playStop(benchmark::State& state) {
    setUp();
    auto sound = kite::media::Sound::fromAudioBuffer(bench_audio::silentBuffer(88200));
    for (auto _ : state) {
        for (int i = 0; i < 32; ++i) benchmark::DoNotOptimize(sound->play());
        kite::media::SoundMixer::stopAll();
        // One frame's timer pass, as the loop runs between plays: it drops the stopped completion
        // timers, which would otherwise pile up in the running list that every stop searches.
        plat::app::Timer::update_();
    }
}
BENCHMARK(Channels_playStop)->Name("Channels/playStop")->Unit(benchmark::kMicrosecond);

void Song_baseline(benchmark::State& state) {
    const std::string& path = songPath();
    std::vector<char> out;
    for (auto _ : state) {
        OggVorbis_File vf;
        if (ov_fopen(path.c_str(), &vf) != 0) return state.SkipWithError("ov_fopen");
        bench_audio::readAll(vf, out);
        ov_clear(&vf);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(Song_baseline)->Name("Song/baseline")->Unit(benchmark::kMillisecond);

void Song_getSound(benchmark::State& state) {
    setUp();
    auto library = rt::make<plat::utils::AssetLibrary>();
    library->entry(rt::String("song")).type = rt::String("SOUND");
    library->entry(rt::String("song")).path = rt::String(songPath());
    plat::utils::Assets::registerLibrary(rt::String("default"), library);
    for (auto _ : state) {
        // A miss at both levels: the display cache is bypassed and the registry asked with its cache off.
        rt::Ref<kite::media::Sound> sound = kite::utils::Assets::getSound(rt::String("song"), false);
        if (!sound || !sound->buffer_) return state.SkipWithError("no sound");
        benchmark::DoNotOptimize(sound.get());
    }
}
BENCHMARK(Song_getSound)->Name("Song/getSound")->Unit(benchmark::kMillisecond);

void Loader_baseline(benchmark::State& state) {
    const std::string& path = bigFile();
    std::vector<char> out(10 * 1024 * 1024 + 1);
    for (auto _ : state) {
        int fd = open(path.c_str(), O_RDONLY);
        size_t total = 0;
        ssize_t n;
        while ((n = read(fd, out.data() + total, out.size() - total)) > 0) total += size_t(n);
        close(fd);
        std::string text(out.data(), total);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(Loader_baseline)->Name("Loader/baseline")->Unit(benchmark::kMillisecond);

void Loader_urlLoader(benchmark::State& state) {
    plat::app::Application& app = setUp();
    auto request = rt::make<kite::net::URLRequest>(rt::String(bigFile()));
    for (auto _ : state) {
        auto loader = rt::make<kite::net::URLLoader>();
        bool done = false, failed = false;
        auto flag = [](bool& b) {
            return rt::Dynamic(rt::make<rt::Function>([&b](rt::Args) {
                b = true;
                return rt::Dynamic();
            }));
        };
        loader->addFunctionListener_(kite::events::Event::COMPLETE, flag(done));
        loader->addFunctionListener_(rt::String("ioError"), flag(failed));
        loader->load(request);
        while (!done && !failed) app.onUpdate->dispatch(0);
        if (failed) return state.SkipWithError("load failed");
        benchmark::DoNotOptimize(loader->data);
    }
}
BENCHMARK(Loader_urlLoader)->Name("Loader/urlLoader")->Unit(benchmark::kMillisecond);

}  // namespace
