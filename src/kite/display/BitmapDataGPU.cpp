// The GPU side of BitmapData: its texture, kept in step with the image by the version counter; the quad
// or scale-9 (3-slice) vertex and index buffers sized for a target object; the texture sub-rectangle;
// drawing into the texture; the GPU clear of fillRect. Everything is made lazily per render context.
#include <cmath>

#include "kite/display/BitmapData.h"
#include "kite/display/DisplayObject.h"
#include "kite/display3D/Context3D.h"
#include "kite/display3D/_internal/SavedRenderTarget.h"
#include "kite/display3D/Context3DTextureFormat.h"
#include "kite/display3D/IndexBuffer3D.h"
#include "kite/display3D/VertexBuffer3D.h"
#include "kite/display3D/_internal/Context3DState.h"
#include "kite/display3D/textures/RectangleTexture.h"
#include "plat/graphics/RenderContext.h"
#include "plat/graphics/_internal/ImageDataUtil.h"

namespace kite::display {

namespace native = plat::_internal::backend::native;
using display3D::Context3D;

namespace {

// True when both grids are missing or when both exist and are equal. The first half rejects a grid
// where none was cached, the second a cached grid where none is asked for or where the values
// differ.
bool sameGrid(const std::optional<geom::Rectangle>& cached, const geom::Rectangle* grid) {
    return (!grid || cached) && (!cached || (grid && cached->equals(grid)));
}

}  // namespace

// Gives the texture for this context, uploading the image first when it is newer than the last
// upload. A bitmap that is not valid, or a missing context, gives null.
BitmapData::TextureRef BitmapData::getTexture(Context3D* context) {
    if (!isValid_ || !context) return nullptr;
    if (!texture_ || textureContext_ != context->context_) {
        textureContext_ = context->context_;
        texture_ = context->createRectangleTexture(width, height, display3D::Context3DTextureFormat::BGRA, false);
        // The fresh texture holds none of the image yet; with -1 as the last uploaded version, an
        // image at version 0 already counts as newer.
        textureVersion_ = -1;
    }
    if (image && image->version > textureVersion_) {
        // Drawing that cairo still holds back has to reach the image's bytes before they are read
        // for the upload.
        if (surface_) native::plat_cairo_surface_flush(surface_);
        rt::Ref<Image> upload = image;
        // The texture takes premultiplied colour. The conversion is done on a clone so that the
        // bitmap's own image keeps its format; an image without transparency needs no conversion.
        if (!image->get_premultiplied() && image->get_transparent()) {
            upload = image->clone();
            upload->set_premultiplied(true);
        }
        texture_->uploadFromImage_(upload.get());
        // Records the version of the bitmap's image, not that of the clone, because the test above
        // compares against the former.
        textureVersion_ = image->version;
        // Kept from the buffer that was uploaded, whose size can differ from the bitmap's;
        // setUVRect_ divides by these two.
        textureWidth_ = upload->buffer->width;
        textureHeight_ = upload->buffer->height;
    }
    // A bitmap that is not readable gives up its pixels once they are in the texture. The surface
    // goes first because it lies over the image's bytes.
    if (!readable && image) {
        dropSurface();
        image = nullptr;
    }
    return texture_;
}

rt::Ref<display3D::VertexBuffer3D> BitmapData::getVertexBuffer(Context3D* context, const geom::Rectangle* grid,
                                                               DisplayObject* target) {
    if (!context) return nullptr;
    // The buffer is used again when context and grid match and, for a target, when its size and
    // scale are those the vertices were built for. Without a target, size and scale are not
    // compared.
    if (vertexBuffer_ && vertexBufferContext_ == context->context_ && sameGrid(vertexBufferGrid_, grid) &&
        (!target || (target->get_width() == vertexBufferWidth_ && target->get_height() == vertexBufferHeight_ &&
                     target->get_scaleX() == vertexBufferScaleX_ && target->get_scaleY() == vertexBufferScaleY_)))
        return vertexBuffer_;
    // Rebuilt vertices cover the whole bitmap, so the remembered rectangle is set back to match;
    // setUVRect_ would otherwise skip a change it has to make.
    uvRect_ = geom::Rectangle(0, 0, width, height);
    vertexBufferContext_ = context->context_;
    vertexBuffer_ = nullptr;
    if (target) {
        // Stored before buildVertices, which reads these four fields, and compared with the target
        // again on the next call.
        vertexBufferWidth_ = target->get_width();
        vertexBufferHeight_ = target->get_height();
        vertexBufferScaleX_ = target->get_scaleX();
        vertexBufferScaleY_ = target->get_scaleY();
    }
    buildVertices(grid, target);
    // The data length decides the count: 4 vertices for the plain quad, 8 for three slices and 16
    // for nine.
    const int32_t count = vertexBufferData_.get_length() / VERTEX_BUFFER_STRIDE;
    vertexBuffer_ = context->createVertexBuffer(count, VERTEX_BUFFER_STRIDE);
    vertexBuffer_->uploadFromTypedArray(vertexBufferData_.view.get());
    return vertexBuffer_;
}

void BitmapData::buildVertices(const geom::Rectangle* grid, DisplayObject* target) {
    const double W = width, H = height;
    // Writes position at offsets 0 and 1 of a vertex and texture coordinates at 3 and 4. Offset 2
    // is not written.
    auto put = [this](int32_t vertex, double x, double y, double u, double v) {
        const int32_t at = vertex * VERTEX_BUFFER_STRIDE;
        vertexBufferData_.set(at, x);
        vertexBufferData_.set(at + 1, y);
        vertexBufferData_.set(at + 3, u);
        vertexBufferData_.set(at + 4, v);
    };
    const double sx = target ? vertexBufferScaleX_ : 1, sy = target ? vertexBufferScaleY_ : 1;
    const double tw = target ? vertexBufferWidth_ : 0, th = target ? vertexBufferHeight_ : 0;
    // A target that cannot be divided by (a scale of 0, a size or scale that is not finite) takes the quad.
    const bool divisible = sx != 0 && sy != 0 && std::isfinite(sx) && std::isfinite(sy) && std::isfinite(tw) &&
                           std::isfinite(th);
    // Slicing needs a grid with an extent on at least one axis, a target and a bitmap that is not
    // empty; everything else falls through to the quad below.
    if (grid && target && divisible && W > 0 && H > 0 && (grid->width != 0 || grid->height != 0)) {
        vertexBufferGrid_ = *grid;
        const double gx = grid->x, gy = grid->y, gw = grid->width, gh = grid->height;
        // The borders are divided by the scale so that scaling the object leaves them at their
        // size in pixels: a left border of 10 at scale 2 becomes 5 here and is drawn 10 wide.
        const double rL = gx / sx, rT = gy / sy, rR = (W - gw - gx) / sx, rB = (H - gh - gy) / sy;
        // The centre takes what the borders leave. With a bitmap 100 wide, a grid from 10 to 90,
        // scale 2 and a target width of 200, it is 100 - 5 - 5 = 90, and the columns lie at 0, 5,
        // 95 and 100.
        const double rCX = tw / sx - rL - rR, rCY = th / sy - rT - rB;
        // Texture coordinates come from the unscaled grid; in the same example the columns read
        // the texture at 0, 0.1, 0.9 and 1.
        const double uL = gx / W, uCX = gw / W, vT = gy / H, vCY = gh / H;
        const double xs[4] = {0, rL, rL + rCX, W}, us[4] = {0, uL, uL + uCX, 1};
        if (gw != 0 && gh != 0) {
            const double ys[4] = {0, rT, rT + rCY, H}, vs[4] = {0, vT, vT + vCY, 1};
            // Maps row and column to a vertex number. The numbering has to agree with the index
            // table for nine slices in buildIndices: its first cell uses vertices 0 to 3 in the
            // same corners as the plain quad.
            static constexpr int32_t numbers[4][4] = {{3, 2, 5, 7}, {1, 0, 4, 6}, {9, 8, 10, 11}, {13, 12, 14, 15}};
            vertexBufferData_ = plat::utils::Float32Array(16 * VERTEX_BUFFER_STRIDE);
            for (int row = 0; row < 4; ++row)
                for (int col = 0; col < 4; ++col) put(numbers[row][col], xs[col], ys[row], us[col], vs[row]);
        } else if (gh == 0) {
            // A grid without height slices across the width only. Two rows span the full target
            // height, and the row number itself serves as the v coordinate.
            static constexpr int32_t numbers[2][4] = {{3, 2, 5, 7}, {1, 0, 4, 6}};
            const double ys[2] = {0, th / sy};
            vertexBufferData_ = plat::utils::Float32Array(8 * VERTEX_BUFFER_STRIDE);
            for (int row = 0; row < 2; ++row)
                for (int col = 0; col < 4; ++col) put(numbers[row][col], xs[col], ys[row], us[col], row);
        } else {
            // A grid without width slices down the height only, with the column number as the u
            // coordinate.
            static constexpr int32_t numbers[4][2] = {{3, 2}, {1, 0}, {5, 4}, {7, 6}};
            const double ys[4] = {0, rT, rT + rCY, H}, vs[4] = {0, vT, vT + vCY, 1};
            const double cols[2] = {0, tw / sx};
            vertexBufferData_ = plat::utils::Float32Array(8 * VERTEX_BUFFER_STRIDE);
            for (int row = 0; row < 4; ++row)
                for (int col = 0; col < 2; ++col) put(numbers[row][col], cols[col], ys[row], col, vs[row]);
        }
        return;
    }
    vertexBufferGrid_.reset();
    vertexBufferData_ = plat::utils::Float32Array(4 * VERTEX_BUFFER_STRIDE);
    // The quad's order is bottom right, bottom left, top right, top left. The index tables and the
    // fixed offsets in setUVRect_ both rest on it.
    put(0, W, H, 1, 1);
    put(1, 0, H, 0, 1);
    put(2, W, 0, 1, 0);
    put(3, 0, 0, 0, 0);
}

rt::Ref<display3D::IndexBuffer3D> BitmapData::getIndexBuffer(Context3D* context, const geom::Rectangle* grid) {
    if (!context) return nullptr;
    // The indices depend on the shape of the grid and not on the target's size, so no size is
    // compared here.
    if (indexBuffer_ && indexBufferContext_ == context->context_ && sameGrid(indexBufferGrid_, grid))
        return indexBuffer_;
    indexBufferContext_ = context->context_;
    indexBuffer_ = nullptr;
    buildIndices(grid);
    indexBuffer_ = context->createIndexBuffer(indexBufferData_.get_length());
    indexBuffer_->uploadFromTypedArray(indexBufferData_.view.get());
    return indexBuffer_;
}

void BitmapData::buildIndices(const geom::Rectangle* grid) {
    // Six indices, two triangles, for each of nine cells. The first six are the top left cell; the
    // next, 4 0 5 5 0 2, join it at the edge between vertices 0 and 2 and form the top middle
    // cell.
    static constexpr uint16_t full[54] = {0,  1,  2,  2,  1,  3,  4,  0,  5,  5,  0,  2,  6,  4,  7,  7,  4,  5,
                                          8,  9,  0,  0,  9,  1,  10, 8,  4,  4,  8,  0,  11, 10, 6,  6,  10, 4,
                                          12, 13, 8,  8,  13, 9,  14, 12, 10, 10, 12, 8,  15, 14, 11, 11, 14, 10};
    static constexpr uint16_t vertical[18] = {0, 1, 2, 2, 1, 3, 4, 5, 0, 0, 5, 1, 6, 7, 4, 4, 7, 5};
    static constexpr uint16_t horizontal[18] = {0, 1, 2, 2, 1, 3, 4, 0, 5, 5, 0, 2, 6, 4, 7, 7, 4, 5};
    static constexpr uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
    std::span<const uint16_t> chosen = quad;
    if (grid) {
        indexBufferGrid_ = *grid;
        // Extent on both axes takes nine cells, height alone the three stacked cells, width alone
        // the three side by side. A grid with neither keeps the quad, as buildVertices does.
        if (grid->width != 0 && grid->height != 0) chosen = full;
        else if (grid->width == 0 && grid->height != 0) chosen = vertical;
        else if (grid->width != 0) chosen = horizontal;
    } else {
        indexBufferGrid_.reset();
    }
    indexBufferData_ = plat::utils::UInt16Array(static_cast<int32_t>(chosen.size()));
    for (size_t i = 0; i < chosen.size(); ++i) indexBufferData_.set(static_cast<int32_t>(i), chosen[i]);
}

void BitmapData::setUVRect_(Context3D* context, double x, double y, double w, double h) {
    auto buffer = getVertexBuffer(context);
    if (!buffer) return;
    // The same rectangle again needs neither new vertices nor an upload.
    if (uvRect_ && uvRect_->x == x && uvRect_->y == y && uvRect_->width == w && uvRect_->height == h) return;
    uvRect_ = geom::Rectangle(x, y, w, h);
    double uvX = 0, uvWidth = 0, uvY = 0, uvHeight = 0;
    // The coordinates stay 0 while no texture size is known, which avoids a division by 0. With a
    // texture 256 wide, x = 64 and w = 128 give a left edge of 0.25 and a right edge of 0.75.
    if (textureWidth_ >= 1) uvX = x / textureWidth_, uvWidth = w / textureWidth_;
    if (textureHeight_ >= 1) uvY = y / textureHeight_, uvHeight = h / textureHeight_;
    const int32_t S = VERTEX_BUFFER_STRIDE;
    auto& d = vertexBufferData_;
    // Rewrites the quad's four vertices in place, in the order buildVertices gave them. Positions
    // that are 0 in that quad are left alone.
    d.set(0, w), d.set(1, h), d.set(3, uvX + uvWidth), d.set(4, uvY + uvHeight);
    d.set(S + 1, h), d.set(S + 3, uvX), d.set(S + 4, uvY + uvHeight);
    d.set(2 * S, w), d.set(2 * S + 3, uvX + uvWidth), d.set(2 * S + 4, uvY);
    d.set(3 * S + 3, uvX), d.set(3 * S + 4, uvY);
    buffer->uploadFromTypedArray(d.view.get());
}

void BitmapData::drawGL_(IBitmapDrawable* source, OpenGLRenderer* renderer, const DrawState& state) {
    Context3D* context = renderer ? renderer->context3D_() : nullptr;
    if (!source || !context) return;
    // Taken before the target is switched; it has to stay in scope until the rendering is done.
    display3D::_internal::SavedRenderTarget saved(*context);
    // Fetching the texture also uploads a newer image, so the source is drawn over the bitmap's
    // current pixels.
    context->setRenderToTexture(getTexture(context), true);
    renderer->render_(*source, state);
}

void BitmapData::fillRect_(const geom::Rectangle* area, int32_t color, bool allowFramebuffer) {
    if (!area) return;
    // In a transparent bitmap a colour with alpha 0 has no visible colour: 0x00FF0000 is turned
    // into 0 before either path uses it.
    if (transparent && (static_cast<uint32_t>(color) >> 24) == 0) color = 0;
    // The GPU clear is taken only when the caller allows it and the texture already has a
    // framebuffer. If no context can be found, the fill goes on to the image below.
    if (allowFramebuffer && texture_ && texture_->glFramebuffer_ != 0) {
        if (rt::Ref<Context3D> context = stageContext3D_ ? stageContext3D_() : nullptr) {
            clearGPU(*area, color, *context);
            return;
        }
    }
    if (!readable || !image) return;
    plat::math::Rectangle r = area->toPlatRectangle_();
    image->fillRect(&r, color, plat::graphics::PixelFormat::ARGB32);
}

void BitmapData::clearGPU(const geom::Rectangle& area, int32_t color, Context3D& context) {
    // A scissor is needed only for a part of the bitmap; when the area equals the bitmap's
    // rectangle, the clear may cover the whole target.
    const bool scissor = !rect || !rect->equals(&area);
    display3D::_internal::SavedRenderTarget saved(context);
    context.setRenderToTexture(texture_);
    if (scissor) context.setScissorRectangle(&area);
    const auto c = static_cast<uint32_t>(color);
    // A bitmap that is not transparent is cleared with full alpha whatever the colour says.
    // Otherwise 0x80FF0000 gives an alpha of 128 / 255, about 0.502, and red, scaled by it,
    // becomes 0.502 as well.
    const double alpha = transparent ? ((c >> 24) & 0xFF) / 255.0 : 1;
    // The texture holds premultiplied colour.
    context.clear(((c >> 16) & 0xFF) / 255.0 * alpha, ((c >> 8) & 0xFF) / 255.0 * alpha, (c & 0xFF) / 255.0 * alpha,
                  alpha, 0, 0, 1);
    // The scissor is taken off again so that it does not cut later drawing.
    if (scissor) context.setScissorRectangle(nullptr);
}

}  // namespace kite::display
