// A 1024 × 1024 PNG through Loader, from bytes and from a file, against the image layer's own
// asynchronous decode of the same bytes on the same pool, with the bitmap data alone in between: what the
// loader adds is its events, the Bitmap it shows and the unloading of the one before. Each pass pumps the
// main loop until the result is delivered.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "kite/Classes.h"
#include "kite/display/BitmapData.h"
#include "kite/display/Loader.h"
#include "kite/display/LoaderInfo.h"
#include "kite/events/Event.h"
#include "kite/net/URLRequest.h"
#include "kite/utils/ByteArray.h"
#include "plat/Classes.h"
#include "plat/app/Application.h"
#include "plat/app/Future.h"
#include "plat/app/Timer.h"
#include "plat/graphics/Image.h"
#include "plat/graphics/ImageBuffer.h"

namespace {

using kite::display::Loader;
using plat::graphics::Image;

// The application whose updates deliver the pools' results; made once.
plat::app::Application& application() {
    static rt::Ref<plat::app::Application> app = [] {
        plat::registerClasses();
        kite::registerClasses();
        return rt::make<plat::app::Application>();
    }();
    return *app;
}

template <class F>
void pump(F done) {
    while (!done()) {
        plat::app::Timer::update_();
        application().onUpdate->dispatch(1);
    }
}

const kite::utils::ByteArray::Ref& pngOf1024() {
    static const kite::utils::ByteArray::Ref bytes = [] {
        auto image = rt::make<Image>(nullptr, 0, 0, 1024, 1024);
        auto& px = image->buffer->data->buffer->b->bytes;
        for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>((i / 4) % 1024 / 4 + (i % 4) * 40);
        return kite::utils::ByteArray::fromBytes(image->encode());
    }();
    return bytes;
}

void LoaderPng_baseline(benchmark::State& state) {
    application();
    const auto& bytes = pngOf1024();
    for (auto _ : state) {
        rt::Ref<plat::app::Future> future = Image::loadFromBytes(bytes);
        pump([&] { return future->isComplete.load() || future->isError.load(); });
        benchmark::DoNotOptimize(future->value);
    }
    state.SetBytesProcessed(state.iterations() * bytes->length);
}

// The bitmap data the loader makes, alone: the decode plus the conversion to premultiplied pixels.
void LoaderPng_bitmapData(benchmark::State& state) {
    application();
    const auto& bytes = pngOf1024();
    rt::Ref<kite::display::BitmapData> shown;  // held like a loader's content, until the next is made
    for (auto _ : state) {
        rt::Ref<plat::app::Future> future = kite::display::BitmapData::loadFromBytes(bytes);
        pump([&] { return future->isComplete.load() || future->isError.load(); });
        shown = future->value.as<kite::display::BitmapData>();
    }
    state.SetBytesProcessed(state.iterations() * bytes->length);
}

// Runs one load per pass on a loader and waits for its "complete".
template <class Start>
void throughLoader(benchmark::State& state, Start start) {
    application();
    auto loader = rt::make<Loader>();
    bool complete = false;
    loader->contentLoaderInfo->addEventListener("complete", [&](kite::events::Event&) { complete = true; });
    for (auto _ : state) {
        complete = false;
        start(*loader);
        pump([&] { return complete; });
        // What a drawn frame does: the content removed by the unload is let go.
        loader->cleanupRemovedChildren_();
    }
    if (loader->contentLoaderInfo->width != 1024) state.SkipWithError("the PNG did not load");
    state.SetBytesProcessed(state.iterations() * pngOf1024()->length);
}

void LoaderPng_loadBytes(benchmark::State& state) {
    throughLoader(state, [](Loader& loader) { loader.loadBytes(pngOf1024()); });
}

void LoaderPng_loadFile(benchmark::State& state) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "loader-bench-1024.png";
    {
        const auto& bytes = pngOf1024();
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes->getData()), static_cast<std::streamsize>(bytes->length));
    }
    throughLoader(state, [&](Loader& loader) { loader.load(rt::make<kite::net::URLRequest>(rt::String(file.string()))); });
    std::filesystem::remove(file);
}

BENCHMARK(LoaderPng_baseline)->Name("LoaderPng/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(LoaderPng_bitmapData)->Name("LoaderPng/bitmapData")->Unit(benchmark::kMillisecond);
BENCHMARK(LoaderPng_loadBytes)->Name("LoaderPng/loadBytes")->Unit(benchmark::kMillisecond);
BENCHMARK(LoaderPng_loadFile)->Name("LoaderPng/loadFile")->Unit(benchmark::kMillisecond);

}  // namespace
