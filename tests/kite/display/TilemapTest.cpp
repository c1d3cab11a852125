/*
 * Exercises a tile map in two ways: as a bare object, and as pixels drawn through cairo into a
 * small image. In the bare tests, calls on the map pass to its root group, which holds the tile
 * list, and a tile's change travels back up when the map is stepped by a frame. The same members
 * are then reached by name, which covers reading, calling and refused writes. The drawing tests
 * hang a map under a sprite, flood the image with white, update the tree, render it and read back
 * single pixels. Many checks look directly at inner fields such as dirty flags, so a change in
 * when those are set shows up here.
 */
#include "kite/display/Tilemap.h"

#include <gtest/gtest.h>

#include "kite/KiteTest.h"
#include "kite/display/BitmapData.h"
#include "kite/display/CairoRenderer.h"
#include "kite/display/Sprite.h"
#include "kite/display/TileContainer.h"
#include "kite/display/Tileset.h"
#include "plat/_internal/backend/native/CairoContext.h"
#include "plat/graphics/cairo/Cairo.h"
#include "runtime/Array.h"
#include "runtime/Reflect.h"
#include "runtime/Thrown.h"
#include "runtime/Type.h"

namespace kite::display {
namespace {

using geom::Rectangle;

// Tiles of 8 × 8 pixels: red (id 0), green (1) and blue (2) side by side in one bitmap.
rt::Ref<Tileset> colourTiles() {
    // The three fills below cover all 24 × 8 pixels, so none of the starting colour is left to
    // leak into a drawn tile.
    auto bitmap = rt::make<BitmapData>(24, 8, false, 0xFF000000);
    Rectangle r(0, 0, 8, 8), g(8, 0, 8, 8), b(16, 0, 8, 8);
    // With full alpha the literal is past the int32 range and therefore unsigned; the cast keeps
    // its bits, so 0xFFFF0000 arrives as -65536.
    bitmap->fillRect(&r, int32_t(0xFFFF0000));
    bitmap->fillRect(&g, int32_t(0xFF00FF00));
    bitmap->fillRect(&b, int32_t(0xFF0000FF));
    return rt::make<Tileset>(bitmap, std::vector<std::optional<Rectangle>>{r, g, b});
}

// The fixture is built anew for each test, so each starts with an empty map. The map has no
// tileset until a test gives it one, and tiles get their measure from that.
struct TilemapTest : KiteTest {
    rt::Ref<Tilemap> map = rt::make<Tilemap>(200, 100);

    // Every flag down, so that a test sees only what it marks.
    void clean() {
        map->renderDirty_ = false;
        map->group_->dirty_ = false;
        // This goes one level deep: tiles inside a nested container keep their flags.
        for (const rt::Ref<Tile>& t : map->group_->tiles_) t->dirty_ = false;
    }
};

// The map's list calls act on its root group, which is why an added tile names the group, not the
// map, as its parent.
TEST_F(TilemapTest, StartsAsDeclaredAndForwardsToItsGroup) {
    EXPECT_EQ(map->drawableType_, 9);
    EXPECT_EQ(map->get_numTiles(), 0);
    EXPECT_EQ(map->get_width(), 200);
    EXPECT_EQ(map->get_height(), 100);
    EXPECT_TRUE(map->smoothing && map->tileAlphaEnabled && map->tileBlendModeEnabled && map->tileColorTransformEnabled);

    auto a = rt::make<Tile>(), b = rt::make<Tile>();
    map->addTile(a);
    // Inserting b at 0 pushes a from index 0 to 1; the swap further down brings it back to 0.
    map->addTileAt(b, 0);
    EXPECT_EQ(a->parent, map->group_.get());
    EXPECT_EQ(map->get_numTiles(), map->group_->get_numTiles());
    EXPECT_EQ(map->getTileIndex(a.get()), 1);
    map->swapTilesAt(0, 1);
    EXPECT_EQ(map->getTileAt(0), a);
    map->removeTiles();
    EXPECT_EQ(map->get_numTiles(), 0);
}

TEST_F(TilemapTest, SizeIsTheDeclaredBoxTimesTheScale) {
    map->set_scaleX(-2);
    EXPECT_EQ(map->get_width(), 400);
    // Writing a width sets the unscaled box, cut from 150.9 to 150, and leaves the scale alone.
    // What comes back is the scaled width, 150 × 2 = 300, with the sign of the scale dropped.
    EXPECT_EQ(map->set_width(150.9), 300);
    EXPECT_EQ(map->width_, 150);
    EXPECT_EQ(map->get_scaleX(), -2);
    // NaN has no integer value and a plain cast of it is undefined in C++, so the setter has to
    // turn it into a defined size, here 0.
    map->set_height(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(map->height_, 0);

    // The tiles are not consulted: the box alone is the bounds.
    map->set_scaleX(1);
    map->set_width(200);
    map->set_height(100);
    // The tileset gives this distant tile a real size of 8 × 8, so it would stretch the bounds if
    // it were counted.
    map->addTile(rt::make<Tile>(0, 5000, -900))->set_tileset(colourTiles());
    Rectangle bounds;
    map->getBounds_(bounds, geom::Matrix());
    const Rectangle box(0, 0, 200, 100);
    EXPECT_TRUE(bounds.equals(&box));
}

// A point hits for 0 < x ≤ 200 and 0 < y ≤ 100: (0, 50) and (50, 0) miss, while the far corner
// (200, 100) hits.
TEST_F(TilemapTest, HitTestOpensTheLeftAndTopEdges) {
    struct Case {
        double x, y;
        bool hit;
    };
    for (Case c : {Case{0, 50, false}, Case{50, 0, false}, Case{200, 100, true}, Case{200.5, 50, false}, Case{1, 1, true}}) {
        std::vector<rt::Ref<DisplayObject>> stack;
        EXPECT_EQ(map->hitTest_(c.x, c.y, false, &stack, false, map.get()), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(stack.size(), c.hit ? 1u : 0u);
    }
    // Interactive-only answers without reporting; an invisible map answers nothing.
    std::vector<rt::Ref<DisplayObject>> stack;
    EXPECT_TRUE(map->hitTest_(10, 10, true, &stack, true, map.get()));
    EXPECT_TRUE(stack.empty());
    map->set_visible(false);
    EXPECT_FALSE(map->hitTest_(10, 10, false, nullptr, false, map.get()));
}

TEST_F(TilemapTest, ATileChangeMarksTheMapAtItsNextFrame) {
    auto t = rt::make<Tile>();
    map->addTile(t);
    clean();
    t->set_x(5);
    // Moving the tile leaves the map's own flag down; enterFrame_ is what carries the change up to
    // it.
    EXPECT_FALSE(map->renderDirty_);
    map->enterFrame_(16);
    EXPECT_TRUE(map->renderDirty_);
    // Without this reset the flags of the first step would still be up, and the second step could
    // not show that an unchanged map stays unmarked.
    clean();
    map->enterFrame_(16);
    EXPECT_FALSE(map->renderDirty_);

    // A new tileset marks at once, the same one not at all; tiles without their own measure with it.
    auto tileset = colourTiles();
    map->set_tileset(tileset);
    EXPECT_TRUE(map->renderDirty_ && map->group_->dirty_);
    EXPECT_EQ(map->group_->get_tileset(), tileset);
    // The tile has no tileset of its own and finds the map's through its parent group, where each
    // rectangle is 8 wide.
    EXPECT_EQ(t->get_width(), 8);
    clean();
    map->set_tileset(tileset);
    EXPECT_FALSE(map->renderDirty_ || map->group_->dirty_);
}

TEST_F(TilemapTest, SetTilesMovesTheTilesAndGetTilesCopiesThem) {
    std::vector<rt::Ref<Tile>> former;
    // The vector keeps the four replaced tiles alive, so their parent can still be read once the
    // map has let go of them.
    for (int i = 0; i < 4; ++i) former.push_back(map->addTile(rt::make<Tile>(i)));
    auto incoming = rt::make<TileContainer>(7, 7);
    incoming->addTiles({rt::make<Tile>(10), rt::make<Tile>(11), rt::make<Tile>(12)});
    // This copy has to be taken before setTiles, which empties the container's own list.
    std::vector<rt::Ref<Tile>> moved = incoming->tiles_;

    map->setTiles(incoming.get());
    EXPECT_EQ(map->get_numTiles(), 3);
    for (const rt::Ref<Tile>& t : former) EXPECT_EQ(t->parent, nullptr);
    for (const rt::Ref<Tile>& t : moved) EXPECT_EQ(t->parent, map->group_.get());
    EXPECT_EQ(incoming->get_numTiles(), 0);
    EXPECT_EQ(map->group_->get_x(), 0);  // the argument's own properties stay behind
    // Null is ignored rather than taken as an empty list, so the three tiles stay.
    map->setTiles(nullptr);
    EXPECT_EQ(map->get_numTiles(), 3);

    rt::Ref<TileContainer> copy = map->getTiles();
    ASSERT_EQ(copy->get_numTiles(), 3);
    // The tiles are copied along with the list: index 0 is a different object from moved[0], while
    // index 2 still carries id 12.
    EXPECT_NE(copy->getTileAt(0), moved[0]);
    EXPECT_EQ(copy->getTileAt(2)->id_, 12);
    copy->removeTiles();
    EXPECT_EQ(map->get_numTiles(), 3);
}

TEST_F(TilemapTest, ReachableByName) {
    rt::Dynamic args[] = {30, 20};
    rt::Dynamic m(rt::Type::createInstance("kite.display.Tilemap", args));
    ASSERT_TRUE(m.as<Tilemap>());
    EXPECT_EQ(rt::Reflect::field(m, "width").asDouble(), 30);
    EXPECT_TRUE(rt::Reflect::field(m, "smoothing").asBool());
    rt::Dynamic tileset(colourTiles());
    rt::Reflect::setField(m, "tileset", tileset);
    EXPECT_EQ(m.as<Tilemap>()->group_->get_tileset(), tileset.as<Tileset>());
    rt::Dynamic tile[] = {rt::Dynamic(rt::make<Tile>())};
    // The looked-up method is already bound to m, so callMethod needs the arguments alone.
    rt::Reflect::callMethod(rt::Reflect::field(m, "addTile"), tile);
    EXPECT_EQ(rt::Reflect::field(m, "numTiles").toInt(), 1);
    EXPECT_EQ(rt::Reflect::field(rt::Reflect::field(m, "__group"), "numTiles").toInt(), 1);
}

// The links that tie a tile list to its parents (and a tileset to its pictures) are refused by name with
// the runtime's error for a member without setter, and stay as they were.
TEST_F(TilemapTest, ListLinksAreReadOnlyByName) {
    auto tileset = colourTiles();
    map->set_tileset(tileset);
    auto group = rt::make<TileContainer>();
    auto tile = rt::make<Tile>(1);
    group->addTile(tile);
    map->addTile(group);
    // The links are noted before the writes, so the checks at the end can tell whether a refused
    // write changed something after all.
    const rt::Ref<TileContainer> root = map->group_;
    const auto rects = tileset->rectData;
    const auto pictures = tileset->bitmapData_;
    struct Case {
        rt::Dynamic object;
        const char* name;
        rt::Dynamic value;
    };
    // The parent is tried with a container and with null, because the refusal must not depend on
    // the value.
    const Case cases[] = {
        {rt::Dynamic(tile), "parent", rt::Dynamic(rt::make<TileContainer>())},
        {rt::Dynamic(tile), "parent", rt::Dynamic()},
        {rt::Dynamic(group), "__length", rt::Dynamic(5)},
        {rt::Dynamic(group), "__tiles", rt::Dynamic(rt::make<rt::Array>())},
        {rt::Dynamic(map), "__group", rt::Dynamic(rt::make<TileContainer>())},
        {rt::Dynamic(tileset), "rectData", rt::Dynamic()},
        {rt::Dynamic(tileset), "__bitmapData", rt::Dynamic(rt::make<BitmapData>(1, 1))},
    };
    for (const Case& c : cases) {
        try {
            rt::Reflect::setField(c.object, c.name, c.value);
            // A write that goes through is recorded as a failure, and the remaining cases still
            // run.
            ADD_FAILURE() << c.name << " was written";
        } catch (const rt::Thrown& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Invalid field:") + c.name);
        }
    }
    // A tile's parent and the group's list are two halves of one link; changing one alone would
    // leave a tile naming a group that does not hold it.
    EXPECT_EQ(tile->parent, group.get());
    ASSERT_EQ(group->get_numTiles(), 1);
    EXPECT_EQ(group->getTileAt(0), tile);
    EXPECT_EQ(group->parent, root.get());
    EXPECT_EQ(map->group_, root);
    EXPECT_EQ(map->get_numTiles(), 1);
    EXPECT_EQ(tileset->rectData, rects);
    EXPECT_EQ(tileset->bitmapData_, pictures);
    // Reading them still works.
    EXPECT_EQ(rt::Reflect::field(rt::Dynamic(tile), "parent").as<TileContainer>(), group);
    EXPECT_EQ(rt::Reflect::field(rt::Dynamic(group), "__length").toInt(), 1);
}

// ---- Drawn by the cairo renderer

namespace native = plat::_internal::backend::native;

// Members are built in the order they are declared, which matters here: the context needs the
// surface and the renderer needs the context.
struct CairoTilemapTest : KiteTest {
    static constexpr int kSize = 48;
    native::CairoSurfaceHandle surface = native::plat_cairo_image_create(kSize, kSize);
    rt::Ref<plat::graphics::cairo::Cairo> cairo = rt::make<plat::graphics::cairo::Cairo>(surface);
    rt::Ref<CairoRenderer> renderer = rt::make<CairoRenderer>(cairo);
    rt::Ref<Sprite> root = rt::make<Sprite>();
    // A 32 × 16 map at (4, 4), sampled without smoothing so that every pixel is exact.
    rt::Ref<Tilemap> map = rt::make<Tilemap>(32, 16, colourTiles(), false);

    // At (4, 4) the map covers x 4 to 35 and y 4 to 19 of the 48 × 48 image, leaving a margin on
    // every side where stray drawing would show.
    CairoTilemapTest() {
        map->set_x(4);
        map->set_y(4);
        root->addChild(map);
    }
    uint32_t pixel(int x, int y) {
        // Cairo may hold drawing back, so the surface is flushed before its memory is read.
        native::plat_cairo_surface_flush(surface);
        // A failed read yields 1, which equals none of the colours the tests look for.
        return native::plat_cairo_read_pixel(surface, x, y).value_or(1);
    }
    void frame() {
        const native::CairoContextHandle& cr = cairo->native_();
        // The context is shared between frames, so the transform is reset and the image painted
        // opaque white; otherwise pixels of the last frame could pass for new ones.
        native::plat_cairo_identity_matrix(cr);
        native::plat_cairo_set_source_rgba(cr, 1, 1, 1, 1);
        native::plat_cairo_paint(cr);
        root->update_(false, true);
        renderer->render_(*root);
    }
};

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

TEST_F(CairoTilemapTest, DrawsItsTilesClippedToItsBox) {
    map->addTile(rt::make<Tile>(0, 0, 0));
    map->addTile(rt::make<Tile>(1, 8, 0));
    // A nested container carries its position down; the tile's origin pulls it back.
    auto inner = rt::make<TileContainer>(16, 0);
    // Across, the map's 4, the container's 16 and the tile's 4 less its origin of 4 make 20, so
    // blue fills x 20 to 27 and y 4 to 11.
    inner->addTile(rt::make<Tile>(2, 4, 4, 1, 1, 0, 4, 4));
    map->addTile(inner);
    // On the image this tile would span x 32 to 39, but the box ends at 36: (35, 19) is blue and
    // (36, 14) stays white.
    map->addTile(rt::make<Tile>(2, 28, 8));  // overhangs the right edge
    auto own = rt::make<Tile>(-1, 0, 8);     // draws its own rectangle of the bitmap: red
    Rectangle r(0, 0, 4, 4);
    own->set_rect(&r);
    map->addTile(own);
    // The tileset has ids 0 to 2, so id 7 draws nothing and must not stop the tiles after it.
    map->addTile(rt::make<Tile>(7, 8, 8));  // no such rectangle
    map->addTile(rt::make<Tile>(1, 12, 8))->set_visible(false);
    frame();

    struct Case {
        int x, y;
        uint32_t colour;
    };
    for (Case c : {Case{6, 6, kRed}, Case{11, 11, kRed}, Case{14, 6, kGreen}, Case{22, 6, kBlue}, Case{27, 11, kBlue},
                   Case{33, 14, kBlue}, Case{35, 19, kBlue}, Case{36, 14, kWhite}, Case{5, 13, kRed}, Case{9, 13, kWhite},
                   Case{13, 13, kWhite}, Case{17, 13, kWhite}, Case{3, 3, kWhite}, Case{35, 20, kWhite}}) {
        EXPECT_EQ(pixel(c.x, c.y), c.colour) << c.x << "," << c.y;
    }
}

TEST_F(CairoTilemapTest, AlphaAndItsSwitch) {
    map->addTile(rt::make<Tile>(0, 0, 0))->set_alpha(0.5);
    frame();
    // Red at half over white, up to cairo's rounding.
    const uint32_t half = pixel(6, 6);
    // Red and white both have full alpha and full red, so blending leaves these at 0xFF; green and
    // blue alone fall to about half.
    EXPECT_EQ(half & 0xFFFF0000u, 0xFFFF0000u);
    EXPECT_NEAR(double(half >> 8 & 0xFF), 127.5, 1);
    EXPECT_NEAR(double(half & 0xFF), 127.5, 1);
    map->tileAlphaEnabled = false;
    frame();
    EXPECT_EQ(pixel(6, 6), kRed);
    // The switch covers the tiles' alpha, not the map's own: with it still off, an alpha of 0 on
    // the map hides everything.
    map->set_alpha(0);
    frame();
    EXPECT_EQ(pixel(6, 6), kWhite);
}

}  // namespace
}  // namespace kite::display
