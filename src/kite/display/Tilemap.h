#pragma once
// The display object that shows a tree of tiles drawn from tilesets in one pass. Its declared box of whole
// pixels, width by height at scale 1, is its size, bounds and hit area whatever the tiles cover; the
// renderers clip the tiles to it. It owns one root container, its group, and forwards every list operation
// to it, so tiles added here have the group as parent. Once a frame it polls the group's dirty flag and
// then marks itself render-dirty. Drawable type 9.
#include "kite/display/DisplayObject.h"
#include "kite/display/ITileContainer.h"

namespace kite::display {

class TileContainer;
class Tileset;

class Tilemap : public DisplayObject, public ITileContainer {
public:
    Tilemap(int32_t width, int32_t height, rt::Ref<Tileset> tileset = nullptr, bool smoothing = true);
    ~Tilemap() override;

    bool tileAlphaEnabled = true;
    bool tileBlendModeEnabled = true;          // false: the whole map draws with its own blend mode
    bool tileColorTransformEnabled = true;     // read by the hardware renderer
    bool smoothing = true;
    rt::Ref<rt::Object> buffer_;               // the hardware renderer's vertex buffer, made and kept by it
    rt::Ref<TileContainer> group_;             // the root of the tile tree; never has a parent
    rt::Ref<Tileset> tileset_;                 // the default of tiles that find none of their own
    int32_t height_ = 0;
    int32_t width_ = 0;

    const rt::Ref<Tileset>& get_tileset() const { return tileset_; }
    // A different tileset marks the group and this map at once.
    const rt::Ref<Tileset>& set_tileset(const rt::Ref<Tileset>& value);

    int32_t get_numTiles() override;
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

    // A copy of the whole tile tree.
    rt::Ref<TileContainer> getTiles();
    // Empties the group, then moves the argument's tiles into it in order (the argument ends empty).
    void setTiles(TileContainer* group);

    void enterFrame_(int32_t deltaTime) override;
    void getBounds_(geom::Rectangle& rect, const geom::Matrix& matrix) override;
    bool hitTest_(double x, double y, bool shapeFlag, std::vector<rt::Ref<DisplayObject>>* stack, bool interactiveOnly,
                  DisplayObject* hitObject) override;
    double get_height() override;
    double set_height(double value) override;
    double get_width() override;
    double set_width(double value) override;

    static void registerClass();
};

}  // namespace kite::display
