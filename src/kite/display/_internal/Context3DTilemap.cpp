/*
 * Draws a tile map in two walks over the same tile tree. The first, started by buildBuffer, writes
 * the vertices of the drawn tiles into one buffer and uploads it; the second, assignContainer,
 * counts the same tiles again and calls flush whenever texture, shader or blend mode changes. The
 * second walk knows a tile's quad just by its count, so both walks must skip the same tiles in the
 * same order. They share the file-level state, which render resets, so one map is drawn at a time.
 */
#include "kite/display/_internal/Context3DTilemap.h"

#include <cmath>
#include <optional>

#include "kite/display/Bitmap.h"
#include "kite/display/BitmapData.h"
#include "kite/display/Shader.h"
#include "kite/display/Tile.h"
#include "kite/display/TileContainer.h"
#include "kite/display/TileData.h"
#include "kite/display/Tilemap.h"
#include "kite/display/Tileset.h"
#include "kite/display/_internal/Context3DBitmap.h"
#include "kite/display/_internal/Context3DBuffer.h"
#include "kite/display/_internal/Context3DDisplayObject.h"
#include "kite/display/_internal/Context3DShape.h"
#include "kite/display/_internal/OpenGLRenderer.h"
#include "kite/display3D/Context3D.h"
#include "kite/display3D/Context3DVertexBufferFormat.h"
#include "runtime/ClassBuilder.h"

namespace kite::display::_internal {

namespace {

using Format = display3D::Context3DVertexBufferFormat;

// The working state of one tile map's draw; reset at the start of every render.
struct State {
    display3D::Context3D* context = nullptr;
    int32_t dataPerVertex = 4;
    int32_t numTiles = 0;
    plat::utils::Float32Array vertexBufferData;
    // Counted in floats, while the two positions below count quads: quad n starts at float n * 4 *
    // dataPerVertex.
    int32_t vertexDataPosition = 0;
    int32_t bufferPosition = 0;
    int32_t lastFlushedPosition = 0;
    // Texture and shader of the run being collected, as plain pointers that own nothing; the map
    // and its tiles must hold the objects until the run is flushed.
    BitmapData* currentBitmapData = nullptr;
    Shader* currentShader = nullptr;
    std::optional<BlendMode> currentBlendMode;
};
State state;

// The rectangle and texture coordinates a leaf tile draws, or none when it cannot be drawn (no tileset
// or bitmap, an id without an entry, a negative id other than -1, -1 without a usable rectangle).
struct Source {
    BitmapData* bitmap;
    double w, h, u0, v0, u1, v1;
};

std::optional<Source> sourceOf(const Tile& tile, Tileset* tileset) {
    if (!tileset || !tileset->bitmapData_) return std::nullopt;
    BitmapData& bitmap = *tileset->bitmapData_;
    if (tile.id_ == -1) {
        const std::optional<geom::Rectangle>& rect = tile.cold_().rect_;
        if (!rect || !(rect->width > 0) || !(rect->height > 0)) return std::nullopt;
        const geom::Rectangle& r = *rect;
        // Pixel rectangle to texture coordinates: in a 256 by 128 bitmap, the rectangle x 64, y
        // 32, width 32, height 32 gives u from 0.25 to 0.375 and v from 0.25 to 0.5.
        const double W = bitmap.width, H = bitmap.height;
        return Source{&bitmap, r.width, r.height, r.x / W, r.y / H, (r.x + r.width) / W, (r.y + r.height) / H};
    }
    // The sign is tested before the cast, since a negative id would turn into a huge unsigned
    // index.
    if (tile.id_ < 0 || static_cast<size_t>(tile.id_) >= tileset->data_.size()) return std::nullopt;
    const TileData& d = tileset->data_[tile.id_];
    // uvWidth_ and uvHeight_ are used as the right and bottom texture coordinates, not as extents
    // to add to uvX_ and uvY_.
    return Source{&bitmap, double(d.width), double(d.height), d.uvX_, d.uvY_, d.uvWidth_, d.uvHeight_};
}

// Null means there is nothing to walk. That covers leaves and empty containers, and also a tile
// with a positive length_ that is not a TileContainer; the walks treat such a tile as a group
// without children.
const std::vector<rt::Ref<Tile>>* childrenOf(Tile& tile) {
    if (tile.length_ <= 0) return nullptr;
    auto* container = dynamic_cast<TileContainer*>(&tile);
    return container ? &container->tiles_ : nullptr;
}

// An upper bound for the buffer size, not the number of quads drawn: null entries, hidden tiles
// and tiles without a source count as 1 too. Counting too many leaves unused room at the end,
// whereas counting too few would make buildContainer drop tiles.
int64_t leafCount(Tile& group) {
    int64_t n = 0;
    if (const auto* tiles = childrenOf(group))
        for (const auto& tile : *tiles) n += tile && tile->length_ > 0 ? leafCount(*tile) : 1;
    return n;
}

// Infinity and NaN become 0, so a broken matrix or a division by a zero bitmap size does not reach
// the vertex data.
double narrow(double v) { return std::isfinite(v) ? v : 0.0; }

// Writes the quads of one container's drawn tiles. Each nesting level holds its own colour product.
void buildContainer(Tilemap& map, Tile& group, OpenGLRenderer& renderer, const geom::Matrix& parent, Tileset* tileset,
                    bool alphaEnabled, double worldAlpha, bool colorEnabled,
                    const std::optional<geom::ColorTransform>& inherited) {
    const auto* tiles = childrenOf(group);
    if (!tiles) return;
    for (size_t i = 0; i < tiles->size(); ++i) {
        rt::Ref<Tile> tile = (*tiles)[i];
        if (!tile) continue;
        const Tile::Cold& cold = tile->cold_();
        // The origin is subtracted first, which makes it the pivot of the tile's own matrix. With
        // origin (8, 8), scale 2 and translation (100, 50), tx is 100 - 16 = 84 and ty is 34, so
        // the tile's point (8, 8) lands on (100, 50).
        geom::Matrix m(1, 0, 0, 1, -cold.originX_, -cold.originY_);
        m.concat(tile->matrix_);
        m.concat(parent);
        // Halves round up, so 2.5 becomes 3 and -2.5 becomes -2. Nested tiles get the rounded
        // matrix as their parent, so a container's rounding moves its whole content together.
        if (renderer.roundPixels_) {
            m.tx = std::floor(m.tx + 0.5);
            m.ty = std::floor(m.ty + 0.5);
        }
        Tileset* set = cold.tileset_ ? cold.tileset_.get() : tileset;
        double alpha = tile->alpha_ * worldAlpha;
        // Cleared before the visibility test, so that a hidden tile does not stay marked as
        // changed.
        tile->dirty_ = false;
        if (!tile->visible_ || !(alpha > 0)) continue;
        // A copy for this tile, so combining its transform below leaves the product its siblings
        // inherit as it was.
        std::optional<geom::ColorTransform> color = inherited;
        if (colorEnabled && cold.colorTransform_) {
            if (!color) color = *cold.colorTransform_;
            else color->combine_(*cold.colorTransform_);
        }
        // Done after the visibility test, so a tile with alpha 0 is left out even when the map
        // ignores per-tile alpha. In that mode flush applies the map's alpha to the whole run
        // instead.
        if (!alphaEnabled) alpha = 1;
        if (tile->length_ > 0) {
            buildContainer(map, *tile, renderer, m, set, alphaEnabled, alpha, colorEnabled, color);
            continue;
        }
        const std::optional<Source> source = sourceOf(*tile, set);
        if (!source) continue;
        const int32_t per = state.dataPerVertex;
        // Writing stops at the end of the array. The room comes from leafCount and is short just
        // when the count was capped in buildBuffer.
        if (state.vertexDataPosition + 4 * per > state.vertexBufferData.get_length()) continue;
        // Corners run top left, top right, bottom left, bottom right. This order has to fit the
        // triangles of the shared quad index buffer that flush draws with.
        const double corners[4][4] = {{0, 0, source->u0, source->v0},
                                      {source->w, 0, source->u1, source->v0},
                                      {0, source->h, source->u0, source->v1},
                                      {source->w, source->h, source->u1, source->v1}};
        const plat::utils::Float32Array& data = state.vertexBufferData;
        for (int c = 0; c < 4; ++c) {
            // With alpha and colour on, a vertex has 13 floats, so corner 2 of the first quad
            // starts at float 26: position at 26 and 27, texture coordinate at 28 and 29, alpha at
            // 30, multipliers from 31 and offsets from 35. The offsets bound in flush must follow
            // this layout.
            int32_t o = state.vertexDataPosition + c * per;
            const double x = corners[c][0], y = corners[c][1];
            data.set(o++, narrow(m.a * x + m.c * y + m.tx));
            data.set(o++, narrow(m.b * x + m.d * y + m.ty));
            data.set(o++, narrow(corners[c][2]));
            data.set(o++, narrow(corners[c][3]));
            if (alphaEnabled) data.set(o++, narrow(alpha));
            if (colorEnabled) {
                const geom::ColorTransform t = color.value_or(geom::ColorTransform());
                for (double v : {t.redMultiplier, t.greenMultiplier, t.blueMultiplier, t.alphaMultiplier, t.redOffset,
                                 t.greenOffset, t.blueOffset, t.alphaOffset})
                    data.set(o++, narrow(v));
            }
        }
        state.vertexDataPosition += 4 * per;
    }
    group.dirty_ = false;
}

// Draws the quads from lastFlushedPosition up to bufferPosition with the texture and shader held
// in state. A call without waiting quads does nothing, so callers need not check.
void flush(Tilemap& map, OpenGLRenderer& renderer, std::optional<BlendMode> blendMode) {
    Shader* shader = state.currentShader ? state.currentShader : renderer.defaultDisplayShader_.get();
    auto buffer = rt::cast<Context3DBuffer>(map.buffer_);
    if (state.lastFlushedPosition < state.bufferPosition && state.currentBitmapData && buffer && buffer->vertexBuffer &&
        state.context) {
        rt::Ref<Shader> chosen = renderer.initDisplayShader_(shader);
        renderer.setShader(chosen.get());
        renderer.applyBitmapData(state.currentBitmapData, map.smoothing);
        // Vertices are in the map's own space, because buildBuffer starts the walk with an
        // identity matrix; the map's transform is applied here once for the whole run.
        renderer.applyMatrix(renderer.getMatrix_(map.renderTransform_, PixelSnapping::AUTO));
        // The per-tile alpha in the vertices already contains the map's world alpha, so applying
        // that as well would count it twice. The same holds for the colour transform below.
        if (map.tileAlphaEnabled) renderer.useAlphaArray();
        else renderer.applyAlpha(map.worldAlpha_);
        if (map.tileBlendModeEnabled) renderer.setBlendMode_(blendMode);
        if (map.tileColorTransformEnabled) {
            renderer.applyHasColorTransform(true);
            renderer.useColorTransformArray();
        } else {
            renderer.applyColorTransform(&map.worldColorTransform_);
        }
        renderer.updateShader();
        Shader& s = *chosen;
        const int32_t per = state.dataPerVertex, c = map.tileAlphaEnabled ? 5 : 4;
        while (state.lastFlushedPosition < state.bufferPosition) {
            // A run longer than the index buffer is split: with room for 100 quads, 250 quads go
            // out as 100, 100 and 50.
            const int32_t length =
                std::min(state.context->quadIndexBufferElements_, state.bufferPosition - state.lastFlushedPosition);
            if (length < 1) break;
            // Nothing is bound past what was uploaded.
            if (int64_t(state.lastFlushedPosition + length) * 4 * per > buffer->vertexCount) break;
            // The indices start at 0 for each piece, so the attributes are moved forward instead.
            // After 100 quads of 13 floats per vertex, the offset is 100 * 13 * 4 = 5200 floats.
            const int32_t offset = state.lastFlushedPosition * per * 4;
            auto bind = [&](const auto& parameter, int32_t at, int32_t format) {
                // A shader may lack one of the parameters; that attribute is then left unbound.
                if (parameter) state.context->setVertexBufferAt(parameter->index, buffer->vertexBuffer, at, format);
            };
            bind(s.position_, offset, Format::FLOAT_2);
            bind(s.textureCoord_, offset + 2, Format::FLOAT_2);
            if (map.tileAlphaEnabled) bind(s.alpha_, offset + 4, Format::FLOAT_1);
            if (map.tileColorTransformEnabled) {
                bind(s.colorMultiplier_, offset + c, Format::FLOAT_4);
                bind(s.colorOffset_, offset + c + 4, Format::FLOAT_4);
            }
            state.context->drawTriangles(state.context->quadIndexBuffer_, 0, length * 2);
            state.lastFlushedPosition += length;
        }
        renderer.clearShader_();
    }
    // What could not be drawn is not drawn later either.
    state.lastFlushedPosition = state.bufferPosition;
}

// Repeats the skip tests of buildContainer without writing vertices. A test changed in one of the
// two must be changed in the other, or later tiles are drawn with a neighbour's quad.
void assignContainer(Tilemap& map, Tile& group, OpenGLRenderer& renderer, Shader* defaultShader, Tileset* tileset,
                     double worldAlpha, bool blendEnabled, std::optional<BlendMode> defaultBlendMode) {
    const auto* tiles = childrenOf(group);
    if (!tiles) return;
    for (size_t i = 0; i < tiles->size(); ++i) {
        rt::Ref<Tile> tile = (*tiles)[i];
        if (!tile) continue;
        const Tile::Cold& cold = tile->cold_();
        Tileset* set = cold.tileset_ ? cold.tileset_.get() : tileset;
        const double alpha = tile->alpha_ * worldAlpha;
        if (!tile->visible_ || !(alpha > 0)) continue;
        Shader* shader = cold.shader_ ? cold.shader_.get() : defaultShader;
        std::optional<BlendMode> blendMode;
        // A tile without its own mode takes its container's. With per-tile blending off the mode
        // stays empty, so it does not split runs.
        if (blendEnabled) blendMode = cold.blendMode_ ? cold.blendMode_ : defaultBlendMode;
        if (tile->length_ > 0) {
            assignContainer(map, *tile, renderer, shader, set, alpha, blendEnabled, blendMode);
            continue;
        }
        const std::optional<Source> source = sourceOf(*tile, set);
        if (!source) continue;
        // The waiting run is drawn with the old texture, shader and mode before these are
        // replaced. Textures A, A, B, A give three draws of 2, 1 and 1 quads; they are not
        // regrouped, as that would change which tile lies on top.
        if (shader != state.currentShader || (state.currentBitmapData && source->bitmap != state.currentBitmapData) ||
            blendMode != state.currentBlendMode)
            flush(map, renderer, state.currentBlendMode);
        state.currentBitmapData = source->bitmap;
        state.currentShader = shader;
        state.currentBlendMode = blendMode;
        ++state.bufferPosition;
    }
}

}  // namespace

int32_t Context3DTilemap::numTiles() { return state.numTiles; }
int32_t Context3DTilemap::dataPerVertex() { return state.dataPerVertex; }

// Needs state.context and state.dataPerVertex to be set, as both go into the buffer.
void Context3DTilemap::resizeBuffer(Tilemap& tilemap, int32_t count) {
    state.numTiles = count;
    auto buffer = rt::cast<Context3DBuffer>(tilemap.buffer_);
    if (!buffer) {
        buffer = rt::make<Context3DBuffer>(rt::Ref<display3D::Context3D>(state.context), Context3DElementType::QUADS,
                                           count, state.dataPerVertex);
        tilemap.buffer_ = buffer;
    } else {
        buffer->resize(count, state.dataPerVertex);
    }
    // Fetched again after a resize, since the buffer may then hold another array than before.
    state.vertexBufferData = buffer->vertexBufferData;
}

void Context3DTilemap::buildBuffer(Tilemap& tilemap, OpenGLRenderer& renderer) {
    state.numTiles = 0;
    state.vertexDataPosition = 0;
    // Dropping the array and setting numTiles to 0 makes an early return below read as nothing to
    // draw.
    state.vertexBufferData = plat::utils::Float32Array();
    if (!tilemap.group_) return;
    if (!tilemap.renderable_ || tilemap.group_->length_ <= 0 || !(tilemap.worldAlpha_ > 0)) {
        tilemap.group_->dirty_ = false;
        return;
    }
    // Gives 4, 5, 12 or 13 floats per vertex, and must be settled before resizeBuffer uses it.
    state.dataPerVertex = 4 + (tilemap.tileAlphaEnabled ? 1 : 0) + (tilemap.tileColorTransformEnabled ? 8 : 0);
    const int64_t leaves = leafCount(*tilemap.group_);
    // The cap keeps float positions within 32 bits: 33554431 quads of 52 floats are 1744830412,
    // below the limit of 2147483647.
    resizeBuffer(tilemap, static_cast<int32_t>(std::min<int64_t>(leaves, INT32_MAX / 64)));
    std::optional<geom::ColorTransform> color;
    if (tilemap.tileColorTransformEnabled) color = tilemap.worldColorTransform_;
    buildContainer(tilemap, *tilemap.group_, renderer, geom::Matrix(), tilemap.tileset_.get(), tilemap.tileAlphaEnabled,
                   tilemap.worldAlpha_, tilemap.tileColorTransformEnabled, color);
    if (state.numTiles > 0)
        if (auto buffer = rt::cast<Context3DBuffer>(tilemap.buffer_)) buffer->flushVertexBufferData();
}

void Context3DTilemap::render(Tilemap& tilemap, OpenGLRenderer& renderer) {
    state = State();
    if (!tilemap.renderable_ || !(tilemap.worldAlpha_ > 0) || !renderer.context3D_) return;
    rt::Ref<Tilemap> keep(&tilemap);
    state.context = renderer.context3D_.get();
    buildBuffer(tilemap, renderer);
    // Also covers a map without a group, so group_ can be used below without another test.
    if (state.numTiles == 0) return;
    state.currentBlendMode = tilemap.worldBlendMode_;
    // With per-tile blending off, the mode is set once here and flush leaves it alone.
    if (!tilemap.tileBlendModeEnabled) renderer.setBlendMode_(state.currentBlendMode);
    renderer.pushMaskObject_(tilemap);
    // Clips tiles to the map's width and height. The rectangle is pushed after the mask object and
    // so is popped before it.
    renderer.pushMaskRect_(geom::Rectangle(0, 0, tilemap.width_, tilemap.height_), tilemap.renderTransform_);
    assignContainer(tilemap, *tilemap.group_, renderer, tilemap.worldShader_.get(), tilemap.tileset_.get(),
                    tilemap.worldAlpha_, tilemap.tileBlendModeEnabled, state.currentBlendMode);
    // The walk flushes on a change of state, so the last run is still waiting here.
    flush(tilemap, renderer, state.currentBlendMode);
    renderer.popMaskRect_();
    renderer.popMaskObject_(tilemap);
}

void Context3DTilemap::renderDrawable(DisplayObject& object, OpenGLRenderer& renderer) {
    rt::Ref<DisplayObject> keep(&object);
    renderer.updateCacheBitmap_(&object, false);
    if (object.cacheBitmap_ && !object.isCacheBitmapRender_) {
        rt::Ref<Bitmap> cache = object.cacheBitmap_;
        Context3DBitmap::render(*cache, renderer);
    } else {
        // The display-object part goes first, which puts whatever it draws beneath the tiles.
        Context3DDisplayObject::render(object, renderer);
        if (auto* tilemap = dynamic_cast<Tilemap*>(&object)) render(*tilemap, renderer);
    }
    renderer.renderEvent_(object);
}

void Context3DTilemap::renderDrawableMask(DisplayObject& tilemap, OpenGLRenderer& renderer) {
    if (tilemap.graphics_) Context3DShape::renderMask(tilemap, renderer);
}

void Context3DTilemap::renderMask(DisplayObject&, OpenGLRenderer&) {}

void Context3DTilemap::registerClass() {
    using C = Context3DTilemap;
    // The state holds plain pointers and a vertex array from the last draw; the hook drops them on
    // a registry reset.
    rt::Registry::addResetHook([] { state = State(); });
    rt::ClassBuilder<C>("kite.display._internal.Context3DTilemap")
        .staticMethod("render", &C::render)
        .staticMethod("renderDrawable", &C::renderDrawable)
        .staticMethod("renderDrawableMask", &C::renderDrawableMask)
        .staticMethod("renderMask", &C::renderMask)
        .staticMethod("buildBuffer", &C::buildBuffer)
        .staticMethod("resizeBuffer", &C::resizeBuffer)
        .staticProperty("numTiles", &C::numTiles)
        .staticProperty("dataPerVertex", &C::dataPerVertex);
}

}  // namespace kite::display::_internal
