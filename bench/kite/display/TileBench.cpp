// Tiles beside plain loops doing the same work: 100k `x` writes on the tiles of one container against
// writes into plain structs, the texture coordinates of 100k tileset rectangles against a loop of the
// same divisions, and a 100k-rectangle tileset built by addRect against the same table appended raw.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "kite/display/BitmapData.h"
#include "kite/display/TileContainer.h"
#include "kite/display/Tileset.h"

namespace {

using kite::display::BitmapData;
using kite::display::Tile;
using kite::display::TileContainer;
using kite::display::Tileset;
using kite::geom::Rectangle;

constexpr int kTiles = 100000;

void tileX(benchmark::State& state) {
    auto group = rt::make<TileContainer>();
    std::vector<Tile*> tiles;
    for (int i = 0; i < kTiles; ++i) tiles.push_back(group->addTile(rt::make<Tile>(0, i)).get());
    double step = 0;
    for (auto _ : state) {
        step += 1;
        for (Tile* t : tiles) t->set_x(t->get_x() + step);
        // The renderer's walk lowers the flags once a frame.
        for (Tile* t : tiles) t->dirty_ = false;
        group->dirty_ = false;
    }
    benchmark::DoNotOptimize(tiles.back()->get_x());
}

// The plain record of a placed rectangle and its change flag.
struct Placed {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool dirty = false;
};

void tileXBaseline(benchmark::State& state) {
    std::vector<Placed> items(kTiles);
    for (int i = 0; i < kTiles; ++i) items[size_t(i)].tx = i;
    double step = 0;
    for (auto _ : state) {
        step += 1;
        for (Placed& p : items) {
            p.tx += step;
            p.dirty = true;
        }
        for (Placed& p : items) p.dirty = false;
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(items.back().tx);
}

std::vector<std::optional<Rectangle>> rects() {
    std::vector<std::optional<Rectangle>> out;
    for (int i = 0; i < kTiles; ++i) out.emplace_back(Rectangle((i % 64) * 16, (i / 64 % 64) * 16, 16, 16));
    return out;
}

// Replacing the bitmap recomputes every record's coordinates.
void uvRecompute(benchmark::State& state) {
    auto bitmaps = std::vector{rt::make<BitmapData>(1024, 1024), rt::make<BitmapData>(1024, 512)};
    auto tileset = rt::make<Tileset>(nullptr, rects());
    size_t i = 0;
    for (auto _ : state) tileset->set_bitmapData(bitmaps[++i & 1]);
    benchmark::DoNotOptimize(tileset->data_.back().uvHeight_);
}

// A tileset built rectangle by rectangle, keeping each one's values as given too.
void uvAddRect(benchmark::State& state) {
    auto bitmap = rt::make<BitmapData>(1024, 1024);
    std::vector<std::optional<Rectangle>> list = rects();
    for (auto _ : state) {
        auto tileset = rt::make<Tileset>(bitmap);
        for (const auto& r : list) tileset->addRect(&*r);
        benchmark::DoNotOptimize(tileset->data_.back().uvHeight_);
    }
}

// A double truncated to 32 bits as the tileset must: NaN gives 0, values beyond the range saturate
// (a bare cast is undefined there).
int32_t truncSaturated(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return INT32_MAX;
    if (d <= -2147483648.0) return INT32_MIN;
    return int32_t(d);
}

// The raw way to build the same table: the values as given appended to one array, and a record of the
// truncated rectangle and its four quotients appended to another, both grown from empty.
void addRectBaseline(benchmark::State& state) {
    struct Record {
        int32_t height, width, x, y;
        double uvHeight, uvWidth, uvX, uvY;
    };
    std::vector<std::optional<Rectangle>> list = rects();
    const double w = 1024, h = 1024;
    for (auto _ : state) {
        std::vector<double> values;
        std::vector<Record> records;
        for (const auto& r : list) {
            values.insert(values.end(), {r->x, r->y, r->width, r->height});
            const int32_t x = truncSaturated(r->x), y = truncSaturated(r->y), rw = truncSaturated(r->width),
                          rh = truncSaturated(r->height);
            records.push_back({rh, rw, x, y, (y + int64_t(rh)) / h, (x + int64_t(rw)) / w, x / w, y / h});
        }
        benchmark::DoNotOptimize(records.back().uvHeight);
        benchmark::DoNotOptimize(values.back());
    }
}

void uvBaseline(benchmark::State& state) {
    struct Box {
        int32_t x, y, width, height;
    };
    std::vector<Box> boxes;
    for (const auto& r : rects()) boxes.push_back({int32_t(r->x), int32_t(r->y), int32_t(r->width), int32_t(r->height)});
    std::vector<double> uv(boxes.size() * 4);
    double w = 1024, h = 1024;
    for (auto _ : state) {
        h = h == 1024 ? 512 : 1024;
        for (size_t i = 0; i < boxes.size(); ++i) {
            const Box& b = boxes[i];
            uv[i * 4] = b.x / w;
            uv[i * 4 + 1] = b.y / h;
            uv[i * 4 + 2] = (b.x + b.width) / w;
            uv[i * 4 + 3] = (b.y + b.height) / h;
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(uv.back());
}

BENCHMARK(tileXBaseline)->Name("TileX100k/baseline");
BENCHMARK(tileX)->Name("TileX100k/tiles");
BENCHMARK(uvBaseline)->Name("TileUV100k/baseline");
BENCHMARK(uvRecompute)->Name("TileUV100k/setBitmapData");
BENCHMARK(addRectBaseline)->Name("TileAddRect100k/baseline");
BENCHMARK(uvAddRect)->Name("TileAddRect100k/addRect");

}  // namespace
