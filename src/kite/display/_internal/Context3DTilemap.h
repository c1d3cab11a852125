#pragma once
// The GPU draw path of a tile map: every drawn tile, through any depth of containers, becomes one quad of
// the map's vertex buffer (position, texture coordinate, and per-tile alpha and colour transform when the
// map enables them); runs of quads sharing texture, shader and blend mode are drawn with one call each
// through the context's shared quad index buffer. Tiles never take part in a mask.
#include <cstdint>

namespace kite::display {
class DisplayObject;
class Tilemap;
}  // namespace kite::display

namespace kite::display::_internal {

class OpenGLRenderer;

class Context3DTilemap {
public:
    static void render(Tilemap& tilemap, OpenGLRenderer& renderer);
    static void renderDrawable(DisplayObject& tilemap, OpenGLRenderer& renderer);
    static void renderDrawableMask(DisplayObject& tilemap, OpenGLRenderer& renderer);
    static void renderMask(DisplayObject& tilemap, OpenGLRenderer& renderer);
    // Fills the map's vertex data for this frame and uploads it.
    static void buildBuffer(Tilemap& tilemap, OpenGLRenderer& renderer);
    // Makes the map's buffer hold that many quads.
    static void resizeBuffer(Tilemap& tilemap, int32_t count);
    // Quads the last build made room for, and floats per vertex.
    static int32_t numTiles();
    static int32_t dataPerVertex();

    static void registerClass();
};

}  // namespace kite::display::_internal
