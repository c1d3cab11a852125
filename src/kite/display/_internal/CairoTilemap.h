#pragma once
// The cairo draw path of a tile map: its cache, else its background and graphics and then its tiles,
// clipped to the map's declared box. A tile map gives no outline, so as a mask it clips everything.
#include "kite/display/CairoRenderer.h"

namespace kite::display {
class BitmapData;
class TileContainer;
class Tileset;
}  // namespace kite::display

namespace kite::display::_internal {

class CairoTilemap {
public:
    // What a container hands down to its tiles while they are painted.
    struct Inherited {
        geom::Matrix transform;  // the container's transform into the context's space
        Tileset* tileset = nullptr;
        double alpha = 1;
        std::optional<BlendMode> blendMode;
    };
    // What the painting of one tile map shares between its tiles.
    struct Paint;

    static void renderDrawable(DisplayObject& tilemap, CairoRenderer& renderer);
    static void renderDrawableMask(DisplayObject&, CairoRenderer&) {}
    // The tiles' paint.
    static void render(DisplayObject& tilemap, CairoRenderer& renderer);
    // Paints the container's tiles in order, descending into containers that hold tiles.
    static void renderTileContainer(TileContainer& group, Paint& paint, const Inherited& inherited);
};

}  // namespace kite::display::_internal
