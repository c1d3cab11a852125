/*
 * Pins down how tilesets, tiles and tile containers behave, through their C++ members and again by
 * name through the runtime's reflection. The tile tests share a pattern: they clear dirty flags by
 * hand, make one change and look at which tiles and containers were marked. Their fixture hangs a
 * one-rectangle tileset on a root container, and the container fixture derives from it and adds
 * four numbered tiles and a separate group. A new tile starts out dirty, so flags have to be
 * cleared before a write if the marks it leaves are to mean anything.
 */
#include "kite/display/Tile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

#include "kite/KiteTest.h"
#include "kite/display/BitmapData.h"
#include "kite/display/Shader.h"
#include "kite/display/TileContainer.h"
#include "kite/display/Tileset.h"
#include "runtime/Convert.h"
#include "runtime/Reflect.h"
#include "runtime/Type.h"

namespace kite::display {
namespace {

using geom::Rectangle;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct TilesetTest : KiteTest {
    rt::Ref<BitmapData> bitmap(int w, int h) { return rt::make<BitmapData>(w, h); }
};

// The last two values are edges, not extents: uvWidth_ holds the right edge and uvHeight_ the
// bottom edge, each as a fraction of the bitmap.
void expectUVs(const TileData& d, double x, double y, double right, double bottom) {
    EXPECT_DOUBLE_EQ(d.uvX_, x);
    EXPECT_DOUBLE_EQ(d.uvY_, y);
    EXPECT_DOUBLE_EQ(d.uvWidth_, right);
    EXPECT_DOUBLE_EQ(d.uvHeight_, bottom);
}

void expectRect(const Rectangle& r, double x, double y, double w, double h) {
    EXPECT_DOUBLE_EQ(r.x, x);
    EXPECT_DOUBLE_EQ(r.y, y);
    EXPECT_DOUBLE_EQ(r.width, w);
    EXPECT_DOUBLE_EQ(r.height, h);
}

TEST_F(TilesetTest, TextureCoordinatesFollowTheBitmap) {
    // On 256 × 128 the left edge is 32/256 = 0.125 and the top 64/128 = 0.5. The right edge is (32
    // + 32)/256 = 0.25 and the bottom (64 + 16)/128 = 0.625.
    auto tileset = rt::make<Tileset>(bitmap(256, 128), std::vector<std::optional<Rectangle>>{Rectangle(32, 64, 32, 16)});
    expectUVs(tileset->data_[0], 0.125, 0.5, 0.25, 0.625);

    // Without a bitmap the coordinates wait at 0 for one; taking none away keeps them.
    auto later = rt::make<Tileset>();
    Rectangle r(10, 10, 20, 20);
    EXPECT_EQ(later->addRect(&r), 0);
    expectUVs(later->data_[0], 0, 0, 0, 0);
    // Setting a bitmap recomputes the rectangles already added: 10/100, 10/50, 30/100 and 30/50.
    later->set_bitmapData(bitmap(100, 50));
    expectUVs(later->data_[0], 0.1, 0.2, 0.3, 0.6);
    later->set_bitmapData(nullptr);
    expectUVs(later->data_[0], 0.1, 0.2, 0.3, 0.6);
}

TEST_F(TilesetTest, RectanglesAreTruncatedButKeptAsGiven) {
    auto tileset = rt::make<Tileset>();
    Rectangle fractional(0.5, 0, 10.7, 10), whole(0, 0, 10, 10);
    // The rectangle is stored twice: as whole pixels in data_, and as the given doubles in
    // rectData, four values each in the order x, y, width, height.
    tileset->addRect(&fractional);
    const TileData& d = tileset->data_[0];
    EXPECT_EQ(std::vector<int32_t>({d.x, d.y, d.width, d.height}), std::vector<int32_t>({0, 0, 10, 10}));
    ASSERT_EQ(tileset->rectData->get_length(), 4);
    EXPECT_EQ(tileset->rectData->get(0), 0.5);
    EXPECT_EQ(tileset->rectData->get(2), 10.7);
    // Lookups compare against the whole pixels, so the rectangle just added is not found under its
    // own fractions, while its truncated form is.
    EXPECT_FALSE(tileset->hasRect(&fractional));
    EXPECT_TRUE(tileset->hasRect(&whole));
    // A list made fixed takes no values, while the rectangle still gets its id.
    tileset->rectData->fixed = true;
    EXPECT_EQ(tileset->addRect(&whole), 1);
    EXPECT_EQ(tileset->rectData->get_length(), 4);
    tileset->rectData->fixed = false;
    // The next values go to indexes 4 to 7 although this rectangle has id 2, because id 1 left
    // none behind. From here on, id × 4 no longer finds a rectangle's values in rectData.
    tileset->addRect(&fractional);
    ASSERT_EQ(tileset->rectData->get_length(), 8);
    EXPECT_EQ(tileset->rectData->get(4), 0.5);
    EXPECT_EQ(tileset->rectData->get(7), 10);

    // Outside values truncate through the runtime's conversion: NaN is 0, huge values saturate.
    struct Case {
        double value;
        int32_t stored;
    };
    // The smallest int32_t is written as a subtraction so that the expression stays an int;
    // 2147483648 alone does not fit one.
    for (Case c : {Case{kNaN, 0}, Case{-2.9, -2}, Case{2.9, 2}, Case{1e300, 2147483647}, Case{-kInf, -2147483647 - 1}}) {
        Rectangle rect(c.value, 0, c.value, 1);
        TileData data(&rect);
        EXPECT_EQ(data.x, c.stored) << c.value;
        EXPECT_EQ(data.width, c.stored) << c.value;
    }
    // The right edge of saturated values is summed without overflow.
    Rectangle huge(1e300, 0, 1e300, 1);
    TileData data(&huge);
    // Dividing by 1 leaves the bare sum of x and width, 2147483647 + 2147483647 = 4294967294,
    // which is beyond int32_t. The addition therefore has to happen in a wider type.
    data.update_(1, 1);
    EXPECT_EQ(data.uvWidth_, 2.0 * 2147483647);
    // A bitmap of no size gives the floating-point quotients.
    Rectangle one(1, 0, 1, 0);
    TileData flat(&one);
    // The left edge is 1/0, which is infinity, and the top is 0/0, which is NaN. NaN equals
    // nothing, not even itself, so it needs isnan rather than a comparison.
    flat.update_(0, 0);
    EXPECT_EQ(flat.uvX_, kInf);
    EXPECT_TRUE(std::isnan(flat.uvY_));
}

TEST_F(TilesetTest, IdsAreDenseAndLookupsExact) {
    std::vector<std::optional<Rectangle>> rects{Rectangle(0, 0, 8, 8), std::nullopt, Rectangle(0, 0, 8, 8)};
    auto tileset = rt::make<Tileset>(nullptr, rects);
    EXPECT_EQ(tileset->get_numRects(), 2);  // the none entry takes no id; equal rectangles are not merged
    // The same rectangle is stored under ids 0 and 1; the lookup answers with the first.
    EXPECT_EQ(tileset->getRectID(&*rects[0]), 0);
    Rectangle other(1, 0, 8, 8);
    EXPECT_FALSE(tileset->getRectID(&other));
    EXPECT_FALSE(tileset->getRectID(nullptr));
    EXPECT_FALSE(tileset->hasRect(nullptr));

    // A null rectangle gets -1 and changes nothing: there are still two rectangles and 2 × 4
    // values in rectData.
    EXPECT_EQ(tileset->addRect(nullptr), -1);
    EXPECT_EQ(tileset->get_numRects(), 2);
    EXPECT_EQ(tileset->rectData->get_length(), 8);
    // Valid ids run from 0 to one below the count, so 2 is the first id past the end.
    for (int32_t id : {-1, 2, std::numeric_limits<int32_t>::min()}) EXPECT_FALSE(tileset->getRect(id)) << id;
    expectRect(*tileset->getRect(1), 0, 0, 8, 8);
}

TEST_F(TilesetTest, CloneSharesTheBitmapAndKeepsWholePixels) {
    auto data = bitmap(64, 64);
    std::vector<std::optional<Rectangle>> rects{Rectangle(0.5, 1, 8.9, 8), Rectangle(8, 8, 8, 8), Rectangle(16, 0, 4, 4)};
    auto tileset = rt::make<Tileset>(data, rects);
    auto copy = tileset->clone();
    EXPECT_EQ(copy->bitmapData_, data);
    ASSERT_EQ(copy->get_numRects(), 3);
    for (int32_t id = 0; id < 3; ++id) {
        // Both sides read back as whole pixels, which is why the first rectangle compares equal
        // despite its 0.5 and 8.9.
        const Rectangle source = *tileset->getRect(id);
        EXPECT_TRUE(copy->getRect(id)->equals(&source));
        EXPECT_EQ(copy->data_[size_t(id)].uvWidth_, tileset->data_[size_t(id)].uvWidth_);
    }
    // The copy is built from the truncated values, so its own list starts with 0 and 8 where the
    // source was given 0.5 and 8.9. The fractions do not survive a clone.
    EXPECT_EQ(copy->rectData->get(0), 0);
    EXPECT_EQ(copy->rectData->get(2), 8);
}

TEST_F(TilesetTest, ReachableByName) {
    // A rectangle is a plain value in C++, so it is boxed to travel as a dynamic argument.
    rt::Dynamic rect(rt::make<rt::Boxed<Rectangle>>(32, 64, 32, 16));
    rt::Dynamic args[] = {rt::Dynamic(bitmap(256, 128)), rt::Dynamic(rt::make<rt::Array>(std::vector<rt::Dynamic>{rect}))};
    rt::Dynamic tileset(rt::Type::createInstance("kite.display.Tileset", args));
    ASSERT_TRUE(tileset.as<Tileset>());
    EXPECT_EQ(rt::Reflect::field(tileset, "numRects").toInt(), 1);
    rt::Dynamic one[] = {rect};
    EXPECT_TRUE(rt::Reflect::callMethod(rt::Reflect::field(tileset, "hasRect"), one).asBool());

    rt::Dynamic data(rt::Type::createInstance("kite.display._Tileset.TileData", one));
    EXPECT_EQ(rt::Reflect::field(data, "width").toInt(), 32);
    // By name the update takes the bitmap itself, whereas the C++ update_ used above takes a width
    // and a height.
    rt::Dynamic update[] = {rt::Dynamic(bitmap(256, 128))};
    rt::Reflect::callMethod(rt::Reflect::field(data, "__update"), update);
    EXPECT_EQ(rt::Reflect::field(data, "__uvHeight").asDouble(), 0.625);
}

// ---- Tiles

struct TileTest : KiteTest {
    // One 32 × 16 rectangle (id 0) on a 64 × 64 bitmap.
    rt::Ref<Tileset> tileset =
        rt::make<Tileset>(rt::make<BitmapData>(64, 64), std::vector<std::optional<Rectangle>>{Rectangle(0, 0, 32, 16)});
    rt::Ref<TileContainer> root = rt::make<TileContainer>();

    // Tiles placed under root without a tileset of their own are measured against this one.
    TileTest() { root->set_tileset(tileset); }
    // Every flag of the chain down, so that a test sees only what it marks.
    static void clean(std::initializer_list<Tile*> tiles) {
        for (Tile* t : tiles) t->dirty_ = false;
    }
};

TEST_F(TileTest, ConstructorAppliesScaleThenRotation) {
    Tile plain;
    EXPECT_EQ(plain.id_, 0);
    EXPECT_EQ(plain.get_rotation(), 0);
    EXPECT_EQ(plain.get_scaleX(), 1);
    EXPECT_EQ(plain.get_alpha(), 1);
    EXPECT_TRUE(plain.get_visible());
    EXPECT_TRUE(plain.dirty_);
    EXPECT_EQ(plain.parent, nullptr);

    // After the id come the position, the two scales and the rotation in degrees.
    Tile t(3, 10, 20, 2, 2, 90);
    const geom::Matrix& m = t.get_matrix();
    EXPECT_EQ(m.tx, 10);
    EXPECT_EQ(m.ty, 20);
    // At 90 degrees b is 2 · sin and c is -2 · sin, and the sine rounds to exactly 1. The cosine
    // comes out near 1e-16 instead of 0, so a and d need a tolerance.
    EXPECT_EQ(m.b, 2);
    EXPECT_EQ(m.c, -2);
    EXPECT_NEAR(m.a, 0, 1e-15);
    EXPECT_NEAR(m.d, 0, 1e-15);
    EXPECT_EQ(t.get_rotation(), 90);
    EXPECT_EQ(t.get_scaleX(), 2);
    EXPECT_EQ(t.get_scaleY(), 2);
}

TEST_F(TileTest, RotationAndScaleDeriveFromANewMatrix) {
    struct Case {
        geom::Matrix m;
        double rotation, scaleX, scaleY;
    };
    // The second case is a mirror: it reads as rotation 0 with scaleX -1, not as a half turn with
    // scaleY flipped. In the last, b = -2 gives a length of 2 and a rotation of -90.
    for (const Case& c : {Case{geom::Matrix(0, 1, -1, 0), 90, 1, 1}, Case{geom::Matrix(-1, 0, 0, 1), 0, -1, 1},
                          Case{geom::Matrix(2, 0, 0, -3), 0, 2, -3}, Case{geom::Matrix(0, -2, 2, 0), -90, 2, 2}}) {
        // Starting from scale 5 and 45 degrees makes a stale cached value show up, since none of
        // the cases expects either number.
        Tile t(0, 0, 0, 5, 5, 45);
        t.set_matrix(c.m);
        EXPECT_NEAR(t.get_rotation(), c.rotation, 1e-12);
        EXPECT_NEAR(t.get_scaleX(), c.scaleX, 1e-12);
        EXPECT_NEAR(t.get_scaleY(), c.scaleY, 1e-12);
    }

    // A write into the live matrix keeps the caches and marks nothing; a new matrix drops them.
    auto t = rt::make<Tile>();
    root->addTile(t);
    // Reading the scale first makes sure it is cached. The write to the live matrix below then
    // goes unnoticed and the scale still reads 1; with an empty cache it would be derived from the
    // 3.
    t->get_scaleX();
    clean({t.get(), root.get()});
    t->get_matrix().a = 3;
    EXPECT_EQ(t->get_scaleX(), 1);
    EXPECT_FALSE(t->dirty_);
    t->set_matrix(geom::Matrix(4, 0, 0, 1));
    EXPECT_EQ(t->get_scaleX(), 4);
    EXPECT_TRUE(t->dirty_ && root->dirty_);

    // Values already held mark nothing; a NaN always does.
    clean({t.get(), root.get()});
    t->set_x(0);
    t->set_rotation(t->get_rotation());
    t->set_alpha(1);
    t->set_tileset(nullptr);
    EXPECT_FALSE(t->dirty_);
    t->set_alpha(kNaN);
    EXPECT_TRUE(t->dirty_);
}

TEST_F(TileTest, ScaleWritesKeepTheRotation) {
    Tile t(0, 0, 0, 1, 1, 30);
    // Each scale write changes one column: X rewrites a and b, Y rewrites c and d. At 30 degrees
    // that gives a ≈ 1.732, b = 1, c = -1.5 and d ≈ 2.598, and the angle stays put.
    t.set_scaleX(2);
    t.set_scaleY(3);
    const geom::Matrix& m = t.get_matrix();
    const double rad = 30 * std::numbers::pi / 180;
    EXPECT_NEAR(m.a, 2 * std::cos(rad), 1e-12);
    EXPECT_NEAR(m.b, 2 * std::sin(rad), 1e-12);
    EXPECT_NEAR(m.c, -3 * std::sin(rad), 1e-12);
    EXPECT_NEAR(m.d, 3 * std::cos(rad), 1e-12);
    EXPECT_NEAR(t.get_rotation(), 30, 1e-12);
}

TEST_F(TileTest, BoundsAndSizeComeFromTheTilesetRectangle) {
    auto t = rt::make<Tile>(0, 100, 50);
    root->addTile(t);
    // With null the bounds are in the tile's own space, so its position does not count; measured
    // in root they move by 100, 50.
    expectRect(t->getBounds(nullptr), 0, 0, 32, 16);
    expectRect(t->getBounds(root.get()), 100, 50, 32, 16);
    EXPECT_EQ(t->get_width(), 32);
    // Width is no stored value: writing it sets the scale to the wanted width over the unscaled
    // one, 64/32 = 2.
    t->set_width(64);
    EXPECT_EQ(t->get_scaleX(), 2);
    // The scale goes back to 1 first, so that the quarter turn simply swaps 32 × 16 into 16 × 32.
    t->set_scaleX(1);
    t->set_rotation(90);
    EXPECT_NEAR(t->get_width(), 16, 1e-12);
    EXPECT_NEAR(t->get_height(), 32, 1e-12);

    // Nothing to measure: no tileset anywhere, an id the tileset lacks, a tile that draws its own rect.
    auto alone = rt::make<Tile>();
    // With no rectangle to divide by, the write is dropped and the scale keeps its 1.
    alone->set_width(64);
    EXPECT_EQ(alone->get_scaleX(), 1);
    EXPECT_EQ(alone->get_width(), 0);
    auto outside = rt::make<Tile>(7);
    outside->set_tileset(tileset);
    auto own = rt::make<Tile>(-1);
    Rectangle r(0, 0, 5, 5);
    // The tile's own 5 × 5 rectangle is not used for measuring: with id -1 the size stays 0, even
    // under a root that has a tileset.
    own->set_rect(&r);
    root->addTile(own);
    for (Tile* tile : {outside.get(), own.get()}) {
        EXPECT_EQ(tile->get_width(), 0);
        EXPECT_EQ(tile->get_height(), 0);
    }
}

TEST_F(TileTest, HitTestTileNeedsPositiveOverlapInsideContainers) {
    auto a = rt::make<Tile>(0, 0, 0);
    auto b = rt::make<Tile>(0, 32, 0);  // shares only the right edge of a
    EXPECT_FALSE(a->hitTestTile(b.get()));
    root->addTile(a);
    root->addTile(b);
    EXPECT_FALSE(a->hitTestTile(b.get()));
    // Now a spans 0 to 32 and b starts at 31, which leaves an overlap one pixel wide.
    b->set_x(31);
    EXPECT_TRUE(a->hitTestTile(b.get()));
    EXPECT_FALSE(a->hitTestTile(nullptr));
    // The positions still overlap, but a tile without a container hits nothing.
    root->removeTile(b);
    EXPECT_FALSE(a->hitTestTile(b.get()));
}

TEST_F(TileTest, CloneCopiesValuesNotParentDataOrVisibility) {
    // The last two arguments are the origin, and the 4 is read back from the copy at the end.
    auto t = rt::make<Tile>(0, 5, 6, 2, 1, 0, 3, 4);
    auto shader = rt::make<Shader>();
    Rectangle r(1, 2, 3, 4);
    geom::ColorTransform ct(0.5);
    t->set_visible(false);
    t->set_data(rt::Dynamic(7));
    t->set_rect(&r);
    t->set_colorTransform(&ct);
    t->set_shader(shader);
    t->set_tileset(tileset);
    t->set_blendMode(BlendMode::ADD);
    // The source gets a parent so that the null parent of the copy says something.
    root->addTile(t);
    rt::Ref<Tile> copy = t->clone();
    EXPECT_TRUE(copy->get_visible());
    EXPECT_TRUE(copy->get_data().isNull());
    EXPECT_EQ(copy->parent, nullptr);
    EXPECT_TRUE(copy->dirty_);
    EXPECT_TRUE(copy->get_rect()->equals(&r));
    EXPECT_EQ(copy->get_colorTransform()->redMultiplier, 0.5);
    // Shader and tileset are shared with the source, the same objects and not copies.
    EXPECT_EQ(copy->get_shader(), shader);
    EXPECT_EQ(copy->get_tileset(), tileset);
    EXPECT_EQ(copy->get_blendMode(), BlendMode::ADD);
    EXPECT_TRUE(copy->get_matrix().equals(&t->get_matrix()));
    EXPECT_EQ(copy->get_originY(), 4);
}

// The fields a tile keeps in a block made on first write: each reads its default until written, in C++
// and by name, reads what was written after, and survives a clone when clone copies it. A block made
// for one field leaves the others at their defaults, and no write reaches the defaults other tiles read.
TEST_F(TileTest, FieldsKeptApartReadTheirDefaultsUntilWritten) {
    Rectangle r(1, 2, 3, 4);
    geom::ColorTransform ct(0.5);
    auto shader = rt::make<Shader>();
    // Goes through reflection, so internal fields and public properties can be read the same way.
    auto read = [](const rt::Ref<Tile>& t, const char* name) { return rt::Reflect::field(rt::Dynamic(t), name); };
    // Makes a writer that sets the named field directly. The caches need this because the public
    // rotation and scale setters also work on the matrix.
    auto byName = [](const char* name, rt::Dynamic v) {
        return [name, v](const rt::Ref<Tile>& t) { rt::Reflect::setField(rt::Dynamic(t), name, v); };
    };
    // The same object, or a value of the same text: a boxed value reads as a new box each time.
    auto same = [](const rt::Dynamic& a, const rt::Dynamic& b) { return a == b || a.toString() == b.toString(); };
    struct Case {
        const char* field;     // by name
        const char* property;  // the public name read through the getter, if any
        rt::Dynamic initial;
        std::function<void(const rt::Ref<Tile>&)> write;
        rt::Dynamic written;
        // Whether a clone carries the written value; if not, the clone must read the initial one.
        bool cloned;
    };
    // The writers hold r, ct, shader and the fixture by reference, so the table must not outlive
    // this test.
    const Case cases[] = {
        {"data", nullptr, {}, [](auto& t) { t->set_data(rt::Dynamic(7)); }, 7, false},
        {"__blendMode", "blendMode", {}, [](auto& t) { t->set_blendMode(BlendMode::ADD); }, rt::toDynamic(BlendMode::ADD),
         true},
        {"__colorTransform", "colorTransform", {}, [&](auto& t) { t->set_colorTransform(&ct); }, rt::toDynamic(ct), true},
        {"__originX", "originX", 0, [](auto& t) { t->set_originX(3); }, 3, true},
        {"__originY", "originY", 0, [](auto& t) { t->set_originY(-4); }, -4, true},
        {"__rect", "rect", {}, [&](auto& t) { t->set_rect(&r); }, rt::toDynamic(r), true},
        // The caches: a clone drops them with the matrix it takes.
        {"__rotation", nullptr, {}, byName("__rotation", 30), 30, false},
        {"__rotationCosine", nullptr, 0, byName("__rotationCosine", 0.5), 0.5, false},
        {"__rotationSine", nullptr, 0, byName("__rotationSine", 0.25), 0.25, false},
        {"__scaleX", nullptr, {}, byName("__scaleX", 2), 2, false},
        {"__scaleY", nullptr, {}, byName("__scaleY", 3), 3, false},
        {"__shader", "shader", {}, [&](auto& t) { t->set_shader(shader); }, rt::Dynamic(shader), true},
        {"__tileset", "tileset", {}, [&](auto& t) { t->set_tileset(tileset); }, rt::Dynamic(tileset), true},
    };
    auto expectDefaults = [&](const rt::Ref<Tile>& t, const Case* except) {
        for (const Case& c : cases) {
            // The exception is recognised by its address, so callers have to pass an element of
            // the table itself and not a copy.
            if (&c == except) continue;
            EXPECT_TRUE(same(read(t, c.field), c.initial)) << c.field;
            if (c.property) {
                EXPECT_TRUE(same(read(t, c.property), c.initial)) << c.property;
            }
        }
    };
    expectDefaults(rt::make<Tile>(), nullptr);
    for (const Case& c : cases) {
        auto t = rt::make<Tile>(0, 5, 6);
        // Root has a tileset, yet the tile's own must still read null: falling back to the
        // container's does not write into the child.
        root->addTile(t);
        c.write(t);
        EXPECT_TRUE(same(read(t, c.field), c.written)) << c.field;
        if (c.property) {
            EXPECT_TRUE(same(read(t, c.property), c.written)) << c.property;
        }
        expectDefaults(t, &c);
        EXPECT_TRUE(same(read(t->clone(), c.field), c.cloned ? c.written : c.initial)) << c.field;
    }
    // Runs the check from before the loop again on a fresh tile: a write that had leaked into the
    // shared defaults would show here.
    expectDefaults(rt::make<Tile>(), nullptr);
}

TEST_F(TileTest, MarkingStopsAtTheFirstDirtyAncestor) {
    auto inner = rt::make<TileContainer>();
    auto t = rt::make<Tile>();
    root->addTile(inner);
    inner->addTile(t);

    clean({t.get(), inner.get(), root.get()});
    t->set_x(1);
    EXPECT_TRUE(t->dirty_ && inner->dirty_ && root->dirty_);

    // A dirty container stops the walk: the root stays as it was.
    clean({t.get(), root.get()});
    t->set_x(2);
    EXPECT_TRUE(t->dirty_);
    EXPECT_FALSE(root->dirty_);
}

// ---- Containers

struct TileContainerTest : TileTest {
    // Each tile's id equals its index here, so the expected orders below can be read as indexes.
    // These references also keep removed tiles alive, so their parents can still be checked.
    std::vector<rt::Ref<Tile>> tiles{rt::make<Tile>(0), rt::make<Tile>(1), rt::make<Tile>(2), rt::make<Tile>(3)};
    rt::Ref<TileContainer> group = rt::make<TileContainer>();

    // The container holding the first n tiles, in order.
    void fill(size_t n) {
        for (size_t i = 0; i < n; ++i) group->addTile(tiles[i]);
    }
    // The ids of the children, in order.
    std::vector<int32_t> ids() {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < group->get_numTiles(); ++i) out.push_back(group->getTileAt(i)->id_);
        // The internal list must agree with the public count after each change a test makes.
        EXPECT_EQ(group->tiles_.size(), size_t(group->get_numTiles()));
        return out;
    }
};

TEST_F(TileContainerTest, AddTileAtClampsAndCountsBackFromTheEnd) {
    struct Case {
        int32_t index;
        std::vector<int32_t> order;
    };
    // With three children, -1 means 3 - 1 = 2 and lands before the last one. -10 gives -7, which
    // is clamped to 0, and 10 is clamped to the count, 3.
    for (const Case& c : {Case{-1, {0, 1, 3, 2}}, Case{-10, {3, 0, 1, 2}}, Case{10, {0, 1, 2, 3}}, Case{1, {0, 3, 1, 2}}}) {
        // The previous round left all four tiles in the group, so it is emptied before the first
        // three go back in.
        group->removeTiles();
        fill(3);
        EXPECT_EQ(group->addTileAt(tiles[3], c.index), tiles[3]);
        EXPECT_EQ(ids(), c.order) << c.index;
    }
    // Adding a child again moves it to the top.
    group->addTile(tiles[0]);
    EXPECT_EQ(ids(), std::vector<int32_t>({3, 1, 2, 0}));
    EXPECT_EQ(group->addTile(nullptr), nullptr);
    EXPECT_EQ(group->addTileAt(nullptr, 0), nullptr);
}

TEST_F(TileContainerTest, RemovalsClearParentsAndIgnoreStrangers) {
    fill(4);
    // Both ends are included, so this takes out two tiles.
    group->removeTiles(1, 2);
    EXPECT_EQ(ids(), std::vector<int32_t>({0, 3}));
    EXPECT_EQ(tiles[1]->parent, nullptr);
    EXPECT_EQ(tiles[2]->parent, nullptr);

    // A run past the end removes nothing but still marks.
    group->dirty_ = false;
    group->removeTiles(5, 9);
    EXPECT_EQ(group->get_numTiles(), 2);
    EXPECT_TRUE(group->dirty_);

    auto stranger = rt::make<Tile>(9);
    root->addTile(stranger);
    // The argument comes back even when it is no child, so the return value does not tell whether
    // anything was removed.
    EXPECT_EQ(group->removeTile(stranger), stranger);
    EXPECT_EQ(stranger->parent, root.get());
    // Two children remain, so 2 is just past the end. Unlike addTileAt, a negative index does not
    // count back here.
    EXPECT_EQ(group->removeTileAt(2), nullptr);
    EXPECT_EQ(group->removeTileAt(-1), nullptr);
    EXPECT_EQ(group->getTileIndex(stranger.get()), -1);
    EXPECT_FALSE(group->contains(stranger.get()));
    EXPECT_EQ(group->removeTileAt(0), tiles[0]);
    group->removeTiles();
    EXPECT_EQ(group->get_numTiles(), 0);
    EXPECT_EQ(tiles[3]->parent, nullptr);
}

TEST_F(TileContainerTest, ReorderingOnlyMovesChildren) {
    fill(3);
    group->setTileIndex(tiles[0].get(), 3);  // the count itself is accepted: to the top
    EXPECT_EQ(ids(), std::vector<int32_t>({1, 2, 0}));
    for (int32_t bad : {4, -1}) group->setTileIndex(tiles[0].get(), bad);
    // Tile 3 was never added; giving it an index does not make it a child.
    group->setTileIndex(tiles[3].get(), 0);
    group->setTileIndex(nullptr, 0);
    EXPECT_EQ(ids(), std::vector<int32_t>({1, 2, 0}));

    group->swapTilesAt(0, 2);
    EXPECT_EQ(ids(), std::vector<int32_t>({0, 2, 1}));
    // The pairs reach past the end, below 0 and past the end on both sides. The count itself is
    // refused here, though setTileIndex accepts it.
    for (auto [i, j] : {std::pair{0, 3}, {-1, 0}, {7, 7}}) group->swapTilesAt(i, j);
    group->swapTiles(tiles[0].get(), tiles[3].get());
    group->swapTiles(nullptr, tiles[0].get());
    EXPECT_EQ(ids(), std::vector<int32_t>({0, 2, 1}));
    group->swapTiles(tiles[0].get(), tiles[1].get());
    EXPECT_EQ(ids(), std::vector<int32_t>({1, 2, 0}));
}

TEST_F(TileContainerTest, SortTilesUsesTheCompareFunctionAndSurvivesABadOne) {
    // The null entry is skipped and the rest are added in order.
    group->addTiles({tiles[2], nullptr, tiles[0], tiles[3], tiles[1]});
    EXPECT_EQ(ids(), std::vector<int32_t>({2, 0, 3, 1}));
    group->sortTiles(ITileContainer::Compare([](rt::Ref<Tile> a, rt::Ref<Tile> b) { return a->id_ - b->id_; }));
    EXPECT_EQ(ids(), std::vector<int32_t>({0, 1, 2, 3}));

    // An order that changes its mind on every call keeps every child once.
    unsigned seed = 1;
    // The answers are -1, 0 or 1 with no consistent order behind them. std::sort has undefined
    // behaviour with such a comparison, so whatever sorts the children must tolerate one. The
    // fixed seed and unsigned wraparound make the sequence repeatable.
    group->sortTiles(ITileContainer::Compare([&seed](rt::Ref<Tile>, rt::Ref<Tile>) {
        seed = seed * 1103515245 + 12345;
        return int32_t(seed >> 16) % 3 - 1;
    }));
    // The resulting order is left open; sorting the ids checks that none was lost or doubled.
    std::vector<int32_t> sorted = ids();
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, std::vector<int32_t>({0, 1, 2, 3}));
    group->sortTiles(ITileContainer::Compare());
    EXPECT_EQ(group->get_numTiles(), 4);
}

TEST_F(TileContainerTest, AdoptingATileTakesItFromItsContainer) {
    auto other = rt::make<TileContainer>();
    fill(2);
    // Filling the group marked it, so the flag is cleared to show that losing a child marks it
    // again.
    other->dirty_ = group->dirty_ = false;
    other->addTile(tiles[0]);
    EXPECT_EQ(tiles[0]->parent, other.get());
    EXPECT_EQ(ids(), std::vector<int32_t>({1}));
    EXPECT_FALSE(group->contains(tiles[0].get()));
    EXPECT_TRUE(group->dirty_);

    // A container never takes itself or one of its ancestors.
    group->addTile(other);
    auto child = rt::make<TileContainer>();
    other->addTile(child);
    // The three targets are the group itself, its child and its grandchild. A refused add returns
    // null and must leave the tree as it was, which the counts below confirm.
    for (TileContainer* into : {group.get(), other.get(), child.get()}) {
        EXPECT_EQ(into->addTile(group), nullptr);
        EXPECT_EQ(into->addTileAt(group, 0), nullptr);
    }
    EXPECT_EQ(group->parent, nullptr);
    EXPECT_EQ(child->get_numTiles(), 0);
    EXPECT_EQ(other->get_numTiles(), 2);
    EXPECT_EQ(group->get_numTiles(), 2);

    // A container that goes away lets its children go.
    other = nullptr;
    group->removeTile(group->getTileAt(1));
    EXPECT_EQ(tiles[0]->parent, nullptr);
    EXPECT_EQ(child->parent, nullptr);
}

TEST_F(TileContainerTest, CloneCopiesOnlyTheChildren) {
    auto inner = rt::make<TileContainer>();
    inner->addTile(tiles[2]);
    group->set_x(50);
    group->set_alpha(0.5);
    group->addTiles({tiles[0], inner});
    rt::Ref<Tile> copy = group->clone();
    auto* c = static_cast<TileContainer*>(copy.get());
    // Unlike a plain tile's clone, the copy does not take the container's own position and alpha,
    // only new copies of the children, nested ones included.
    EXPECT_EQ(c->get_x(), 0);
    EXPECT_EQ(c->get_alpha(), 1);
    EXPECT_EQ(c->id_, -1);
    ASSERT_EQ(c->get_numTiles(), 2);
    EXPECT_NE(c->getTileAt(0), tiles[0]);
    EXPECT_EQ(c->getTileAt(0)->id_, 0);
    EXPECT_EQ(c->getTileAt(0)->parent, c);
    auto* innerCopy = static_cast<TileContainer*>(c->getTileAt(1).get());
    ASSERT_EQ(innerCopy->get_numTiles(), 1);
    EXPECT_EQ(innerCopy->getTileAt(0)->id_, 2);
    EXPECT_EQ(tiles[2]->parent, inner.get());
}

TEST_F(TileContainerTest, BoundsAndSizeAreTheChildrensUnion) {
    EXPECT_EQ(group->get_width(), 0);
    expectRect(group->getBounds(nullptr), 0, 0, 0, 0);
    // No bitmap is needed for measuring; the rectangles are enough.
    group->set_tileset(rt::make<Tileset>(nullptr, std::vector<std::optional<Rectangle>>{Rectangle(0, 0, 10, 10)}));
    auto a = rt::make<Tile>(0), b = rt::make<Tile>(0, 20, 5);
    b->set_visible(false);  // counts too
    group->addTiles({a, b});
    // The children cover 0 to 10 by 0 to 10 and 20 to 30 by 5 to 15, which together make 30 × 15.
    expectRect(group->getBounds(group.get()), 0, 0, 30, 15);

    group->removeTile(b);
    group->set_scaleX(2);
    // The size includes the container's own scale: 10 × 2 = 20. Writing 40 then sets the scale to
    // 40/10 = 4 and leaves the height alone.
    EXPECT_EQ(group->get_width(), 20);
    group->set_width(40);
    EXPECT_EQ(group->get_scaleX(), 4);
    EXPECT_EQ(group->get_height(), 10);
}

TEST_F(TileContainerTest, ReachableByName) {
    // The arguments left out take their defaults, and a container has id -1.
    rt::Dynamic args[] = {5, 6};
    rt::Dynamic c(rt::Type::createInstance("kite.display.TileContainer", args));
    ASSERT_TRUE(c.as<TileContainer>());
    EXPECT_EQ(rt::Reflect::field(c, "x").asDouble(), 5);
    EXPECT_EQ(rt::Reflect::field(c, "__id").toInt(), -1);
    rt::Dynamic tileArgs[] = {3, 10, 20, 2, 2, 90};
    rt::Dynamic t(rt::Type::createInstance("kite.display.Tile", tileArgs));
    rt::Dynamic one[] = {t};
    rt::Reflect::callMethod(rt::Reflect::field(c, "addTile"), one);
    EXPECT_EQ(rt::Reflect::field(c, "numTiles").toInt(), 1);
    EXPECT_EQ(rt::Reflect::field(t, "parent").as<TileContainer>(), c.as<TileContainer>());
    EXPECT_EQ(rt::Reflect::field(t, "rotation").asDouble(), 90);
    rt::Reflect::setField(t, "alpha", 0.25);
    EXPECT_EQ(t.as<Tile>()->alpha_, 0.25);
    // Called by name without arguments, it empties the container, as the plain C++ call does.
    rt::Reflect::callMethod(rt::Reflect::field(c, "removeTiles"), {});
    EXPECT_EQ(rt::Reflect::field(c, "numTiles").toInt(), 0);
}

}  // namespace
}  // namespace kite::display
