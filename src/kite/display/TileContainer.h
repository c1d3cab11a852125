#pragma once
// A tile that holds an ordered list of child tiles (index 0 drawn first), so that tiles form a tree; it
// moves, scales, rotates and fades its children as a group and draws nothing of its own. A child is
// listed by one container only: adopting a tile another container lists takes it out of that list
// first, and a container never takes itself or one of its ancestors, so the tree cannot loop.
#include <vector>

#include "kite/display/ITileContainer.h"
#include "kite/display/Tile.h"

namespace kite::display {

class TileContainer : public Tile, public ITileContainer {
public:
    explicit TileContainer(double x = 0, double y = 0, double scaleX = 1, double scaleY = 1, double rotation = 0,
                           double originX = 0, double originY = 0);
    // Clears the parent link of every child.
    ~TileContainer() override;

    std::vector<rt::Ref<Tile>> tiles_;  // length_ is its size

    int32_t get_numTiles() override { return length_; }
    rt::Ref<Tile> addTile(const rt::Ref<Tile>& tile) override;
    rt::Ref<Tile> addTileAt(const rt::Ref<Tile>& tile, int32_t index) override;
    const std::vector<rt::Ref<Tile>>& addTiles(const std::vector<rt::Ref<Tile>>& tiles) override;
    bool contains(Tile* tile) override;
    rt::Ref<Tile> getTileAt(int32_t index) override;
    int32_t getTileIndex(Tile* tile) override;
    rt::Ref<Tile> removeTile(const rt::Ref<Tile>& tile) override;
    rt::Ref<Tile> removeTileAt(int32_t index) override;
    void removeTiles(int32_t beginIndex = 0, int32_t endIndex = 0x7fffffff) override;
    void setTileIndex(Tile* tile, int32_t index) override;
    void sortTiles(const Compare& compareFunction) override;
    void swapTiles(Tile* tile1, Tile* tile2) override;
    void swapTilesAt(int32_t index1, int32_t index2) override;

    // A default container holding clones of the children, subtrees included.
    rt::Ref<Tile> clone() override;
    // The union of the children's bounds in the target's space, invisible children too.
    geom::Rectangle getBounds(Tile* targetCoordinateSpace) override;
    double get_height() override;
    double set_height(double value) override;
    double get_width() override;
    double set_width(double value) override;

    static void registerClass();

private:
    // Inserts at p (0 <= p <= length) after taking the tile out of its old container; null when the
    // tile is null, this container or one of its ancestors.
    rt::Ref<Tile> insert(rt::Ref<Tile> tile, std::optional<int32_t> index);
    // The union of the children's boxes in this container's space, without its own matrix.
    geom::Rectangle childBox();
};

}  // namespace kite::display
