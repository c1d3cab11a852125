// The player end to end: the real entry in a forked child on the generated piece, a real window
// (SDL offscreen, on the cairo renderer and on the GPU renderer over Mesa), pushed mouse clicks, window
// pixels read back, and OpenAL writing what it plays to a wave file.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <numbers>
#include <sstream>

#include "EntryHarness.h"
#include "demo/DemoAssets.h"
#include "demo/Piece.h"
#include "kite/display/MovieClip.h"
#include "kite/display/SimpleButton.h"
#include "kite/display/Window.h"
#include "plat/_internal/backend/native/SdlPush.h"
#include "plat/graphics/Image.h"
#include "plat/system/System.h"
#include "player/Main.h"
#include "player/MyLoading.h"
#include "player/SongPlayer.h"
#include "player/entry/DocumentClass.h"

namespace player {
namespace {

using namespace player::harness;
namespace native = plat::_internal::backend::native;
using Clock = std::chrono::steady_clock;

const std::string kCairo = "--window-renderer=cairo";

// The window sizes of a run's fit, and where the scaled scene's edges fall in each: it spans columns
// firstColumn..lastColumn of the wide window and rows firstRow..lastRow of the tall one, the stage's
// colour beside it (below it from a few rows down: the hills' outline reaches past the design's bottom).
struct Fit {
    int wideWidth, wideHeight, firstColumn, lastColumn;
    int tallWidth, tallHeight, firstRow, lastRow;
};
// A cairo window's pixels follow every resize.
constexpr Fit kCairoFit{1000, 600, 100, 899, 480, 800, 220, 579};
// The headless video driver keeps a GL window's surface at the size the window opened with (the piece's
// 800 × 600): pixels past it read black. The GPU run's sizes stay inside it. That surface is a single
// buffer, so a read on the update signal finds the last drawn frame, as in a cairo window.
constexpr Fit kGpuFit{800, 300, 200, 599, 400, 600, 150, 449};
// A GPU pixel counts as differing from cairo's when a channel is further off than this.
constexpr int kGpuTolerance = 16;

// The document, once start-up has built it.
Main* document() {
    auto root = kite::display::rootClip();
    for (int i = 0; root && i < root->get_numChildren(); ++i)
        if (auto d = rt::cast<DocumentClass>(root->getChildAt(i))) return d.get();
    return nullptr;
}

void click(kite::display::Window* w, int x, int y) {
    native::plat_push_mouse_motion(w->id, x, y, 0, 0);
    native::plat_push_mouse_button(w->id, true, 1, x, y);
    native::plat_push_mouse_button(w->id, false, 1, x, y);
}

uint32_t rgbAt(kite::display::Window* w, int x, int y) {
    auto image = w->readPixels();
    return image ? static_cast<uint32_t>(image->getPixel32(x, y, plat::graphics::PixelFormat::ARGB32)) & 0xFFFFFF
                 : 0xDEAD;
}

// Writes the window's pixels to `path`: width and height, then each pixel as 0xRRGGBB, top row first.
void saveWindow(kite::display::Window* w, const std::string& path) {
    auto image = w->readPixels();
    if (!image) return;
    std::vector<uint32_t> data{static_cast<uint32_t>(image->width), static_cast<uint32_t>(image->height)};
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
            data.push_back(static_cast<uint32_t>(image->getPixel32(x, y, plat::graphics::PixelFormat::ARGB32)) &
                           0xFFFFFF);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                                static_cast<std::streamsize>(data.size() * sizeof(uint32_t)));
}

std::vector<uint32_t> readWindow(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint32_t> data(bytes.size() / sizeof(uint32_t));
    std::memcpy(data.data(), bytes.data(), data.size() * sizeof(uint32_t));
    std::filesystem::remove(path);
    return data;
}

// Lines of the output that start with `prefix`.
int countLines(const std::string& out, const std::string& prefix) {
    int n = 0;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) n += line.rfind(prefix, 0) == 0;
    return n;
}

std::map<std::string, std::string> marks(const std::string& out) {
    std::map<std::string, std::string> m;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("mark ", 0) == 0) {
            size_t eq = line.find('=');
            m[line.substr(5, eq - 5)] = line.substr(eq + 1);
        }
    return m;
}

// Strength of one frequency in a stretch of the first channel (Goertzel), per sample.
double power(const plat::tests::WaveAudio& a, double hz, double from, double to) {
    size_t begin = static_cast<size_t>(std::max(0.0, from) * a.rate), end = static_cast<size_t>(to * a.rate);
    size_t frames = a.samples.size() / static_cast<size_t>(a.channels);
    end = std::min(end, frames);
    if (end <= begin) return 0;
    double k = 2 * std::cos(2 * std::numbers::pi * hz / a.rate), s1 = 0, s2 = 0;
    for (size_t i = begin; i < end; ++i) {
        double s0 = a.samples[i * static_cast<size_t>(a.channels)] + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    double p = s1 * s1 + s2 * s2 - k * s1 * s2;
    return p / static_cast<double>((end - begin) * (end - begin));
}

double peak(const plat::tests::WaveAudio& a, double from, double to) {
    size_t begin = static_cast<size_t>(std::max(0.0, from) * a.rate) * static_cast<size_t>(a.channels);
    size_t end = std::min(a.samples.size(), static_cast<size_t>(to * a.rate) * static_cast<size_t>(a.channels));
    double p = 0;
    for (size_t i = begin; i < end; ++i) p = std::max(p, static_cast<double>(std::fabs(a.samples[i])));
    return p;
}

// Which song a stretch holds: "dawn", "dusk", "silence" or "mixed".
std::string song(const plat::tests::WaveAudio& a, double from, double to) {
    if (peak(a, from, to) < 1e-3) return "silence";
    double dawn = power(a, 220.0, from, to) + power(a, 440.0, from, to);
    double dusk = power(a, 196.0, from, to) + power(a, 293.66, from, to);
    if (dawn > 20 * dusk) return "dawn";
    if (dusk > 20 * dawn) return "dusk";
    return "mixed";
}

// The child's script: waits for the library, checks the fit, clicks through "stop" and "play" to the
// end, restarts, then resizes the window twice. `fitImage` names a file for the window's pixels once
// the loading clip has stopped (`fitOnly` ends the run there). Each step prints what it saw; "mark"
// lines give the wave writer's position in bytes when each keyed frame's script first ran, and at the
// clicks.
void playThrough(Fit fit, const std::string& fitImage = {}, bool fitOnly = false) {
    struct State {
        int step = 0;
        int updates = 0;  // in this step
        bool started = false, restarted = false;
        Clock::time_point since;
        std::map<int, bool> marked;
    };
    auto s = std::make_shared<State>();
    // Each update moves the clock one stage frame on, however long the machine takes: the movie (24
    // frames a second under a stage of 30) then never passes a frame within one stage frame.
    auto clock = std::make_shared<double>(0);
    plat::system::System::pinClock_(0);
    everyUpdate([s, clock, fit, fitImage, fitOnly](int n, kite::display::Window* w) {
        plat::system::System::pinClock_(*clock += 1000.0 / 30);
        Main* m = document();
        if (!m) {
            if (n > 3000) pushClose(w);
            return;
        }
        auto resize = [w](int width, int height) {
            SDL_SetWindowSize(SDL_GetWindowFromID(static_cast<Uint32>(w->id)), width, height);
        };
        auto mark = [](const std::string& name) {
            std::printf("mark %s=%ld\n", name.c_str(), waveBytesSoFar());
            std::fflush(stdout);
        };
        int frame = m->clip ? m->clip->get_currentFrame() : 0;
        auto elapsed = [s] { return std::chrono::duration<double>(Clock::now() - s->since).count(); };
        auto next = [s](int step) {
            s->step = step;
            s->updates = 0;
            s->since = Clock::now();
        };
        ++s->updates;
        switch (s->step) {
            case 0:  // loading until the library is in, then the loading clip plays out
                if (m->stageF != STAGE_F::LOADING_OK) return;
                // Each keyed frame's script marks the capture the first time it runs, then plays its song.
                for (int keyed : {1, demo::piece::kSilenceFrame, demo::piece::kLoopFrame})
                    m->clip->addFrameScript(keyed - 1, [s, m, keyed, mark] {
                        if (!s->marked[keyed]) mark("frame" + std::to_string(keyed));
                        s->marked[keyed] = true;
                        m->fSoundPlay();
                    });
                std::printf("loaded window=%dx%d button=%d\n", w->get_width(), w->get_height(),
                            m->StageButton->get_visible());
                next(1);
                return;
            case 1:  // until the loading clip has stopped (it stops listening then)
                if (m->myLoading->loading->hasEventListener("enterFrame")) return;
                std::printf("fit corner=%06x far=%06x loading frame=%d visible=%d,%d\n", rgbAt(w, 0, 0),
                            rgbAt(w, 639, 479), m->myLoading->loading->get_currentFrame(),
                            m->myLoading->loading->getChildAt(1)->get_visible(),
                            m->myLoading->loading->getChildAt(2)->get_visible());
                if (!fitImage.empty()) saveWindow(w, fitImage);
                if (fitOnly) {
                    pushClose(w);
                    next(9);
                    return;
                }
                mark("click");
                click(w, 320, 240);
                next(2);
                return;
            case 2:
                // The click itself entered frame 1. A click while the movie plays changes nothing.
                if (m->stageF == STAGE_F::MOVIE && !s->started) {
                    s->started = true;
                    std::printf("started frame=%d button=%d loading=%d\n", frame, m->StageButton->get_visible(),
                                m->myLoading->get_visible());
                    click(w, 320, 240);
                }
                if (m->stageF != STAGE_F::STOP) return;
                std::printf("stopped frame=%d button=%d loading=%d\n", frame, m->StageButton->get_visible(),
                            m->myLoading->get_visible());
                click(w, 320, 240);
                next(3);
                return;
            case 3:
                if (m->stageF == STAGE_F::STOP) return;
                std::printf("resumed frame=%d state=%s\n", frame, std::string(nameOf(m->stageF)).c_str());
                next(4);
                return;
            case 4:
                if (m->stageF != STAGE_F::END) return;
                std::printf("end loop=%d button=%d playing=%d\n", m->loopF, m->StageButton->get_visible(),
                            m->clip->get_isPlaying());
                next(5);
                return;
            case 5:  // the movie goes on from the loop point behind the button
                if (elapsed() < 1.2) return;
                mark("restart");
                click(w, 320, 240);
                next(6);
                return;
            case 6:
                if (!s->restarted) {
                    s->restarted = true;
                    std::printf("restarted state=%s loop=%d frame=%d\n", std::string(nameOf(m->stageF)).c_str(),
                                m->loopF, frame);
                }
                if (elapsed() < 0.8) return;
                mark("resize");
                resize(fit.wideWidth, fit.wideHeight);
                next(7);
                return;
            case 7: {  // a few stage frames: the resize has been seen and drawn
                if (s->updates < 6) return;
                int row = fit.wideHeight / 2;
                std::printf("wide %dx%d cols %06x %06x %06x %06x\n", w->get_width(), w->get_height(),
                            rgbAt(w, fit.firstColumn - 1, row), rgbAt(w, fit.firstColumn, row),
                            rgbAt(w, fit.lastColumn, row), rgbAt(w, fit.lastColumn + 1, row));
                resize(fit.tallWidth, fit.tallHeight);
                next(8);
                return;
            }
            case 8: {
                if (s->updates < 6) return;
                int column = fit.tallWidth / 2;
                std::printf("tall %dx%d rows %06x %06x %06x %06x\n", w->get_width(), w->get_height(),
                            rgbAt(w, column, fit.firstRow - 1), rgbAt(w, column, fit.firstRow),
                            rgbAt(w, column, fit.lastRow), rgbAt(w, column, fit.lastRow + 5));
                mark("end");
                pushClose(w);
                next(9);
                return;
            }
        }
    });
}

// What every renderer's run must show: the traces and states, the fit's pixels and the sound.
void expectPlayThrough(const ChildRun& r, const Fit& fit) {
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    const std::string& out = r.out;
    SCOPED_TRACE(out);

    // Loading: the clip waits on frame 1 (the library may be in before the first frame), then it plays
    // out and stops.
    EXPECT_EQ(countLines(out, "Source/MyLoading.cpp:36: loadingStart"), 1);
    EXPECT_EQ(countLines(out, "Source/MyLoading.cpp:42: loadingNext"), 1);
    EXPECT_EQ(countLines(out, "Source/MyLoading.cpp:53: loadingStop"), 1);
    EXPECT_EQ(countLines(out, "Source/MyLoading.cpp:58: totals:12"), 1);
    EXPECT_EQ(countLines(out, "Source/Main.cpp:214: !!! AnimeCompelete !!!"), 1);
    for (const char* key : {"0", "16", "23"})
        EXPECT_EQ(countLines(out, std::string("Source/Main.cpp:219: f:") + key + " add fSoundPlay()"), 1) << key;
    EXPECT_NE(out.find("loaded window=640x480 button=1\n"), std::string::npos);
    // The backdrop fills the design-sized window; the loading clip ended on its next-to-last frame with
    // child 1 shown and child 2 hidden.
    EXPECT_EQ(countLines(out, "fit corner=ffffff"), 0);
    EXPECT_NE(out.find("loading frame=11 visible=1,0\n"), std::string::npos);

    // The clicks: start, a step past "stop" onto "play", the end with its loop point, the restart.
    EXPECT_EQ(countLines(out, "Source/Main.cpp:151: [stageClick]LOADING_OK"), 1);
    EXPECT_NE(out.find("stopped frame=" + std::to_string(demo::piece::kStopFrame) + " button=1 loading=0\n"),
              std::string::npos);
    EXPECT_EQ(countLines(out, "Source/Main.cpp:151: [stageClick]STOP"), 1);
    EXPECT_NE(out.find("resumed frame=" + std::to_string(demo::piece::kStopFrame + 1) + " state=MOVIE\n"),
              std::string::npos);
    EXPECT_NE(out.find("end loop=" + std::to_string(demo::piece::kLoopFrame) + " button=1 playing=1\n"),
              std::string::npos);
    EXPECT_EQ(countLines(out, "Source/Main.cpp:151: [stageClick]END"), 1);
    EXPECT_EQ(countLines(out, "Source/Main.cpp:196: [SecenInit]"), 1);
    EXPECT_EQ(countLines(out, "Source/Main.cpp:151: "), 3) << "no click reached the player while it played";
    EXPECT_NE(out.find("started frame=1 button=0 loading=0\n"), std::string::npos);
    EXPECT_NE(out.find("restarted state=MOVIE loop=-1 frame=1\n"), std::string::npos);

    // The fit: the stage's colour beside and above the scaled scene, the scene from its first column
    // (row) to its last.
    struct Edge {
        const char* format;
        int width, height;
    };
    for (Edge e : {Edge{"wide %dx%d cols %x %x %x %x", fit.wideWidth, fit.wideHeight},
                   Edge{"tall %dx%d rows %x %x %x %x", fit.tallWidth, fit.tallHeight}}) {
        size_t at = out.find(std::string(e.format, 5));
        ASSERT_NE(at, std::string::npos) << e.format;
        std::string line = out.substr(at, out.find('\n', at) - at);
        int width = 0, height = 0;
        unsigned before = 0, first = 0, last = 0, after = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), e.format, &width, &height, &before, &first, &last, &after), 6) << line;
        EXPECT_EQ(width, e.width) << line;
        EXPECT_EQ(height, e.height) << line;
        EXPECT_EQ(before, 0xFFFFFFu) << line;
        EXPECT_NE(first, 0xFFFFFFu) << line;
        EXPECT_NE(last, 0xFFFFFFu) << line;
        EXPECT_EQ(after, 0xFFFFFFu) << line;
    }
    EXPECT_GE(countLines(out, "Source/Main.cpp:277: [Resize]"), 3);

    // The sound, stretch by stretch between the marks.
    ASSERT_TRUE(r.wave) << r.waveError;
    const plat::tests::WaveAudio& a = *r.wave;
    auto m = marks(out);
    for (const char* name : {"click", "frame1", "frame17", "frame24", "restart", "resize", "end"})
        ASSERT_TRUE(m.count(name)) << name;
    double frameBytes = a.channels * (a.isFloat ? 4.0 : a.bits / 8.0);
    auto at = [&](const char* name) { return std::stod(m[name]) / frameBytes / a.rate; };
    EXPECT_EQ(song(a, 0.2, at("click")), "silence");
    EXPECT_EQ(song(a, at("frame1") + 0.1, at("frame17") - 0.05), "dawn");
    EXPECT_EQ(song(a, at("frame17") + 0.08, at("frame24") - 0.05), "silence");
    EXPECT_EQ(song(a, at("frame24") + 0.1, at("restart") - 0.05), "dusk");
    EXPECT_GT(at("restart") - at("frame24"), 1.7) << "dusk lasts past its own 1.5 s";
    EXPECT_EQ(song(a, at("restart") - 0.35, at("restart") - 0.05), "dusk");
    EXPECT_EQ(song(a, at("restart") + 0.15, at("end")), "dawn");
}

TEST(PlayerRunTest, LoadsClicksThroughTheMovieRestartsAndFitsTheWindow) {
    expectPlayThrough(runEntry({kCairo}, [] { playThrough(kCairoFit); },
                               {.tree = Tree::Generated, .wave = true}),
                      kCairoFit);
}

TEST(PlayerRunTest, TheGpuRendererPlaysThePieceAsCairoDoes) {
    namespace fs = std::filesystem;
    std::string stem = (fs::temp_directory_path() / ("player-fit-" + std::to_string(getpid()))).string();
    // No renderer named: the piece's own window attributes ask for the GPU.
    expectPlayThrough(runEntry({}, [stem] { playThrough(kGpuFit, stem + "-gpu"); },
                               {.tree = Tree::Generated, .wave = true}),
                      kGpuFit);
    ChildRun reference = runEntry({kCairo}, [stem] { playThrough(kCairoFit, stem + "-cairo", true); },
                                  {.tree = Tree::Generated});
    ASSERT_EQ(reference.status, 0) << reference.err;
    std::vector<uint32_t> gpu = readWindow(stem + "-gpu"), cairo = readWindow(stem + "-cairo");
    ASSERT_EQ(gpu.size(), 2u + 640 * 480);
    ASSERT_EQ(cairo.size(), gpu.size());
    // The same frame, the loading clip stopped over the waiting scene: only the anti-aliased edges of
    // vector shapes (the hills' outlines, the moon, the loading clip's box) and the glow filter's halo
    // may differ beyond the tolerance, as GPU coverage and blur are not cairo's.
    int differing = 0, largest = 0;
    for (size_t i = 2; i < gpu.size(); ++i) {
        int most = 0;
        for (int shift = 0; shift < 24; shift += 8)
            most = std::max(most, std::abs(int((gpu[i] >> shift) & 0xFF) - int((cairo[i] >> shift) & 0xFF)));
        largest = std::max(largest, most);
        differing += most > kGpuTolerance;
    }
    EXPECT_LT(differing, 640 * 480 / 100) << "largest channel difference " << largest;
}

// A window opened full screen fits the piece to the display from its first frame, as one made full screen
// later does. On the GPU renderer the scene covers the whole window (the headless display is 1024 x 768,
// the piece 640 x 480: scaled by 1.6), a click far from the design size's corner lands on the button, the
// first Alt+Return leaves full screen at the piece's design size, and the second comes back to the same fit.
TEST(PlayerRunTest, AWindowOpenedFullScreenFitsThePieceToTheDisplay) {
    ChildRun r = runEntry({"--window-fullscreen=true"}, [] {
        auto step = std::make_shared<int>(0), updates = std::make_shared<int>(0);
        everyUpdate([step, updates](int n, kite::display::Window* w) {
            Main* m = document();
            // Until the loading clip has stopped over the waiting scene, the button shown.
            if (!m || (*step == 0 && (m->stageF != STAGE_F::LOADING_OK ||
                                      m->myLoading->loading->hasEventListener("enterFrame")))) {
                if (n > 3000) pushClose(w);
                return;
            }
            auto fit = [w, m](const char* when) {
                std::printf("%s full=%d window=%dx%d scale=%g at=%g,%g\n", when, w->get_fullscreen(), w->get_width(),
                            w->get_height(), m->myStage->get_scaleX(), m->myStage->get_x(), m->myStage->get_y());
            };
            auto altReturn = [w] {
                native::plat_push_key_event(w->id, true, SDLK_RETURN, KMOD_LALT);
                native::plat_push_key_event(w->id, false, SDLK_RETURN, KMOD_LALT);
            };
            auto next = [step, updates] {
                ++*step;
                *updates = 0;
            };
            ++*updates;
            switch (*step) {
                case 0: {
                    SDL_Rect display{};
                    SDL_GetDisplayBounds(0, &display);
                    std::printf("display=%dx%d\n", display.w, display.h);
                    fit("opened");
                    // Past the design size's corner: the scene's night sky, not the stage's white.
                    uint32_t corner = rgbAt(w, 1020, 4);
                    const char* seen = corner == 0xFFFFFF ? "white" : corner == 0xDEAD ? "unread" : "scene";
                    std::printf("far corner=%s\n", seen);
                    click(w, 1000, 740);
                    next();
                    return;
                }
                case 1:
                    if (m->stageF == STAGE_F::MOVIE || *updates > 300) {
                        std::printf("state=%s\n", std::string(nameOf(m->stageF)).c_str());
                        altReturn();
                        next();
                    }
                    return;
                case 2:
                case 3:
                    if (*updates < 3) return;
                    fit(*step == 2 ? "left" : "back");
                    if (*step == 2) altReturn();
                    else pushClose(w);
                    next();
                    return;
            }
        });
    }, {.tree = Tree::Generated});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    std::string out;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Source/", 0) != 0) out += line + "\n";
    EXPECT_EQ(out,
              "display=1024x768\n"
              "opened full=1 window=1024x768 scale=1.6 at=0,0\n"
              "far corner=scene\n"
              "state=MOVIE\n"
              "left full=0 window=640x480 scale=1 at=0,0\n"
              "back full=1 window=1024x768 scale=1.6 at=0,0\n");
}

// ---- Fixtures: the generated tree with one thing changed, written in the child before start-up.

// The main library again, its document edited.
void writeMainLibrary(const std::function<std::string(std::string)>& edit) {
    demo::Library l = demo::mainLibrary();
    for (demo::Asset& a : l.assets)
        if (a.path == "vorpelline.json") {
            std::string text = edit(std::string(a.bytes.begin(), a.bytes.end()));
            a.bytes.assign(text.begin(), text.end());
        }
    demo::writeFile("lib/vorpelline.zip", l.bundle());
}

// The document's "root" set to another position.
std::string withRoot(std::string document, int root) {
    size_t at = document.find("\"root\":");
    size_t end = document.find(',', at);
    return document.replace(at, end - at, "\"root\":" + std::to_string(root));
}

// Replaces the data file, keeping the rest of the tree.
void writeDataFile(const std::string& text) {
    demo::Library defaults = demo::defaultLibrary();
    for (demo::Asset& a : defaults.assets)
        if (a.path == "data/vorpelline.dat") a.bytes.assign(text.begin(), text.end());
    for (const demo::Asset& a : defaults.assets) demo::writeFile(a.path, a.bytes);
    demo::writeFile("manifest/default.json", defaults.manifest(".."));
}

// Lets the run go `updates` updates once the main library's load has answered (clicking the stage centre
// on update `clickAt`, when given), then prints the player's state and closes.
void runFor(int updates, int clickAt = -1) {
    auto clock = std::make_shared<double>(0);
    plat::system::System::pinClock_(0);
    auto started = std::make_shared<int>(0);
    everyUpdate([clock, started, updates, clickAt](int n, kite::display::Window* w) {
        plat::system::System::pinClock_(*clock += 1000.0 / 30);
        Main* m = document();
        // The main library is read on a worker, which a busy machine may hold up for many frames: the
        // updates count from its answer (the player leaves LOADING, or traces the failure).
        if (!m || (*started == 0 && m->stageF == STAGE_F::LOADING &&
                   outputSoFar().find("Source/Main.cpp:210:") == std::string::npos)) {
            if (n > 3000) pushClose(w);
            return;
        }
        int k = ++*started;
        if (k == clickAt) click(w, 320, 240);
        if (k < updates) return;
        std::printf("state=%s button=%d frame=%d playing=%d song=%s\n", std::string(nameOf(m->stageF)).c_str(),
                    m->StageButton->get_visible(), m->clip->get_currentFrame(), m->clip->get_isPlaying(),
                    m->mySound->soundfile.str().c_str());
        pushClose(w);
    });
}

// The player stays loading, as it always did, but the listener is told why: on standard error (and in a
// box where a desktop is), with the reader's own reason naming the file, and where the player looks for
// its files when the file is not there.
TEST(PlayerFaultsTest, TheLibraryFailingLeavesThePlayerLoadingAndSaysWhy) {
    const std::string noBundle = "There is no asset library with an ID of \"vorpelline\"";
    const std::string readsHere = "The player reads lib/, manifest/ and data/ from the folder it is started in, here ";
    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::string trace;
        std::string told;  // standard error, up to the folder's name
    };
    const Case cases[] = {
        {"root is a shape", [] { writeMainLibrary([](std::string d) { return withRoot(d, 3); }); },
         "Source/Main.cpp:210: !!! AnimeError : ", ""},
        {"no main bundle", [] { std::filesystem::remove("lib/vorpelline.zip"); },
         "Source/Main.cpp:210: !!! AnimeError : " + noBundle, "Cannot load file: ./lib/vorpelline.zip\n" + readsHere},
        {"empty main bundle", [] { demo::writeFile("lib/vorpelline.zip", ""); },
         "Source/Main.cpp:210: !!! AnimeError : " + noBundle, "Cannot load file: ./lib/vorpelline.zip\n"},
        {"main bundle cut short",
         [] {
             std::vector<std::uint8_t> bundle = demo::mainLibrary().bundle();
             bundle.resize(bundle.size() / 2);
             demo::writeFile("lib/vorpelline.zip", bundle);
         },
         "Source/Main.cpp:210: !!! AnimeError : " + noBundle, "./lib/vorpelline.zip: "},
        {"document cut short", [] { writeMainLibrary([](std::string d) { return d.substr(0, d.size() - 200); }); },
         "Source/Main.cpp:210: !!! AnimeError : Invalid JSON in vorpelline.json at line ",
         "Invalid JSON in vorpelline.json at line "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto spoil = c.spoil;
        ChildRun r = runEntry({kCairo}, [spoil] {
            spoil();
            runFor(30, 10);
        }, {.tree = Tree::Generated});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(countLines(r.out, c.trace), 1) << r.out;
        // One report, and the traced reason is what the listener reads when the registry kept no other.
        EXPECT_EQ(r.err.rfind(c.told, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1 + (c.told.find(readsHere) != std::string::npos))
            << r.err;
        if (c.told.empty()) {
            EXPECT_NE(r.out.find(c.trace + r.err.substr(0, r.err.size() - 1)), std::string::npos) << r.err;
        }
        // Still loading, the button hidden: the click reached nothing.
        EXPECT_NE(r.out.find("state=LOADING button=0 frame=1"), std::string::npos) << r.out;
        EXPECT_EQ(countLines(r.out, "Source/Main.cpp:151:"), 0) << r.out;
        EXPECT_GE(countLines(r.out, "Source/MyLoading.cpp:66: current:1"), 29) << "one a stage frame";
        EXPECT_EQ(countLines(r.out, "Source/MyLoading.cpp:66: current:"),
                  countLines(r.out, "Source/MyLoading.cpp:66: current:1"));
    }
}

TEST(PlayerFaultsTest, BadStartUpFilesEndTheProcess) {
    struct Case {
        const char* name;
        std::function<void()> spoil;
        const char* error;
    };
    const Case cases[] = {
        {"loading clip missing",
         [] {
             demo::Library l = demo::loadingLibrary();
             for (demo::Asset& a : l.assets)
                 if (a.path == "loading.json") {
                     std::string text = withRoot(std::string(a.bytes.begin(), a.bytes.end()), 3);
                     a.bytes.assign(text.begin(), text.end());
                 }
             demo::writeFile("lib/loading.zip", l.bundle());
         },
         "Invalid loading library: child 0 of its root clip is missing or not a movie clip\n"},
        {"design width 0", [] { writeDataFile("{\"width\":0,\"height\":480}\n{}\n"); },
         "Invalid design size in data/vorpelline.dat at line 1\n"},
        {"no height", [] { writeDataFile("{\"width\":640}\n{}\n"); },
         "Invalid design size in data/vorpelline.dat at line 1\n"},
        {"song table cut short", [] { writeDataFile("{\"width\":640,\"height\":480}\n{\"0\":\"dawn\",\"16\":\"no\n"); },
         "Invalid JSON in data/vorpelline.dat at line 2, column 18: A string is opened, but never closed.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto spoil = c.spoil;
        ChildRun r = runEntry({kCairo}, [spoil] {
            spoil();
            runFor(5);
        }, {.tree = Tree::Generated});
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, c.error);
    }
}

// A song that cannot play leaves silence as before, now with one warning naming it and why; the piece
// plays on. A data file that keys no song says so once.
TEST(PlayerFaultsTest, SongsThatCannotPlayAreNamedOnce) {
    const std::string dawn = "[player.SongPlayer] WARNING: Cannot play the song data/audio/dawn.ogg: ";
    const std::string noSongs = "[player.Main] WARNING: No songs in data/vorpelline.dat";
    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::string warning;  // the start of the one warning line
        const char* reason;   // in that line
    };
    const Case cases[] = {
        {"missing", [] { std::filesystem::remove("data/audio/dawn.ogg"); }, dawn, "data/audio/dawn.ogg"},
        {"empty", [] { demo::writeFile("data/audio/dawn.ogg", ""); }, dawn, "data/audio/dawn.ogg"},
        {"cut short",
         [] {
             std::ifstream in("data/audio/dawn.ogg", std::ios::binary);
             std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
             demo::writeFile("data/audio/dawn.ogg", bytes.substr(0, 200));
         },
         dawn, ""},
        {"one line", [] { writeDataFile("{\"width\":640,\"height\":480}\n"); }, noSongs, ""},
        {"no keys", [] { writeDataFile("{\"width\":640,\"height\":480}\n{}\n"); }, noSongs, ""},
        {"not a table", [] { writeDataFile("{\"width\":640,\"height\":480}\n[\"dawn\"]\n"); }, noSongs, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto spoil = c.spoil;
        // The movie stops on its "stop" frame: its first song was asked for and failed.
        ChildRun r = runEntry({kCairo}, [spoil] {
            spoil();
            runFor(20, 2);
        }, {.tree = Tree::Generated});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(countLines(r.out, c.warning), 1) << r.out;
        EXPECT_EQ(countLines(r.out, "[player."), 1) << r.out;
        size_t at = r.out.find(c.warning);
        if (at != std::string::npos) {
            EXPECT_NE(r.out.substr(at, r.out.find('\n', at) - at).find(c.reason), std::string::npos) << r.out;
        }
        EXPECT_NE(r.out.find("state=STOP button=1 frame=12 playing=0"), std::string::npos) << r.out;
    }
}

TEST(PlayerFaultsTest, WithoutALoopPointThePassStopsOnTheNextToLastFrame) {
    ChildRun r = runEntry({kCairo}, [] {
        writeMainLibrary([](std::string d) {
            d.replace(d.find("\"label\":\"loop\""), 14, "\"label\":\"lop\"");
            d.replace(d.find("\"label\":\"stop\""), 14, "\"label\":\"top\"");
            return d;
        });
        // 48 frames at 24 a second under 30 stage frames: frame 47 comes on the 59th frame after the click.
        runFor(80, 2);
    }, {.tree = Tree::Generated});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("state=END button=1 frame=" + std::to_string(demo::piece::kFrames - 1) + " playing=0"),
              std::string::npos)
        << r.out;
}

TEST(PlayerFaultsTest, DataFileKeysInstallAsTheyRead) {
    ChildRun r = runEntry({kCairo}, [] {
        // "5" plays on frame 6; "abc" installs on frame 1, which reads member "0"; "007" installs on
        // frame 8, whose member "7" is missing; 99 lies past the last frame.
        writeDataFile("{\"width\":640,\"height\":480}\n{\"0\":\"dawn\",\"5\":\"dusk\",\"abc\":\"none\",\"007\":\"dawn\","
                      "\"99\":\"dawn\"}\n");
        runFor(20, 2);  // the movie stops on its "stop" frame, 12
    }, {.tree = Tree::Generated});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* key : {"0", "5", "abc", "007", "99"})
        EXPECT_EQ(countLines(r.out, std::string("Source/Main.cpp:219: f:") + key + " add fSoundPlay()"), 1) << key;
    // Frames 1, 6 and 8 ran their scripts; frame 8 found no song and warned once.
    EXPECT_EQ(countLines(r.out, "Source/Main.cpp:233: [fSoundPlay]"), 3) << r.out;
    EXPECT_EQ(countLines(r.out, "[player.Main] WARNING: No song for frame index 7"), 1) << r.out;
    EXPECT_NE(r.out.find("state=STOP button=1 frame=12 playing=0 song=data/audio/dusk.ogg"), std::string::npos)
        << r.out;
}

}  // namespace
}  // namespace player
