// Tileset rectangles and tile trees come from program data and from whatever order of calls a program
// makes. The input drives rectangle additions, lookups and bitmap swaps on two tilesets, list, transform
// and size operations on a few tiles and containers under one tile map, and the cairo renderer's drawing
// of that map; numbers come from the input raw, from small values, or from a table of extremes (NaN,
// infinities, huge, negative, -0). After each operation every container lists each child once with
// itself as the child's parent, its count equals its list's length, and no parent chain loops.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "FuzzInput.h"
#include "Registered.h"
#include "kite/Classes.h"
#include "kite/display/BitmapData.h"
#include "kite/display/CairoRenderer.h"
#include "kite/display/Sprite.h"
#include "kite/display/TileContainer.h"
#include "kite/display/Tilemap.h"
#include "kite/display/Tileset.h"
#include "plat/_internal/backend/native/CairoContext.h"
#include "plat/graphics/cairo/Cairo.h"

namespace {

using namespace kite::display;
using kite::geom::Rectangle;

void check(bool ok) {
    if (!ok) std::abort();
}

struct Reader : fuzz::Input {
    using fuzz::Input::Input;
    // The first byte picks the source: 0 to 39 take a table entry, 40 to 59 a raw 8-byte double,
    // and the rest a signed byte divided by 1 to 4. For example, 61 followed by -7 gives -7 / 2 =
    // -3.5.
    double number() {
        static const double special[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                         -std::numeric_limits<double>::infinity(), 1e300, -1e300, -0.0, 2147483648.0,
                                         -2147483649.0, 0.5, 1e-300};
        uint8_t k = byte();
        if (k < 40) return special[k % 10];
        if (k < 60) return take<double>();
        return take<int8_t>() / double((k & 3) + 1);
    }
    // The division truncates toward zero, so results run from -16 to 15 and the bytes -7 to 7 all
    // give 0. That covers valid positions as well as indices off both ends of a list.
    int32_t index() { return take<int8_t>() / 8; }
};

void checkTree(const std::vector<rt::Ref<Tile>>& all) {
    for (const auto& t : all) {
        size_t steps = 0;
        // A chain without a loop passes each tile at most once, so more steps than there are tiles
        // means a loop. The bound turns an endless walk into an abort.
        for (Tile* p = t->parent; p; p = p->parent) check(++steps <= all.size());
        if (auto c = rt::cast<TileContainer>(t)) {
            check(c->length_ == static_cast<int32_t>(c->tiles_.size()));
            for (const auto& child : c->tiles_) {
                check(child && child->parent == c.get());
                int found = 0;
                // The count includes the child itself, so 1 means that it has no duplicate.
                for (const auto& other : c->tiles_) found += other == child;
                check(found == 1);
            }
        } else {
            check(t->length_ == 0);
        }
    }
}

}  // namespace

// Each turn reads an operation, a tileset and two tiles before the switch, even where the
// operation ignores them. It ends with checkTree over all tiles, so a broken link is caught right
// after the operation that caused it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::startInput();
    {
        namespace native = plat::_internal::backend::native;
        Reader in(data, size);
        std::vector<rt::Ref<BitmapData>> bitmaps{rt::make<BitmapData>(16, 16, false, 0xFF336699), rt::make<BitmapData>(0, 0),
                                                 nullptr};
        std::vector<rt::Ref<Tileset>> tilesets{rt::make<Tileset>(bitmaps[0]), rt::make<Tileset>()};
        auto map = rt::make<Tilemap>(16, 16, tilesets[0]);
        // The list ends up with nine entries: the map's own group at index 0, three containers and
        // five plain tiles. With the group in it, operations can change the group directly and
        // checkTree covers it.
        std::vector<rt::Ref<Tile>> all{map->group_};
        for (int i = 0; i < 3; ++i) all.push_back(rt::make<TileContainer>());
        for (int i = 0; i < 5; ++i) all.push_back(rt::make<Tile>(i));
        auto root = rt::make<Sprite>();
        root->addChild(map);
        auto surface = native::plat_cairo_image_create(16, 16);
        auto renderer = rt::make<CairoRenderer>(rt::make<plat::graphics::cairo::Cairo>(surface));

        while (!in.empty()) {
            const int op = in.below(16);
            Tileset& tileset = *tilesets[in.below(tilesets.size())];
            const rt::Ref<Tile>& a = all[in.below(all.size())];
            // This may be the same tile as a, or an ancestor of it, so operation 4 can ask for a
            // container to be put inside itself. checkTree then requires that no loop came of it.
            const rt::Ref<Tile>& b = all[in.below(all.size())];
            auto container = rt::cast<TileContainer>(a);
            switch (op) {
                case 0: {
                    Rectangle r(in.number(), in.number(), in.number(), in.number());
                    int32_t id = tileset.addRect(&r);
                    // New ids continue from the count, for a repeated rectangle too: with two
                    // rectangles present, the next one gets id 2 and the count becomes 3.
                    check(id == tileset.get_numRects() - 1);
                    // The rectangle need not be found as it was passed in, but if hasRect finds
                    // it, getRectID must give a result as well.
                    check(tileset.getRectID(&r) || !tileset.hasRect(&r));
                    break;
                }
                case 1: {
                    auto r = tileset.getRect(in.index());
                    // A rectangle read back from the tileset must be found, which is stricter than
                    // the rule for one passed to addRect.
                    if (r) check(tileset.hasRect(&*r));
                    break;
                }
                case 2: tileset.set_bitmapData(bitmaps[in.below(bitmaps.size())]); break;
                case 3: check(tileset.clone()->get_numRects() == tileset.get_numRects()); break;
                case 4: if (container) container->addTileAt(b, in.index()); else map->addTile(b); break;
                case 5: if (container) container->removeTile(b); else map->removeTileAt(in.index()); break;
                case 6: if (container) container->removeTiles(in.index(), in.index()); break;
                case 7: if (container) container->setTileIndex(b.get(), in.index()); break;
                case 8: if (container) container->swapTilesAt(in.index(), in.index()); else map->swapTiles(a.get(), b.get()); break;
                case 9: {
                    // A consistent order, or one that changes its mind on every call.
                    uint32_t state = in.byte();
                    if (container)
                        container->sortTiles(ITileContainer::Compare([&state](rt::Ref<Tile> x, rt::Ref<Tile> y) {
                            if (state & 1) return int32_t(x->id_ > y->id_) - int32_t(x->id_ < y->id_);
                            // Unsigned wraparound is well defined, and the shift leaves at most
                            // 65535, so the remainder is 0 to 2 and the result -1 to 1. A state of
                            // 0 becomes 12345, which shifts to 0 and gives -1.
                            state = state * 1103515245u + 12345u;
                            return int32_t(state >> 16) % 3 - 1;
                        }));
                    break;
                }
                case 10: a->set_x(in.number()); a->set_y(in.number()); a->set_rotation(in.number()); break;
                case 11: a->set_scaleX(in.number()); a->set_scaleY(in.number()); a->set_originX(in.number()); break;
                case 12: a->set_width(in.number()); a->set_height(in.number()); a->get_width(); a->get_height(); break;
                case 13: a->getBounds(b.get()); a->hitTestTile(b.get()); a->set_id(in.index()); break;
                case 14: {
                    Rectangle r(in.number(), in.number(), in.number(), in.number());
                    a->set_rect(&r);
                    a->set_alpha(in.number());
                    a->set_tileset(in.flag() ? tilesets[1] : nullptr);
                    break;
                }
                case 15:
                    // The map is never handed the group it already has. The flag is read only when
                    // the tests before it hold, so the input bytes used here vary.
                    if (container && container != map->group_ && in.flag()) map->setTiles(container.get());
                    else map->getTiles();
                    map->set_width(in.number());
                    root->update_(false, true);
                    renderer->render_(*root);
                    break;
            }
            checkTree(all);
        }
        // The list still holds every tile at this point, so the containers are emptied before any
        // of these tiles can be destroyed.
        for (const auto& t : all)
            if (auto c = rt::cast<TileContainer>(t)) c->removeTiles();
    }
    fuzz::endInput();
    return 0;
}
