/*
 * Paints a tile map with cairo, one clipped surface pattern per tile, walking the tile tree depth
 * first. The cache helper gets a callback that draws the map's own background and graphics and
 * then its tiles, so a cached map can skip both. The tile pass sets the map's blend mode, mask and
 * clip, then recurses through the containers. Transform, tileset, alpha and blend mode are handed
 * down by value at each level, while the paint state is shared by the whole walk.
 */
#include "kite/display/_internal/CairoTilemap.h"

#include "kite/display/BitmapData.h"
#include "kite/display/TileContainer.h"
#include "kite/display/Tilemap.h"
#include "kite/display/Tileset.h"
#include "kite/display/_internal/CairoDisplayObject.h"
#include "plat/_internal/backend/native/CairoContext.h"
#include "plat/graphics/cairo/Cairo.h"

namespace kite::display::_internal {

namespace native = plat::_internal::backend::native;
namespace cv = native::cairo_value;

// Lives on the stack of one render call and holds references to the renderer and its context, so
// it must not outlive that call.
struct CairoTilemap::Paint {
    CairoRenderer& renderer;
    const native::CairoContextHandle& cr;
    bool smooth;
    bool alphaEnabled;
    bool blendModeEnabled;
    // One surface pattern serves consecutive tiles of the same bitmap data.
    BitmapData* patternData = nullptr;
    // Belongs to patternData: the two change together, and the filter is set just once, when the
    // pattern is made.
    native::CairoPatternHandle pattern;
};

void CairoTilemap::renderDrawable(DisplayObject& tilemap, CairoRenderer& renderer) {
    CairoDisplayObject::renderCached(tilemap, renderer, [](DisplayObject& object, CairoRenderer& r) {
        CairoDisplayObject::render(object, r);
        CairoTilemap::render(object, r);
    });
}

void CairoTilemap::render(DisplayObject& object, CairoRenderer& renderer) {
    // The drawable type is a plain field: only a real tile map takes this path.
    auto* map = dynamic_cast<Tilemap*>(&object);
    if (!map) return;
    Tilemap& tilemap = *map;
    const double alpha = renderer.getAlpha_(tilemap.worldAlpha_);
    // The negated comparison also turns away an alpha that is not a number.
    if (!renderer.cairo || !tilemap.renderable_ || tilemap.group_->length_ <= 0 || !(alpha > 0)) return;
    renderer.setBlendMode_(tilemap.worldBlendMode_);
    renderer.pushMaskObject_(tilemap);
    renderer.pushMaskRect_(geom::Rectangle(0, 0, tilemap.width_, tilemap.height_), tilemap.renderTransform_);
    Paint paint{renderer, renderer.cairo->native_(), renderer.allowSmoothing_ && tilemap.smoothing,
                tilemap.tileAlphaEnabled, tilemap.tileBlendModeEnabled, nullptr, {}};
    // The group's own matrix, alpha, visibility and blend mode play no part: the map's stand in.
    renderTileContainer(*tilemap.group_, paint,
                        Inherited{tilemap.renderTransform_, tilemap.tileset_.get(), alpha, tilemap.worldBlendMode_});
    renderer.popMaskRect_();
    renderer.popMaskObject_(tilemap);
}

void CairoTilemap::renderTileContainer(TileContainer& group, Paint& paint, const Inherited& inherited) {
    // An index loop holding each tile: a render event may change the list.
    for (size_t i = 0; i < group.tiles_.size(); ++i) {
        rt::Ref<Tile> tile = group.tiles_[i];
        const Tile::Cold& cold = tile->cold_();
        Inherited own;
        // Concatenation appends, so the origin shift acts first, then the tile's matrix, then the
        // container's. With origin (8, 8) and a tile moved to (100, 50), the tile's point (8, 8)
        // lands on (100, 50) in its container.
        own.transform = geom::Matrix(1, 0, 0, 1, -cold.originX_, -cold.originY_);
        own.transform.concat(tile->matrix_);
        own.transform.concat(inherited.transform);
        own.tileset = cold.tileset_ ? cold.tileset_.get() : inherited.tileset;
        own.alpha = tile->alpha_ * inherited.alpha;
        // Tested before tile alpha may be switched off: a tile at alpha 0 stays hidden either way,
        // while one at 0.5 is then painted at 1.
        if (!tile->visible_ || !(own.alpha > 0)) continue;
        if (!paint.alphaEnabled) own.alpha = 1;
        own.blendMode = paint.blendModeEnabled && cold.blendMode_ ? cold.blendMode_ : inherited.blendMode;

        // Only containers keep a child count, so one above 0 names a container.
        if (tile->length_ > 0) {
            renderTileContainer(static_cast<TileContainer&>(*tile), paint, own);
            continue;
        }
        if (!own.tileset) continue;
        geom::Rectangle source;
        if (tile->id_ == -1) {
            if (!cold.rect_ || !(cold.rect_->width > 0) || !(cold.rect_->height > 0)) continue;
            source = *cold.rect_;
        } else {
            // The unsigned cast lets one comparison reject both ends: an id of -2 becomes
            // 4294967294, past the end of the list.
            if (static_cast<uint32_t>(tile->id_) >= own.tileset->data_.size()) continue;
            const TileData& data = own.tileset->data_[static_cast<size_t>(tile->id_)];
            source.setTo(data.x, data.y, data.width, data.height);
        }
        BitmapData* bitmapData = own.tileset->bitmapData_.get();
        if (!bitmapData) continue;
        if (bitmapData != paint.patternData) {
            const BitmapData::Surface& surface = bitmapData->getSurface();
            if (!surface) continue;
            paint.pattern = native::plat_cairo_pattern_create_for_surface(surface);
            native::plat_cairo_pattern_set_filter(paint.pattern, paint.smooth ? cv::FILTER_GOOD : cv::FILTER_NEAREST);
            paint.patternData = bitmapData;
        }
        if (paint.blendModeEnabled) paint.renderer.setBlendMode_(own.blendMode);
        // A transform cairo cannot take (a scale of 0, a NaN position) paints nothing.
        if (!paint.renderer.applyMatrix(own.transform)) continue;
        // A pattern matrix maps user space to the surface, so the offset is positive: for a source
        // at (32, 16), the user point (0, 0) reads the pixel (32, 16).
        native::CairoMatrix patternMatrix;
        patternMatrix.x0 = source.x;
        patternMatrix.y0 = source.y;
        if (!native::plat_cairo_pattern_set_matrix(paint.pattern, patternMatrix)) continue;
        native::plat_cairo_set_source(paint.cr, paint.pattern);
        // Cairo clips only ever shrink, so each tile's clip is undone by the restore; without it
        // the next tile would be cut to this one's box.
        native::plat_cairo_save(paint.cr);
        native::plat_cairo_new_path(paint.cr);
        native::plat_cairo_rectangle(paint.cr, 0, 0, source.width, source.height);
        native::plat_cairo_clip(paint.cr);
        if (own.alpha == 1) native::plat_cairo_paint(paint.cr);
        else native::plat_cairo_paint_with_alpha(paint.cr, own.alpha);
        native::plat_cairo_restore(paint.cr);
    }
}

}  // namespace kite::display::_internal
