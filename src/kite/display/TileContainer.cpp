/*
 * Keeps an ordered list of child tiles and holds three things in step as it changes: the list, the
 * count length_ and each child's parent link. Additions go through insert, which detaches a tile
 * from its old parent before listing it, and single removals go through removeTile. Edits to the
 * list end with setRenderDirty_. Width and height are not stored: they are measured from the
 * children's bounds, and setting one changes only the scale.
 */
#include "kite/display/TileContainer.h"

#include <algorithm>

#include "kite/display/ITileContainerMembers.h"

namespace kite::display {

namespace {

// A merge sort that stays inside its ranges whatever the compare function answers, however often it
// changes its mind: a caller's function need not be a consistent order.
void mergeSort(std::vector<rt::Ref<Tile>>& items, std::vector<rt::Ref<Tile>>& scratch, size_t begin, size_t end,
               const ITileContainer::Compare& compare) {
    // Ranges are half-open. One entry or none is already in order, which also ends the recursion.
    if (end - begin < 2) return;
    size_t middle = begin + (end - begin) / 2;
    mergeSort(items, scratch, begin, middle, compare);
    mergeSort(items, scratch, middle, end, compare);
    // The right entry is taken only when it compares strictly lower, so equal tiles keep their
    // order: keys 2, 5 and 2, 3 merge as left 2, right 2, right 3, left 5.
    size_t i = begin, j = middle, k = begin;
    while (i < middle && j < end) scratch[k++] = compare(items[j], items[i]) < 0 ? items[j++] : items[i++];
    while (i < middle) scratch[k++] = items[i++];
    while (j < end) scratch[k++] = items[j++];
    // Written back before returning, because the calling level merges from items, not from
    // scratch.
    for (k = begin; k < end; ++k) items[k] = std::move(scratch[k]);
}

}  // namespace

TileContainer::TileContainer(double x, double y, double scaleX, double scaleY, double rotation, double originX,
                             double originY)
    : Tile(-1, x, y, scaleX, scaleY, rotation, originX, originY) {}

TileContainer::~TileContainer() {
    // A child can outlive this container through other references, and its parent pointer would
    // then dangle.
    for (const rt::Ref<Tile>& tile : tiles_)
        if (tile->parent == this) tile->parent = nullptr;
}

// The argument may name an entry of a list that the operation changes: it is copied first.
rt::Ref<Tile> TileContainer::insert(rt::Ref<Tile> tile, std::optional<int32_t> index) {
    if (!tile) return nullptr;
    // Taking this container or one of its ancestors would make the tree a loop.
    for (Tile* t = this; t; t = t->parent)
        if (t == tile.get()) return nullptr;
    // Moving inside the same container takes the old entry out first, so the index below counts
    // the list without the tile: in A, B, C, inserting A at 2 gives B, C, A. The count drops here
    // and rises again below.
    if (tile->parent == this) {
        tiles_.erase(std::find(tiles_.begin(), tiles_.end(), tile));
        --length_;
    } else if (tile->parent) {
        tile->parent->removeTile(tile);
    }
    size_t n = tiles_.size(), p = n;
    // No index means the end, and one past the end appends. A negative index counts back from the
    // end and stops at 0: with 3 tiles, -1 gives 2 and -5 gives 0.
    if (index) p = *index >= 0 ? std::min<size_t>(*index, n) : static_cast<size_t>(std::max<int64_t>(0, int64_t(n) + *index));
    tiles_.insert(tiles_.begin() + static_cast<ptrdiff_t>(p), tile);
    tile->parent = this;
    ++length_;
    setRenderDirty_();
    return tile;
}

rt::Ref<Tile> TileContainer::addTile(const rt::Ref<Tile>& tile) { return insert(tile, std::nullopt); }

rt::Ref<Tile> TileContainer::addTileAt(const rt::Ref<Tile>& tile, int32_t index) { return insert(tile, index); }

const std::vector<rt::Ref<Tile>>& TileContainer::addTiles(const std::vector<rt::Ref<Tile>>& tiles) {
    // A copy: the argument may be a container's own list, which adopting its tiles changes.
    std::vector<rt::Ref<Tile>> list = tiles;
    for (const rt::Ref<Tile>& tile : list)
        if (tile) insert(tile, std::nullopt);
    // The caller's own list comes back, not the snapshot. If it is another container's list, it is
    // seen as it stands after its tiles have moved here.
    return tiles;
}

// Only direct children count; a tile inside a nested container is not found.
bool TileContainer::contains(Tile* tile) { return getTileIndex(tile) >= 0; }

rt::Ref<Tile> TileContainer::getTileAt(int32_t index) {
    return index >= 0 && index < length_ ? tiles_[static_cast<size_t>(index)] : nullptr;
}

int32_t TileContainer::getTileIndex(Tile* tile) {
    for (size_t i = 0; i < tiles_.size(); ++i)
        if (tiles_[i].get() == tile) return static_cast<int32_t>(i);
    return -1;
}

rt::Ref<Tile> TileContainer::removeTile(const rt::Ref<Tile>& argument) {
    rt::Ref<Tile> tile = argument;
    if (tile && tile->parent == this) {
        tile->parent = nullptr;
        tiles_.erase(std::find(tiles_.begin(), tiles_.end(), tile));
        --length_;
        setRenderDirty_();
    }
    // The argument is returned even when it was not a child here; nothing has changed in that
    // case.
    return tile;
}

rt::Ref<Tile> TileContainer::removeTileAt(int32_t index) {
    if (index < 0 || index >= length_) return nullptr;
    rt::Ref<Tile> tile = tiles_[static_cast<size_t>(index)];
    removeTile(tile);
    return tile;
}

void TileContainer::removeTiles(int32_t beginIndex, int32_t endIndex) {
    int64_t n = static_cast<int64_t>(tiles_.size());
    // endIndex is inclusive, and both ends are clamped to the list: with 4 tiles, (1, 2) removes
    // the middle two and (0, 9) removes all four. An inverted range removes nothing.
    int64_t begin = std::max<int64_t>(beginIndex, 0), end = std::min<int64_t>(endIndex, n - 1);
    if (begin < n && end >= begin) {
        // These references keep the tiles alive past the erase, so that their parent links can
        // still be cleared.
        std::vector<rt::Ref<Tile>> removed(tiles_.begin() + begin, tiles_.begin() + end + 1);
        tiles_.erase(tiles_.begin() + begin, tiles_.begin() + end + 1);
        for (const rt::Ref<Tile>& tile : removed) tile->parent = nullptr;
    }
    length_ = static_cast<int32_t>(tiles_.size());
    setRenderDirty_();
}

void TileContainer::setTileIndex(Tile* tile, int32_t index) {
    if (!tile || index < 0 || index > length_ || tile->parent != this) return;
    auto at = std::find_if(tiles_.begin(), tiles_.end(), [tile](const rt::Ref<Tile>& t) { return t.get() == tile; });
    // The list may hold the only reference, and erasing the entry would then destroy the tile
    // before it is put back.
    rt::Ref<Tile> held = *at;
    tiles_.erase(at);
    // The index is the place after the tile is taken out: in A, B, C, moving A to 1 gives B, A, C.
    // An index equal to length_ is accepted and ends up last.
    tiles_.insert(tiles_.begin() + std::min<ptrdiff_t>(index, static_cast<ptrdiff_t>(tiles_.size())), held);
    setRenderDirty_();
}

void TileContainer::sortTiles(const Compare& compareFunction) {
    if (!compareFunction) return;
    // Sorted apart and kept only if the compare function left the list alone; one that throws leaves
    // the list as it was.
    std::vector<rt::Ref<Tile>> before = tiles_, sorted = tiles_, scratch(tiles_.size());
    mergeSort(sorted, scratch, 0, sorted.size(), compareFunction);
    // If the compare function edited the list, that edit stands. Storing the sorted copy would
    // undo it in the list while length_ and the parent links still reflected it.
    if (tiles_ == before) tiles_ = std::move(sorted);
    setRenderDirty_();
}

void TileContainer::swapTiles(Tile* tile1, Tile* tile2) {
    if (!tile1 || !tile2 || tile1->parent != this || tile2->parent != this) return;
    // The parent checks above make both lookups succeed; a -1 cast to size_t would index far
    // outside the list.
    std::swap(tiles_[static_cast<size_t>(getTileIndex(tile1))], tiles_[static_cast<size_t>(getTileIndex(tile2))]);
    setRenderDirty_();
}

void TileContainer::swapTilesAt(int32_t index1, int32_t index2) {
    if (index1 < 0 || index2 < 0 || index1 >= length_ || index2 >= length_) return;
    std::swap(tiles_[static_cast<size_t>(index1)], tiles_[static_cast<size_t>(index2)]);
    setRenderDirty_();
}

rt::Ref<Tile> TileContainer::clone() {
    auto copy = rt::make<TileContainer>();
    // The size is read again on each pass and the child is held during its call, so a clone method
    // that edits this list leaves no stale iterator or freed tile.
    for (size_t i = 0; i < tiles_.size(); ++i) copy->addTile(rt::Ref<Tile>(tiles_[i])->clone());
    return copy;
}

geom::Rectangle TileContainer::getBounds(Tile* targetCoordinateSpace) {
    geom::Rectangle rect;
    for (size_t i = 0; i < tiles_.size(); ++i) {
        geom::Rectangle r = rt::Ref<Tile>(tiles_[i])->getBounds(targetCoordinateSpace);
        rect.expand_(r.x, r.y, r.width, r.height);
    }
    return rect;
}

geom::Rectangle TileContainer::childBox() { return getBounds(this); }

geom::Rectangle TileContainer::boxInParent() {
    geom::Rectangle rect = childBox();
    getBounds_(rect, matrix_);
    return rect;
}

double TileContainer::get_height() { return boxInParent().height; }
double TileContainer::get_width() { return boxInParent().width; }

double TileContainer::set_height(double value) {
    const double height = childBox().height;
    // The scale comes from the box before scaling: children 50 high and a value of 100 give a
    // scaleY of 2. A box of height 0 keeps its scale, which avoids a division by zero.
    if (height != 0) set_scaleY(value / height);
    return value;
}

double TileContainer::set_width(double value) {
    const double width = childBox().width;
    if (width != 0) set_scaleX(value / width);
    return value;
}

void ITileContainer::registerClass() {
    rt::ClassBuilder<ITileContainer>("kite.display.ITileContainer").interface();
}

void TileContainer::registerClass() {
    using T = TileContainer;
    rt::ClassBuilder<TileContainer, Tile> b("kite.display.TileContainer");
    // These defaults repeat those of the declared constructor and must change with them.
    b.constructor<double, double, double, double, double, double, double>(rt::defaults(0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 0.0))
        // The list and its parents must agree: by name it reads only.
        .property("__tiles", &T::tiles_, rt::listed);
    addTileContainerMembers(b);
}

}  // namespace kite::display
