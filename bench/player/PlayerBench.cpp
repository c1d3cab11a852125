// The player's hot paths beside raw libraries doing the same work: one stage frame of the running piece
// (frame handlers, timeline step, update pass and cairo render of 640 × 480) against raw cairo drawing
// the frame's content (the gradient backdrop and its band, the stroked hill, the moon, the tiled
// stars, the disc-masked tile and the plates); and the data file's read against simdjson's parse of
// its two lines, keeping the values it reads.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <simdjson.h>

#include <filesystem>
#include <string>

#include "JsonValues.h"
#include "kite/display/CairoRenderer.h"
#include "kite/display/MovieClip.h"
#include "kite/display/Stage.h"
#include "plat/_internal/backend/native/CairoContext.h"
#include "plat/_internal/backend/native/CairoSurface.h"
#include "plat/graphics/RenderContext.h"
#include "plat/graphics/cairo/Cairo.h"
#include "plat/utils/Assets.h"
#include "plat/utils/Preloader.h"
#include "player/Main.h"
#include "player/_internal/FrameSoundData.h"
#include "player/entry/Entry.h"
#include "player/entry/ManifestResources.h"
#include "runtime/Registry.h"
#include "runtime/Type.h"

namespace {

namespace native = plat::_internal::backend::native;

constexpr int kWidth = 640, kHeight = 480;

// The generated piece loaded as start-up loads it, once per process.
void loadPiece() {
    static const bool done = [] {
        std::filesystem::current_path(KITE_DEMO_ASSETS_DIR);
        rt::Registry::reset();
        player::entry::registerAll();
        player::ManifestResources::init(rt::Dynamic());
        auto preloader = rt::make<plat::utils::Preloader>();
        for (auto& name : player::ManifestResources::preloadLibraryNames) preloader->addLibraryName(name);
        preloader->load();
        return true;
    }();
    (void)done;
}

void stageFrame(benchmark::State& state) {
    loadPiece();
    auto stage = rt::make<kite::display::Stage>(nullptr, 0xFFFFFF);
    rt::Ref<player::Main> main = rt::cast<player::Main>(rt::Type::createInstance("Main"));
    if (!main || main->stageF != player::STAGE_F::LOADING_OK) return state.SkipWithError("the piece did not load");
    stage->addChild(main);
    main->SecneMovieStart();
    native::CairoSurfaceHandle surface = native::plat_cairo_image_create(kWidth, kHeight);
    auto cairo = rt::make<plat::graphics::cairo::Cairo>(surface);
    auto renderer = rt::make<kite::display::CairoRenderer>(cairo);
    cairo_t* cr = cairo->native_().get();
    auto frame = [&] {
        stage->onPlatRender_(nullptr);  // frame events, the clips' steps, the update pass
        cairo_identity_matrix(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        renderer->render_(*stage);
        cairo_surface_flush(cairo_get_target(cr));
    };
    for (int i = 0; i < 60; ++i) frame();  // past the first pass's start
    for (auto _ : state) frame();
    // The frame drew the scene: its backdrop covers the corner.
    const unsigned char* corner = cairo_image_surface_get_data(cairo_get_target(cr));
    if (!corner || (corner[0] == 0xFF && corner[1] == 0xFF && corner[2] == 0xFF)) state.SkipWithError("nothing drawn");
}

// Raw cairo: a picture of the given size filled with a colour, standing in for a decoded bitmap.
cairo_surface_t* picture(int w, int h, double r, double g, double b) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* c = cairo_create(s);
    cairo_set_source_rgba(c, r, g, b, 0.9);
    cairo_arc(c, w / 2.0, h / 2.0, w / 2.0, 0, 6.2832);
    cairo_fill(c);
    cairo_destroy(c);
    return s;
}

void stageFrameBaseline(benchmark::State& state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_surface_t* moon = picture(96, 96, 0.9, 0.9, 0.8);
    cairo_surface_t* star = picture(32, 32, 1, 1, 0.6);
    cairo_surface_t* button = picture(96, 96, 0.3, 0.5, 0.9);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, kHeight);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.06, 0.13, 0.19);
    cairo_pattern_add_color_stop_rgb(sky, 0.6, 0.13, 0.25, 0.38);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.25, 0.5, 0.63);
    for (auto _ : state) {
        cairo_identity_matrix(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source(cr, sky);
        cairo_rectangle(cr, 0, 0, kWidth, kHeight);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.06, 0.09, 0.16);
        cairo_rectangle(cr, 0, 400, kWidth, 80);
        cairo_fill(cr);
        // The hill, filled and stroked.
        cairo_move_to(cr, 0, 420);
        cairo_curve_to(cr, 107, 360, 213, 353, 320, 400);
        cairo_curve_to(cr, 427, 440, 533, 433, 640, 380);
        cairo_line_to(cr, 640, 480);
        cairo_line_to(cr, 0, 480);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 0.13, 0.19, 0.28);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.53, 0.67, 0.8);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        // The moon, the button's picture, the twinkle.
        cairo_set_source_surface(cr, moon, 400, 80);
        cairo_paint(cr);
        cairo_set_source_surface(cr, button, 272, 332);
        cairo_paint(cr);
        cairo_set_source_surface(cr, star, 144, 304);
        cairo_paint_with_alpha(cr, 0.8);
        // The tile of stars, masked by the disc.
        cairo_save(cr);
        cairo_arc(cr, 160, 330, 80, 0, 6.2832);
        cairo_clip(cr);
        cairo_pattern_t* tiles = cairo_pattern_create_for_surface(star);
        cairo_pattern_set_extend(tiles, CAIRO_EXTEND_REPEAT);
        cairo_matrix_t m;
        cairo_matrix_init_scale(&m, 2, 2);
        cairo_pattern_set_matrix(tiles, &m);
        cairo_set_source(cr, tiles);
        cairo_rectangle(cr, 80, 300, 160, 64);
        cairo_fill(cr);
        cairo_pattern_destroy(tiles);
        cairo_restore(cr);
        // The plates: the panel and the button's.
        cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
        cairo_rectangle(cr, 200, 180, 360, 60);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.19, 0.38, 0.63);
        cairo_rectangle(cr, 270, 330, 100, 100);
        cairo_fill(cr);
        cairo_surface_flush(surface);
    }
    cairo_pattern_destroy(sky);
    cairo_surface_destroy(button);
    cairo_surface_destroy(star);
    cairo_surface_destroy(moon);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

const std::string& dataFile() {
    static const std::string text = [] {
        loadPiece();
        return plat::utils::Assets::getText(rt::String("data/vorpelline.dat")).str();
    }();
    return text;
}

void dataFileRead(benchmark::State& state) {
    const std::string& text = dataFile();
    for (auto _ : state) {
        auto d = player::_internal::readFrameSoundData(text, "data/vorpelline.dat");
        benchmark::DoNotOptimize(d.width);
    }
}

// simdjson's parse of the file's two lines, split at the first line feed, keeping the second line's
// values (the reader hands them on as the clip's frame sounds) in plain C++ containers.
void dataFileBaseline(benchmark::State& state) {
    const std::string& text = dataFile();
    simdjson::dom::parser parser;
    size_t end = text.find('\n');
    std::string line1 = text.substr(0, end), line2 = text.substr(end + 1);
    for (auto _ : state) {
        simdjson::dom::element a, b;
        if (parser.parse(line1).get(a) != simdjson::SUCCESS) return state.SkipWithError("line 1");
        int64_t width = 0;
        if (a["width"].get(width) != simdjson::SUCCESS) return state.SkipWithError("width");
        benchmark::DoNotOptimize(width);
        if (parser.parse(line2).get(b) != simdjson::SUCCESS) return state.SkipWithError("line 2");
        bench::JsonValue kept = bench::keepJson(b);
        benchmark::DoNotOptimize(kept);
    }
}

}  // namespace

BENCHMARK(stageFrame)->Name("StageFrame/piece")->Unit(benchmark::kMicrosecond);
BENCHMARK(stageFrameBaseline)->Name("StageFrame/baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(dataFileRead)->Name("DataFile/read");
BENCHMARK(dataFileBaseline)->Name("DataFile/baseline");
