#pragma once
// The by-name members of the tile-container interface, for the classes that answer it. Include it only
// in .cpp files that register.
#include "kite/display/ITileContainer.h"
#include "kite/display/Tile.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

template <class Builder>
Builder& addTileContainerMembers(Builder& b) {
    using I = ITileContainer;
    return b.property("numTiles", &I::get_numTiles, rt::listed)
        .method("get_numTiles", &I::get_numTiles)
        .method("addTile", &I::addTile)
        .method("addTileAt", &I::addTileAt)
        .method("addTiles", &I::addTiles)
        .method("contains", &I::contains)
        .method("getTileAt", &I::getTileAt)
        .method("getTileIndex", &I::getTileIndex)
        .method("removeTile", &I::removeTile)
        .method("removeTileAt", &I::removeTileAt)
        .method("removeTiles", &I::removeTiles, rt::defaults(0, 0x7fffffff))
        .method("setTileIndex", &I::setTileIndex)
        .method("sortTiles", &I::sortTiles)
        .method("swapTiles", &I::swapTiles)
        .method("swapTilesAt", &I::swapTilesAt);
}

}  // namespace kite::display
