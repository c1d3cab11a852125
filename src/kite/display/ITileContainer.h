#pragma once
// The list operations of a tile container, which both containers and tile maps answer. No operation
// throws: a null or foreign tile and an index out of range make it do nothing or return null.
#include <cstdint>
#include <vector>

#include "runtime/Callback.h"
#include "runtime/Object.h"

namespace kite::display {

class Tile;

class ITileContainer {
public:
    using Compare = rt::Callback<int32_t(rt::Ref<Tile>, rt::Ref<Tile>)>;

    virtual ~ITileContainer() = default;
    virtual int32_t get_numTiles() = 0;
    virtual rt::Ref<Tile> addTile(const rt::Ref<Tile>& tile) = 0;
    virtual rt::Ref<Tile> addTileAt(const rt::Ref<Tile>& tile, int32_t index) = 0;
    virtual const std::vector<rt::Ref<Tile>>& addTiles(const std::vector<rt::Ref<Tile>>& tiles) = 0;
    virtual bool contains(Tile* tile) = 0;
    virtual rt::Ref<Tile> getTileAt(int32_t index) = 0;
    virtual int32_t getTileIndex(Tile* tile) = 0;
    virtual rt::Ref<Tile> removeTile(const rt::Ref<Tile>& tile) = 0;
    virtual rt::Ref<Tile> removeTileAt(int32_t index) = 0;
    virtual void removeTiles(int32_t beginIndex = 0, int32_t endIndex = 0x7fffffff) = 0;
    virtual void setTileIndex(Tile* tile, int32_t index) = 0;
    virtual void sortTiles(const Compare& compareFunction) = 0;
    virtual void swapTiles(Tile* tile1, Tile* tile2) = 0;
    virtual void swapTilesAt(int32_t index1, int32_t index2) = 0;

    static void registerClass();
};

}  // namespace kite::display
