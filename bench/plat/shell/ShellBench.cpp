// The application shell's hot paths beside their raw-library baselines: signal dispatch (against
// std::function listeners called in order), the event translator, an unchanged software frame and the
// GL pixel read.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>
#include <SDL.h>
#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "AllocCounter.h"
#include "plat/Classes.h"
#include "plat/_internal/backend/native/EventInfo.h"
#include "plat/_internal/backend/native/SdlLoop.h"
#include "plat/ui/_internal/NativeWindow.h"
#include "plat/app/Application.h"
#include "plat/graphics/Image.h"
#include "plat/graphics/RenderContext.h"
#include "plat/ui/Window.h"
#include "runtime/Anon.h"

namespace {

namespace native = plat::_internal::backend::native;

// Headless by default, like the tests.
const bool kHeadless = [] {
    // The last argument 0 keeps a value that is already in the environment, so a run can still
    // choose another video driver. Both variables are set while the namespace's constants are
    // initialised, ahead of the SDL and GL calls in the benchmarks, because those libraries read
    // them when they start up.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    return true;
}();

// A listener in the form that signals take here: an rt::Object whose method is bound with
// rt::bind. The sum gives every call an effect that is checked out through DoNotOptimize at the
// end.
struct Sink : rt::Object {
    int64_t sum = 0;
    void onValue(int32_t v) { sum += v; }
};

template <int N>
void Signal_dispatch(benchmark::State& state) {
    auto sink = rt::make<Sink>();
    auto signal = rt::make<plat::app::Event_Int_Void>();
    // Binds the same object N times, so one dispatch is expected to make N calls and the listeners
    // share one cache line of state.
    for (int i = 0; i < N; ++i) signal->add(rt::bind(sink.get(), &Sink::onValue));
    // Taken after the listeners are added, so the allocations made while building the list do not
    // count towards the dispatches.
    size_t before = bench::allocations.load();
    for (auto _ : state) signal->dispatch(1);
    benchmark::DoNotOptimize(sink->sum);
    // The average over all iterations; 0 means that dispatching allocated nothing.
    state.counters["allocs/dispatch"] =
        static_cast<double>(bench::allocations.load() - before) / static_cast<double>(state.iterations());
}

// The same work in plain C++: a vector of std::function listeners called in order. The list escapes
// and memory is clobbered after each pass, so the compiler can neither see through the calls nor fold
// the passes together.
struct RawSink {
    int64_t sum = 0;
    void onValue(int32_t v) { sum += v; }
};

template <int N>
void Signal_baseline(benchmark::State& state) {
    RawSink sink;
    std::vector<std::function<void(int32_t)>> list;
    // Each function captures only a reference to sink, which is declared before the list and so
    // outlives it.
    for (int i = 0; i < N; ++i) list.emplace_back([&sink](int32_t v) { sink.onValue(v); });
    benchmark::DoNotOptimize(list.data());
    for (auto _ : state) {
        for (auto& f : list) f(1);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(sink.sum);
}

BENCHMARK_TEMPLATE(Signal_dispatch, 1)->Name("Signal1/dispatch");
BENCHMARK_TEMPLATE(Signal_baseline, 1)->Name("Signal1/baseline");
BENCHMARK_TEMPLATE(Signal_dispatch, 10)->Name("Signal10/dispatch");
BENCHMARK_TEMPLATE(Signal_baseline, 10)->Name("Signal10/baseline");
BENCHMARK_TEMPLATE(Signal_dispatch, 100)->Name("Signal100/dispatch");
BENCHMARK_TEMPLATE(Signal_baseline, 100)->Name("Signal100/baseline");

constexpr int kEvents = 100000;
// One iteration handles its 100000 events as ten rounds of filling the queue with 10000 and
// draining it.
constexpr int kChunk = 10000;  // SDL's queue holds fewer than 65536 events

SDL_Event keyEvent() {
    // The empty braces zero the union first, so the fields not set below have defined values.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = 1;
    e.key.keysym.sym = 'a';
    return e;
}

void Events_translated(benchmark::State& state) {
    auto loop = native::plat_application_create();
    auto record = rt::make<native::KeyEventInfo>();
    int64_t seen = 0;
    // The callback takes no argument and reads the key code from record, which is registered along
    // with it. Both record and seen are captured by reference, so they have to live as long as
    // events are being translated.
    native::plat_key_event_manager_register(loop.get(), [&] { seen += static_cast<int64_t>(record->keyCode); },
                                            record.get());
    SDL_Event e = keyEvent();
    size_t allocs = 0;
    for (auto _ : state) {
        for (int done = 0; done < kEvents; done += kChunk) {
            // Pushing is timed here and in the baseline alike, so the difference between the two
            // is the cost of translation.
            for (int i = 0; i < kChunk; ++i) SDL_PushEvent(&e);
            // Read after the pushes, so what SDL allocates while filling the queue is left out and
            // only the draining loop is counted.
            size_t before = bench::allocations.load();
            SDL_Event got;
            while (SDL_PollEvent(&got)) native::plat_application_translate_event(loop.get(), got);
            allocs += bench::allocations.load() - before;
        }
    }
    benchmark::DoNotOptimize(seen);
    state.counters["allocs/event"] = static_cast<double>(allocs) / static_cast<double>(state.iterations() * kEvents);
}

void Events_baseline(benchmark::State& state) {
    // Not used again below; it is held so that this side runs with the same application setup as
    // the translated one.
    auto loop = native::plat_application_create();
    SDL_Event e = keyEvent();
    int64_t seen = 0;
    for (auto _ : state) {
        for (int done = 0; done < kEvents; done += kChunk) {
            for (int i = 0; i < kChunk; ++i) SDL_PushEvent(&e);
            SDL_Event got;
            while (SDL_PollEvent(&got)) seen += got.key.keysym.sym;
        }
    }
    benchmark::DoNotOptimize(seen);
}

BENCHMARK(Events_translated)->Name("Events100k/translated")->Unit(benchmark::kMillisecond);
BENCHMARK(Events_baseline)->Name("Events100k/baseline")->Unit(benchmark::kMillisecond);

rt::Ref<rt::Anon> windowAttributes(int width, int height, bool cairo) {
    auto a = rt::make<rt::Anon>();
    a->set("width", width).set("height", height);
    // The nested context entry is added only on request. Frame_software asks for cairo; the pixel
    // read benchmarks leave it out and then check useHardware to see whether they got a GL window.
    if (cairo) {
        auto c = rt::make<rt::Anon>();
        c->set("type", "cairo");
        a->set("context", c);
    }
    return a;
}

void Frame_software(benchmark::State& state) {
    plat::registerClasses();
    auto app = rt::make<plat::app::Application>();
    auto w = app->createWindow(windowAttributes(800, 600, true));
    // SkipWithError returns void, so its call can be returned directly to leave the benchmark.
    if (!w) return state.SkipWithError("no window");
    for (auto _ : state) {
        // Nothing is drawn or invalidated between passes, so each one measures what a frame costs
        // when its content stays the same.
        w->backend_->render();
        w->backend_->contextFlip();
    }
    // Listeners are removed before the window closes, so closing it cannot call them during
    // teardown.
    w->onClose->removeAll();
    w->backend_->close();
}

void Frame_baseline(benchmark::State& state) {
    auto loop = native::plat_application_create();
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 800, 600, 0);
    SDL_Surface* s = SDL_GetWindowSurface(window);
    SDL_LockSurface(s);
    // Cairo draws straight into the window surface's pixels, with SDL's pitch as the stride, so no
    // copy lies between the two libraries.
    cairo_surface_t* cs = cairo_image_surface_create_for_data(static_cast<unsigned char*>(s->pixels),
                                                              CAIRO_FORMAT_ARGB32, s->w, s->h, s->pitch);
    SDL_UnlockSurface(s);
    for (auto _ : state) {
        // The same steps as a frame without drawing: lock the surface, let cairo finish pending
        // work, unlock it and present it.
        SDL_LockSurface(s);
        cairo_surface_flush(cs);
        SDL_UnlockSurface(s);
        SDL_UpdateWindowSurface(window);
    }
    // The cairo surface points into memory that belongs to the window's surface, so it is
    // destroyed before the window.
    cairo_surface_destroy(cs);
    SDL_DestroyWindow(window);
}

BENCHMARK(Frame_software)->Name("Frame800x600/software");
BENCHMARK(Frame_baseline)->Name("Frame800x600/baseline");

void ReadPixels_window(benchmark::State& state) {
    plat::registerClasses();
    auto app = rt::make<plat::app::Application>();
    auto w = app->createWindow(windowAttributes(256, 256, false));
    // Without hardware rendering there is no GL framebuffer to compare, so the run is skipped
    // instead of timing a different path.
    if (!w || !w->backend_->useHardware) return state.SkipWithError("no GL window");
    // One frame is rendered before timing starts, and the loop then reads the same picture again
    // and again.
    w->backend_->render();
    for (auto _ : state) benchmark::DoNotOptimize(w->readPixels());
    w->onClose->removeAll();
    w->backend_->close();
}

void ReadPixels_baseline(benchmark::State& state) {
    plat::registerClasses();
    auto app = rt::make<plat::app::Application>();
    auto w = app->createWindow(windowAttributes(256, 256, false));
    if (!w || !w->backend_->useHardware) return state.SkipWithError("no GL window");
    w->backend_->render();
    // 256 * 256 pixels of four bytes make 262144 bytes. Both buffers are allocated once, so the
    // baseline's loop contains no allocation of its own.
    std::vector<uint8_t> raw(256 * 256 * 4), out(256 * 256 * 4);
    for (auto _ : state) {
        // Reading into client memory makes GL finish the earlier drawing first, so the call
        // returns only when the pixels are there.
        glReadPixels(0, 0, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
        // The baseline includes one plain copy of the result besides the GL read itself.
        std::memcpy(out.data(), raw.data(), raw.size());
        benchmark::DoNotOptimize(out.data());
    }
    w->onClose->removeAll();
    w->backend_->close();
}

BENCHMARK(ReadPixels_window)->Name("ReadPixels256/window");
BENCHMARK(ReadPixels_baseline)->Name("ReadPixels256/baseline");

}  // namespace
