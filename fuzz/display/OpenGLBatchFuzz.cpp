// Vector quads, triangles and tile trees built from fuzz bytes go through the hardware renderer's buffer
// building, its GPU draw of the command list and both tile-map passes, over a GL interface that only
// records (no GL context), between bitmaps that the renderer draws in runs. Every quad or tile the renderer
// counts must lie inside the data it built, and no run is left held back after a frame.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzInput.h"
#include "Registered.h"
#include "RecordingGl.h"
#include "kite/Classes.h"
#include "kite/Vector.h"
#include "kite/display/Bitmap.h"
#include "kite/display/BitmapData.h"
#include "kite/display/Graphics.h"
#include "kite/display/Shape.h"
#include "kite/display/Sprite.h"
#include "kite/display/Tile.h"
#include "kite/display/TileContainer.h"
#include "kite/display/Tilemap.h"
#include "kite/display/Tileset.h"
#include "kite/display/_internal/Context3DBuffer.h"
#include "kite/display/_internal/Context3DTilemap.h"
#include "kite/display/_internal/OpenGLRenderer.h"
#include "kite/display3D/Context3D.h"
#include "kite/display3D/_internal/Context3DState.h"
#include "plat/graphics/_internal/NativeOpenGLRenderContext.h"
#include "plat/utils/Log.h"
#include "runtime/Thrown.h"

namespace {

using namespace kite::display;

void check(bool ok) {
    if (!ok) std::abort();
}

// Spends one byte on each number, so a short input can still describe a whole scene.
struct Bytes : fuzz::Input {
    using fuzz::Input::Input;
    // A small signed number, sometimes a special value.
    double number() {
        // Ordinary bytes give steps of a half from -32 to 94: 0 gives -32, 64 gives 0 and 66 gives
        // 1. Positions thus fall inside the 64 by 64 target and beyond its edges.
        const uint8_t b = byte();
        switch (b) {
            case 0xFF: return 1.0 / 0.0;
            case 0xFE: return 0.0 / 0.0;
            case 0xFD: return -1e30;
            default: return (static_cast<int>(b) - 64) * 0.5;
        }
    }
};

// Builds a vector of exactly count entries. Integer entries are a byte less 8, so -8 to 247, which
// brings indices below zero and far past the short data they point into.
template <class V>
rt::Ref<V> vector(Bytes& in, size_t count, bool ints) {
    auto v = rt::make<V>();
    for (size_t i = 0; i < count; ++i) {
        if constexpr (std::is_same_v<V, kite::_Vector::IntVector>) v->push(static_cast<int32_t>(in.byte()) - 8);
        else v->push(ints ? double(in.byte()) : in.number());
    }
    return v;
}

// Fills a group depth first, and each child container is complete before it joins its parent.
// Containers are made only at depths 0 to 3, so the recursion ends at depth 4. With at most five
// items a group, that bounds the tree at 5^5 = 3125 tiles.
void addTiles(Bytes& in, TileContainer& group, int depth) {
    const int count = in.below(6);
    for (int i = 0; i < count && !in.empty(); ++i) {
        const uint8_t kind = in.byte();
        // One byte decides everything about the item through its remainders. Kind 15 makes a
        // container while depth allows; kind 21 makes a hidden tile with its own rectangle, as 21
        // divides by 7 and 3 but not by 5.
        if (kind % 5 == 0 && depth < 4) {
            auto child = rt::make<TileContainer>();
            child->set_alpha(in.number());
            addTiles(in, *child, depth + 1);
            group.addTile(child);
            continue;
        }
        // The first argument runs from -3 to 252, while the tileset gets at most three rectangles,
        // so tiles often refer to none of them.
        auto tile = rt::make<Tile>(static_cast<int32_t>(in.byte()) - 3, in.number(), in.number());
        tile->set_alpha(in.number());
        tile->visible_ = kind % 7 != 0;
        if (kind % 3 == 0) {
            const kite::geom::Rectangle r(in.number(), in.number(), in.number(), in.number());
            tile->set_rect(&r);
        }
        group.addTile(tile);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        // The recording GL compiles nothing: the shaders' failed programs are logged quietly, not thrown.
        plat::utils::Log::throwErrors = false;
        return true;
    }();
    (void)quiet;
    fuzz::startInput();
    Bytes in(data, size);
    // Declared outside the inner block so that it outlives the renderer and the whole scene, which
    // are released at the block's end, before endInput runs.
    rt::Ref<kite::display3D::Context3D> context = fuzz::recordingContext(64, 64);
    {
        auto renderer = rt::make<_internal::OpenGLRenderer>(context);
        renderer->setWorldTransform_(kite::geom::Matrix());
        renderer->resize_(64, 64);
        renderer->roundPixels_ = in.flag();

        auto root = rt::make<Sprite>();
        auto shape = rt::make<Shape>();
        // Shared by the bitmap fill, some of the bitmaps and the tileset, so one texture source is
        // met along several drawing paths in a frame.
        auto bitmap = rt::make<BitmapData>(1 + in.below(8), 1 + in.below(8), true, 0);
        Graphics& g = shape->get_graphics();
        const int commands = in.below(5);
        for (int c = 0; c < commands && !in.empty(); ++c) {
            // The low two bits pick the call, and bits 8 and 16 say whether the optional vectors
            // are given. Op 10 is drawQuads with indices only; op 27 is drawTriangles with both.
            const uint8_t op = in.byte();
            try {
                // Quad data may stop in the middle of a rectangle. Triangle coordinates come in
                // whole pairs, but four vertices without indices do not make whole triangles, and
                // such a refusal ends only that command.
                if (op % 4 == 0) g.beginBitmapFill(bitmap);
                else if (op % 4 == 1) g.beginFill(in.byte() << 16, in.number());
                else if (op % 4 == 2)
                    g.drawQuads(vector<kite::_Vector::FloatVector>(in, in.below(24), false),
                                op & 8 ? vector<kite::_Vector::IntVector>(in, in.below(8), true) : nullptr,
                                op & 16 ? vector<kite::_Vector::FloatVector>(in, in.below(30), false) : nullptr);
                else
                    g.drawTriangles(vector<kite::_Vector::FloatVector>(in, 2 * in.below(9), false),
                                    op & 8 ? vector<kite::_Vector::IntVector>(in, in.below(9), true) : nullptr,
                                    op & 16 ? vector<kite::_Vector::FloatVector>(in, in.below(27), false) : nullptr);
            } catch (const rt::Thrown&) {
            }
        }
        // Children draw in the order they are added: the shape, then the bitmaps, then the tile
        // map. A run of bitmaps therefore has other kinds of drawing on both sides.
        root->addChild(shape);

        // Bitmaps of the shared bitmap data or another, placed, faded and blended by the bytes.
        auto other = rt::make<BitmapData>(1 + in.below(4), 1 + in.below(4), true, 0);
        for (int b = in.below(8); b > 0 && !in.empty(); --b) {
            // Each bit switches one trait, so neighbours may agree or differ in data, blend mode
            // and smoothing. Kind 9 takes the other data and ADD, and leaves scale and rotation
            // alone without reading bytes for them.
            const uint8_t kind = in.byte();
            auto item = rt::make<Bitmap>(kind & 1 ? other : bitmap);
            item->set_x(in.number());
            item->set_y(in.number());
            if (kind & 2) item->set_scaleX(in.number());
            if (kind & 4) item->set_rotation(in.number());
            item->set_alpha(in.number());
            if (kind & 8) item->set_blendMode(BlendMode::ADD);
            item->smoothing = kind & 16;
            root->addChild(item);
        }

        auto tileset = rt::make<Tileset>(bitmap);
        for (int r = in.below(4); r > 0; --r) {
            // Positions and sizes are 0 to 7 whatever the bitmap's size, so a rectangle may be
            // empty or reach outside it: x 7 and width 7 end at 14.
            const kite::geom::Rectangle rect(in.below(8), in.below(8), in.below(8), in.below(8));
            tileset->addRect(&rect);
        }
        auto map = rt::make<Tilemap>(64, 64, tileset);
        map->tileAlphaEnabled = in.flag();
        map->tileColorTransformEnabled = in.flag();
        addTiles(in, *map->group_, 0);
        root->addChild(map);

        root->update_(false, true);
        // Nothing in the tree changes between the two frames, so the second runs over the buffers
        // and state left by the first.
        for (int frame = 0; frame < 2; ++frame) {
            renderer->render_(*root);
            // Checked after each frame, as a run still held back would be missing from that frame.
            check(!context->pendingDraw_);
            // The cast gives null when no quad buffer was made, and the check is then skipped.
            // Otherwise each counted element needs 16 values, so 3 elements need at least 48.
            if (auto quads = rt::cast<_internal::Context3DBuffer>(g.quadBuffer_))
                check(quads->vertexBufferData.get_length() >= quads->elementCount * 16);
            // The tile count and vertex size are static, so they must be read right after the
            // frame; with one map in the tree they belong to it. The buffer may be larger than
            // needed. The product is taken in 64 bits so that it cannot wrap and hide a short
            // buffer.
            if (auto tiles = rt::cast<_internal::Context3DBuffer>(map->buffer_))
                check(int64_t(tiles->vertexBufferData.get_length()) >=
                      int64_t(_internal::Context3DTilemap::numTiles()) * 4 * _internal::Context3DTilemap::dataPerVertex());
        }
    }
    fuzz::endInput();
    return 0;
}
