/*
 * Shows a tree of tiles inside a declared pixel box. List calls go straight to the root container,
 * so null checks, index clamping and parent links are settled there. An edit to the tree reaches
 * this object through enterFrame_, which looks at the root's dirty flag, while a new tileset marks
 * both at once. Size, bounds and hit tests use width_ and height_ with the transform and never
 * look at the tiles.
 */
#include "kite/display/Tilemap.h"

#include <cmath>

#include "kite/display/TileContainer.h"
#include "kite/display/Tileset.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"

namespace kite::display {

Tilemap::Tilemap(int32_t width, int32_t height, rt::Ref<Tileset> tileset, bool smoothing)
    : smoothing(smoothing), group_(rt::make<TileContainer>()), tileset_(std::move(tileset)), height_(height),
      width_(width) {
    drawableType_ = 9;
    // The tileset is held both here and by the group, so the two must change together, as they do
    // in set_tileset.
    group_->set_tileset(tileset_);
}

Tilemap::~Tilemap() = default;

const rt::Ref<Tileset>& Tilemap::set_tileset(const rt::Ref<Tileset>& value) {
    // Setting the tileset already in place marks nothing.
    if (value != tileset_) {
        tileset_ = value;
        group_->set_tileset(value);
        group_->dirty_ = true;
        setRenderDirty_();
    }
    return tileset_;
}

int32_t Tilemap::get_numTiles() { return group_->length_; }
rt::Ref<Tile> Tilemap::addTile(const rt::Ref<Tile>& tile) { return group_->addTile(tile); }
rt::Ref<Tile> Tilemap::addTileAt(const rt::Ref<Tile>& tile, int32_t index) { return group_->addTileAt(tile, index); }
const std::vector<rt::Ref<Tile>>& Tilemap::addTiles(const std::vector<rt::Ref<Tile>>& tiles) {
    return group_->addTiles(tiles);
}
// Only the group's direct children are seen: a tile in a nested container gives false here and -1
// from getTileIndex.
bool Tilemap::contains(Tile* tile) { return group_->contains(tile); }
rt::Ref<Tile> Tilemap::getTileAt(int32_t index) { return group_->getTileAt(index); }
int32_t Tilemap::getTileIndex(Tile* tile) { return group_->getTileIndex(tile); }
rt::Ref<Tile> Tilemap::removeTile(const rt::Ref<Tile>& tile) { return group_->removeTile(tile); }
rt::Ref<Tile> Tilemap::removeTileAt(int32_t index) { return group_->removeTileAt(index); }
void Tilemap::removeTiles(int32_t beginIndex, int32_t endIndex) { group_->removeTiles(beginIndex, endIndex); }
void Tilemap::setTileIndex(Tile* tile, int32_t index) { group_->setTileIndex(tile, index); }
void Tilemap::sortTiles(const Compare& compareFunction) { group_->sortTiles(compareFunction); }
void Tilemap::swapTiles(Tile* tile1, Tile* tile2) { group_->swapTiles(tile1, tile2); }
void Tilemap::swapTilesAt(int32_t index1, int32_t index2) { group_->swapTilesAt(index1, index2); }

// The cast relies on the group's clone method making a TileContainer. The temporary result lives
// until the new reference has been taken.
rt::Ref<TileContainer> Tilemap::getTiles() { return rt::Ref<TileContainer>(static_cast<TileContainer*>(group_->clone().get())); }

void Tilemap::setTiles(TileContainer* group) {
    if (!group) return;
    // The argument may itself be a child of the group, and emptying the group could then release
    // its last reference.
    rt::Ref<TileContainer> held(group);
    // Copied because removeTile erases from the very list the loop would be walking; the incoming
    // tiles are copied for the same reason.
    std::vector<rt::Ref<Tile>> old = group_->tiles_;
    for (const rt::Ref<Tile>& tile : old) group_->removeTile(tile);
    // Adopting each tile takes it out of the argument's list.
    std::vector<rt::Ref<Tile>> incoming = group->tiles_;
    for (const rt::Ref<Tile>& tile : incoming) group_->addTile(tile);
}

void Tilemap::enterFrame_(int32_t) {
    // The flag is read but not cleared here, so this map is marked again on each frame while it
    // stays set.
    if (group_->dirty_) setRenderDirty_();
}

void Tilemap::getBounds_(geom::Rectangle& rect, const geom::Matrix& matrix) {
    geom::Rectangle box(0, 0, width_, height_);
    box.transform_(box, matrix);
    // The caller's rectangle is widened, not replaced, so bounds gathered earlier stay in it.
    rect.expand_(box.x, box.y, box.width, box.height);
}

bool Tilemap::hitTest_(double x, double y, bool, std::vector<rt::Ref<DisplayObject>>* stack, bool interactiveOnly,
                       DisplayObject* hitObject) {
    // Visibility is read from hitObject, the object reported on a hit, which need not be this map.
    if (!hitObject || !hitObject->visible_ || isMask_) return false;
    if (mask_ && !mask_->hitTestMask_(x, y)) return false;
    const geom::Matrix& m = getRenderTransform_();
    // The point is brought into the map's own space, where the box is unscaled: at scale 2 with no
    // offset, x = 150 becomes 75 and lies within a width of 100.
    double px = m.transformInverseX_(x, y), py = m.transformInverseY_(x, y);
    // The left and top edges miss while the right and bottom edges hit. The condition is negated
    // as a whole so that a NaN coordinate misses too.
    if (!(px > 0 && py > 0 && px <= width_ && py <= height_)) return false;
    // With interactiveOnly the hit is still returned, but nothing is put on the stack.
    if (stack && !interactiveOnly) stack->push_back(rt::Ref<DisplayObject>(hitObject));
    return true;
}

// The absolute scale keeps the size of a flipped map positive: height 100 at scaleY -2 reads as
// 200.
double Tilemap::get_height() { return height_ * std::fabs(get_scaleY()); }
double Tilemap::get_width() { return width_ * std::fabs(get_scaleX()); }

double Tilemap::set_height(double value) {
    // Changes the declared height and leaves the scale alone, unlike the setter of TileContainer.
    // The result can differ from the argument: 10.7 at scale 2 stores 10 and returns 20.
    height_ = rt::num::truncToInt32(value);
    return height_ * std::fabs(get_scaleY());
}

double Tilemap::set_width(double value) {
    width_ = rt::num::truncToInt32(value);
    return width_ * std::fabs(get_scaleX());
}

void Tilemap::registerClass() {
    using T = Tilemap;
    // Defaults are given for the last two constructor arguments only; width and height have none.
    rt::ClassBuilder<Tilemap, DisplayObject>("kite.display.Tilemap")
        .constructor<int32_t, int32_t, rt::Ref<Tileset>, bool>(rt::defaults(rt::Ref<Tileset>(), true))
        .property("numTiles", &T::get_numTiles, rt::listed)
        .field("tileAlphaEnabled", &T::tileAlphaEnabled)
        .field("tileBlendModeEnabled", &T::tileBlendModeEnabled)
        .field("tileColorTransformEnabled", &T::tileColorTransformEnabled)
        .property("tileset", &T::get_tileset, &T::set_tileset, rt::accessors, rt::listed)
        .field("smoothing", &T::smoothing)
        .property("__group", &T::group_, rt::listed)
        .field("__tileset", &T::tileset_)
        .field("__buffer", &T::buffer_)
        .field("__height", &T::height_)
        .field("__width", &T::width_)
        .method("get_numTiles", &T::get_numTiles)
        .method("addTile", &T::addTile)
        .method("addTileAt", &T::addTileAt)
        .method("addTiles", [](T& self, const std::vector<rt::Ref<Tile>>& tiles) { self.addTiles(tiles); return tiles; })
        .method("contains", &T::contains)
        .method("getTileAt", &T::getTileAt)
        .method("getTileIndex", &T::getTileIndex)
        .method("removeTile", &T::removeTile)
        .method("removeTileAt", &T::removeTileAt)
        .method("removeTiles", &T::removeTiles, rt::defaults(0, 0x7fffffff))
        .method("setTileIndex", &T::setTileIndex)
        .method("sortTiles", &T::sortTiles)
        .method("swapTiles", &T::swapTiles)
        .method("swapTilesAt", &T::swapTilesAt)
        .method("getTiles", &T::getTiles)
        .method("setTiles", &T::setTiles);
}

}  // namespace kite::display
