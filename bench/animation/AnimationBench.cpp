// A large generated library loaded from its zip bytes, beside raw zlib inflate of its document plus
// simdjson's parse of it and the symbols read into plain structs; and a timeline step over 200
// children, beside applying that frame's records to the children directly.
#include <benchmark/benchmark.h>
#include <simdjson.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "AllocCounter.h"
#include "animation/AnimationFrame.h"
#include "animation/AnimationLibrary.h"
#include "animation/AnimationSpriteSymbol.h"
#include "animation/AnimationTimeline.h"
#include "animation/Classes.h"
#include "demo/AssetSet.h"
#include "kite/Classes.h"
#include "kite/display/MovieClip.h"
#include "kite/filters/BitmapFilter.h"
#include "kite/geom/Transform.h"
#include "plat/Classes.h"
#include "plat/app/Future.h"
#include "plat/utils/Bytes.h"
#include "runtime/Registry.h"

namespace {

// Used both to write the document and to walk its records. Child i shows symbol i + 1, so this
// must not exceed the 1,000 shapes that document() defines.
constexpr int kChildren = 200;

// The static guard makes a second call do nothing. Without it each benchmark would reset the
// registry again while objects of the registered classes may still exist.
void registerAll() {
    static const bool done = [] {
        rt::Registry::reset();
        plat::registerClasses();
        kite::registerClasses();
        animation::registerClasses();
        return true;
    }();
    (void)done;
}

// Only the last two numbers, the translation, vary. Child 3 in frame index 2 gets x = 3 * 20 + 2 *
// 20 = 100 and y = 30, so each frame moves every child 20 to the right.
std::string matrix(int i, int frame) {
    return "[1,0,0,1," + std::to_string(i * 20 + frame * 20) + "," + std::to_string(i * 10) + "]";
}

// 1,000 shapes of twenty commands and a root sprite placing 200 of them over three frames.
std::string document() {
    std::string symbols;
    for (int s = 1; s <= 1000; ++s) {
        symbols += "{\"type\":4,\"id\":" + std::to_string(s) + ",\"className\":\"s" + std::to_string(s) +
                   "\",\"commands\":[1,16711680,1,8,0,0";
        for (int k = 0; k < 3; ++k) symbols += ",7," + std::to_string(200 * k) + ",400,4,10,20,30,40";
        // The trailing comma is valid JSON only because the sprite is always appended after the
        // last shape.
        symbols += ",5]},\n";
    }
    std::string frames[3];
    for (int i = 0; i < kChildren; ++i) {
        std::string n = std::to_string(i + 1);
        // The first frame's records name a symbol and a depth. Those of the two later frames refer
        // to the same child by id alone and carry just what changes.
        frames[0] += std::string(i ? "," : "") + "{\"type\":0,\"id\":" + n + ",\"symbol\":" + n + ",\"depth\":" + n +
                     ",\"matrix\":" + matrix(i, 0) + "}";
        // The fourth colour number is 11 at index 1 and 12 at index 2, so colour as well as
        // position differs from one step to the next.
        for (int f = 1; f < 3; ++f)
            frames[f] += std::string(i ? "," : "") + "{\"type\":1,\"id\":" + n + ",\"matrix\":" + matrix(i, f) +
                         ",\"colorTransform\":[20,20,20," + std::to_string(10 + f) + ",0,0,0,0]}";
    }
    symbols += "{\"type\":5,\"id\":5000,\"frames\":[{\"objects\":[" + frames[0] + "]},{\"objects\":[" + frames[1] +
               "]},{\"objects\":[" + frames[2] + "]}]}";
    return "{\"frameRate\":30,\"root\":1000,\"symbols\":[" + symbols + "]}";
}

// One text packed in two ways: as a library bundle for the loader, and as a bare deflate stream
// for the baseline. Both therefore read the same document. The member initialiser fills text
// before the constructor body uses it.
struct Fixture {
    std::string text = document();
    rt::Ref<plat::utils::Bytes> zip;
    std::vector<unsigned char> deflated;
    Fixture() {
        demo::Library l("big");
        l.libraryType = "animation.AnimationLibrary";
        l.libraryArgs = {"big.json", "bench"};
        l.add("big.json", "TEXT", text);
        std::vector<std::uint8_t> bytes = l.bundle();
        zip = plat::utils::Bytes::alloc(static_cast<int32_t>(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), zip->getData());
        z_stream z{};
        // Negative window bits produce raw deflate data with no zlib header or checksum.
        // Library_baseline must pass the same value to inflateInit2, or it could not read the
        // stream.
        deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        // deflateBound gives the worst-case size, so a single call with Z_FINISH can complete. The
        // buffer is then cut to the bytes really written.
        deflated.resize(deflateBound(&z, text.size()));
        z.next_in = reinterpret_cast<Bytef*>(text.data());
        z.avail_in = static_cast<uInt>(text.size());
        z.next_out = deflated.data();
        z.avail_out = static_cast<uInt>(deflated.size());
        deflate(&z, Z_FINISH);
        deflated.resize(z.total_out);
        deflateEnd(&z);
    }
};
// Built on the first call and shared by all later ones, so callers must leave it unchanged.
const Fixture& fixture() {
    static Fixture f;
    return f;
}

// Heap allocations per pass, beside the time.
void countAllocations(benchmark::State& state, size_t before) {
    // Call this after the timing loop, with the counter value read before it. If 3,000 allocations
    // happened over 10 iterations, it reports 300.
    state.counters["allocs"] =
        static_cast<double>(bench::allocations.load() - before) / static_cast<double>(state.iterations());
}

void Library_loadFromBytes(benchmark::State& state) {
    registerAll();
    size_t before = bench::allocations.load();
    for (auto _ : state) {
        rt::Ref<animation::AnimationLibrary> library;
        // The callback writes to a local by reference, and the check that follows accepts only a
        // load that has finished by then.
        animation::AnimationLibrary::loadFromBytes(fixture().zip)->onComplete(
            [&](rt::Dynamic v) { library = v.as<animation::AnimationLibrary>(); });
        if (!library) state.SkipWithError("the library did not load");
        benchmark::DoNotOptimize(library);
        // Unloading sits inside the timed loop, just as the baseline destroys its kept symbols at
        // the end of each pass.
        library->unload();
    }
    countAllocations(state, before);
}
// The text before the slash names the group, and the reporter in BenchMain.cpp divides this time
// by that of "Library/baseline".
BENCHMARK(Library_loadFromBytes)->Name("Library/loadFromBytes")->Unit(benchmark::kMillisecond);

// What the library keeps of each symbol, in plain structs: its type, id, class name and drawing
// commands, and for a sprite its frames' placement records (matrix and colour transform when given).
struct Placement {
    // An update record has no symbol or depth, so both stay 0 there.
    int64_t type = 0, id = 0, symbol = 0, depth = 0;
    std::vector<double> matrix, colorTransform;
};
struct Symbol {
    int64_t type = 0, id = 0;
    std::string className;
    std::vector<double> commands;
    // One list of records per frame; a shape leaves it empty.
    std::vector<std::vector<Placement>> frames;
};

// The numbers of an array field; none when the field is absent.
std::vector<double> numbers(simdjson::simdjson_result<simdjson::dom::element> field) {
    std::vector<double> out;
    simdjson::dom::array a;
    // The lookup's own error passes through get(), so an absent field needs no separate test by
    // the caller.
    if (field.get(a) == simdjson::SUCCESS) {
        out.reserve(a.size());
        for (auto v : a) out.push_back(double(v));
    }
    return out;
}

// Copies everything out, because simdjson's elements point into the parser's storage and the next
// parse overwrites it. Type and id are required, and their conversion throws when they are
// missing; the other symbol fields go through get(), which lets them be absent.
std::vector<Symbol> keepSymbols(simdjson::dom::element doc) {
    std::vector<Symbol> symbols;
    for (simdjson::dom::object o : doc["symbols"].get_array()) {
        // The reference holds for the whole turn of the loop, since nothing else is appended to
        // the vector until the next turn.
        Symbol& s = symbols.emplace_back();
        s.type = int64_t(o["type"]);
        s.id = int64_t(o["id"]);
        std::string_view name;
        if (o["className"].get(name) == simdjson::SUCCESS) s.className = name;
        s.commands = numbers(o["commands"]);
        simdjson::dom::array frames;
        if (o["frames"].get(frames) != simdjson::SUCCESS) continue;
        for (simdjson::dom::object f : frames) {
            std::vector<Placement>& records = s.frames.emplace_back();
            for (simdjson::dom::object r : f["objects"].get_array()) {
                Placement& p = records.emplace_back();
                p.type = int64_t(r["type"]);
                p.id = int64_t(r["id"]);
                // Shared by both optional lookups and read only after a successful one.
                int64_t v;
                if (r["symbol"].get(v) == simdjson::SUCCESS) p.symbol = v;
                if (r["depth"].get(v) == simdjson::SUCCESS) p.depth = v;
                p.matrix = numbers(r["matrix"]);
                p.colorTransform = numbers(r["colorTransform"]);
            }
        }
    }
    return symbols;
}

void Library_baseline(benchmark::State& state) {
    // Kept outside the loop so that its buffers are reused from pass to pass.
    simdjson::dom::parser parser;
    size_t before = bench::allocations.load();
    for (auto _ : state) {
        // The unpacked size is known beforehand, so one inflate call with Z_FINISH can write the
        // whole text.
        std::string out(fixture().text.size(), '\0');
        z_stream z{};
        inflateInit2(&z, -MAX_WBITS);
        z.next_in = const_cast<Bytef*>(fixture().deflated.data());
        z.avail_in = static_cast<uInt>(fixture().deflated.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        inflate(&z, Z_FINISH);
        inflateEnd(&z);
        simdjson::dom::element doc;
        if (parser.parse(out).get(doc)) state.SkipWithError("simdjson refused the document");
        std::vector<Symbol> kept = keepSymbols(doc);
        benchmark::DoNotOptimize(kept);
    }
    countAllocations(state, before);
}
BENCHMARK(Library_baseline)->Name("Library/baseline")->Unit(benchmark::kMillisecond);

// Each timeline benchmark builds its own, so the child state left by one does not reach the other.
// Classes are registered before the library is made, and the document is read before a clip is
// asked for.
struct Clip {
    rt::Ref<animation::AnimationLibrary> library;
    rt::Ref<kite::display::MovieClip> clip;
    Clip() {
        registerAll();
        library = rt::make<animation::AnimationLibrary>(rt::String("doc"), rt::String("step"));
        library->readDocument_(rt::String(fixture().text));
        clip = library->getMovieClip(rt::String(""));
        clip->stop();
    }
};

// Two forward steps a round: frame 1 to 2, then 2 to 3, each applying 200 update records.
void Timeline_step(benchmark::State& state) {
    Clip c;
    // The cast is unchecked: it relies on the library giving its clips an AnimationTimeline.
    auto& timeline = static_cast<animation::AnimationTimeline&>(*c.clip->timeline_);
    for (auto _ : state) {
        // Every round ends on frame 3. Setting the previous frame back to 1 makes the next call a
        // step forward again, without replaying frame 1.
        timeline.previousFrame_ = 1;
        timeline.enterFrame(2);
        timeline.enterFrame(3);
    }
}
BENCHMARK(Timeline_step)->Name("Timeline/step");

// The same records applied straight to the children: matrix, colour transform, transform, filters.
void Timeline_baseline(benchmark::State& state) {
    Clip c;
    const auto& frames = c.library->root->frames;
    for (auto _ : state) {
        // The array counts from 0, so indexes 1 and 2 are the frames 2 and 3 that Timeline_step
        // enters. One iteration is 400 updates in both benchmarks.
        for (int f = 1; f < 3; ++f) {
            const auto& objects = *frames[f]->objects;
            for (int i = 0; i < kChildren; ++i) {
                // Pairing by index relies on child i being the one that record i describes;
                // document() writes its records in rising order of id and depth.
                kite::display::DisplayObject& child = *c.clip->getChildAt(i);
                rt::Ref<kite::geom::Transform> t = child.get_transform();
                t->set_matrix(&*objects[i]->matrix);
                t->set_colorTransform(&*objects[i]->colorTransform);
                child.set_transform(t);
                // The records carry no filters, so each child gets an empty list.
                child.set_filters({});
            }
        }
    }
}
BENCHMARK(Timeline_baseline)->Name("Timeline/baseline");

}  // namespace
