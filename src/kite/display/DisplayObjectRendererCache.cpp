// The cached bitmap of an object: whether it needs one, whether the one it has is still good, the
// raster's size and placement, the renderer that draws the object into it, and the filter passes.
#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "kite/display/Bitmap.h"
#include "kite/display/BitmapData.h"
#include "kite/display/CairoRenderer.h"
#include "kite/display/DisplayObjectContainer.h"
#include "kite/display/DisplayObjectRenderer.h"
#include "kite/display/HardwareRenderer.h"
#include "kite/display/Graphics.h"
#include "kite/display3D/Context3D.h"
#include "kite/display3D/_internal/Context3DState.h"
#include "kite/display3D/textures/TextureBase.h"
#include "kite/filters/BitmapFilter.h"
#include "plat/_internal/backend/native/CairoContext.h"
#include "plat/graphics/cairo/Cairo.h"

namespace kite::display {

namespace native = plat::_internal::backend::native;

namespace {

// ---- Raster operations of the cache, on the bitmap's pixels.

geom::Rectangle whole(const BitmapData& data) { return geom::Rectangle(0, 0, data.width, data.height); }

// Replaces the pixels of the rectangle by the colour (0xAARRGGBB, straight alpha).
void fillRaster(BitmapData& data, const geom::Rectangle& rect, uint32_t color, bool allowFramebuffer = false) {
    data.fillRect_(&rect, static_cast<int32_t>(color), allowFramebuffer);
}

// A transparent raster of the size filled with the colour.
rt::Ref<BitmapData> newRaster(int32_t width, int32_t height, uint32_t color) {
    return rt::make<BitmapData>(width, height, true, static_cast<int32_t>(color));
}

// The raster to reuse as a filter buffer: a new transparent one when it is missing, has no pixels or
// is smaller than the size, else the same one cleared.
rt::Ref<BitmapData> filterRaster(rt::Ref<BitmapData> data, int32_t width, int32_t height) {
    if (!data || !data->image || data->width < width || data->height < height) return newRaster(width, height, 0);
    fillRaster(*data, whole(*data), 0);
    return data;
}

// Paints `top` over `bottom` (source over), tinted by the colour transform when one is given.
void drawOver(BitmapData& bottom, BitmapData& top, const geom::ColorTransform* colorTransform) {
    rt::Ref<BitmapData> source(&top);
    const geom::Rectangle all = whole(top);
    if (colorTransform && !colorTransform->isDefault_()) {
        source = top.clone();
        source->colorTransform(&all, colorTransform);
    }
    const geom::Point origin(0, 0);
    bottom.copyPixels(source.get(), &all, &origin, nullptr, nullptr, true);
}

bool hasChildren(const DisplayObject& object) {
    auto* container = dynamic_cast<const DisplayObjectContainer*>(&object);
    return container && !container->children_.empty();
}

void dropCache(DisplayObject& object) {
    object.cacheBitmap_ = nullptr;
    object.cacheBitmapData_ = nullptr;
    object.cacheBitmapData2_ = nullptr;
    object.cacheBitmapData3_ = nullptr;
    object.cacheBitmapRenderer_ = nullptr;
}

// An object whose cached raster cannot be made: its cache bitmap shows nothing in its place.
void refuseCache(DisplayObject& object) {
    rt::Ref<Bitmap> empty = object.cacheBitmap_ ? object.cacheBitmap_ : rt::make<Bitmap>();
    dropCache(object);
    empty->bitmapData_ = nullptr;
    object.cacheBitmap_ = empty;
    object.cacheBitmapOwed_ = false;
}

// Filter width or height in device pixels: one pixel past the bounds, capped like graphics rasters.
int32_t filterSize(double size, double pixelRatio, int32_t cap) {
    if (!(size > 0)) return 0;
    const double v = std::ceil((size + 1) * pixelRatio);
    return v >= cap ? cap : static_cast<int32_t>(v);
}

int32_t grownSize(int32_t needed, int32_t current, int32_t cap) {
    const double v = std::ceil(std::max(needed * 1.25, static_cast<double>(current)));
    return v >= cap ? std::max(cap, current) : static_cast<int32_t>(v);
}

}  // namespace

bool DisplayObjectRenderer::updateCacheBitmap_(DisplayObject* object, bool force) {
    if (!object) return false;
    rt::Ref<DisplayObject> keep(object);
    const std::string_view type = type_.view();
    const bool hardware = type == "opengl";
    const bool software = type == "cairo";
    const bool noFilters = object->filters_.empty();

    // 1. Kind checks.
    switch (object->drawableType_) {
        case BITMAP: {
            auto* bitmap = dynamic_cast<Bitmap*>(object);
            if (!bitmap || !bitmap->bitmapData_) return false;
            if (hardware && noFilters && !object->cacheBitmap_) return false;
            const rt::Ref<plat::graphics::Image>& image = bitmap->bitmapData_->image;
            force = image && image->version != bitmap->imageVersion_;
            break;
        }
        case TEXT_FIELD:
            if (hardware && noFilters && !object->cacheBitmap_) return false;
            if (force) object->renderDirty_ = true;
            break;
        case TILEMAP:
            if (hardware && noFilters && !object->cacheBitmap_) return false;
            break;
        default: break;
    }
    // 2. The object is being drawn into its own cache right now.
    if (object->isCacheBitmapRender_) return false;

    // 3. The colour transform the cache shows.
    geom::ColorTransform colorTransform = object->worldColorTransform_;
    if (worldColorTransform_) colorTransform.combine_(*worldColorTransform_);

    // 4. Need of a cache.
    const bool needed = object->get_cacheAsBitmap() || (software && !colorTransform.isDefault_(true)) ||
                        (hardware && object->scale9Grid_);
    if (!needed) {
        if (!object->cacheBitmap_) return false;
        dropCache(*object);
        object->cacheBitmapColorTransform_.reset();
        return true;
    }

    // 5. Dirty state. A redraw skipped while the object was invisible (alpha 0) is still owed.
    bool renderNeeded = !object->cacheBitmap_ || (object->renderDirty_ && (force || hasChildren(*object))) ||
                        object->opaqueBackground != object->cacheBitmapBackground_ || object->cacheBitmapOwed_;
    const bool softwareDirty =
        renderNeeded || (object->graphics_ && object->graphics_->softwareDirty_) ||
        !(object->cacheBitmapColorTransform_ && object->cacheBitmapColorTransform_->equals_(&colorTransform, true));
    const bool hardwareDirty = renderNeeded || (object->graphics_ && object->graphics_->hardwareDirty_);

    // 6. Kind of cache.
    rt::String cacheType = type_;
    if ((softwareDirty || hardwareDirty) && hardware && shouldCacheHardware_(object, std::nullopt) == false)
        cacheType = "cairo";
    if ((softwareDirty && cacheType == "cairo") || (hardwareDirty && cacheType == "opengl")) renderNeeded = true;

    // 7, 8. Placement and filters.
    bool transformUpdate = renderNeeded || !object->cacheBitmap_->worldTransform_.equals(&object->worldTransform_);
    if (!renderNeeded)
        for (const auto& filter : object->filters_)
            if (filter->renderDirty_) renderNeeded = true;

    // 9. The linear part the raster is drawn with.
    if (!object->cacheBitmapMatrix_) object->cacheBitmapMatrix_.emplace();
    const bool ownTransform = !object->cacheAsBitmapMatrix_;
    const geom::Matrix bitmapMatrix = ownTransform ? object->renderTransform_ : *object->cacheAsBitmapMatrix_;
    geom::Matrix& cacheMatrix = *object->cacheBitmapMatrix_;
    if (!renderNeeded && !(bitmapMatrix.a == cacheMatrix.a && bitmapMatrix.b == cacheMatrix.b &&
                           bitmapMatrix.c == cacheMatrix.c && bitmapMatrix.d == cacheMatrix.d))
        renderNeeded = true;

    // 10. A software raster older than its GPU copy, or a cache another kind of renderer drew: a cache the
    // GPU drew lives in its texture only (its filter rasters never held the picture in their bytes).
    if (!renderNeeded && software && object->cacheBitmapData_ && object->cacheBitmapData_->image &&
        object->cacheBitmapData_->image->version < object->cacheBitmapData_->textureVersion_)
        renderNeeded = true;
    if (!renderNeeded && software && object->cacheBitmapRenderer_) {
        // Mostly a cairo renderer: its exact type is checked first, as a full cast costs each cached object
        // each frame.
        const rt::Object* drew = object->cacheBitmapRenderer_.get();
        const DisplayObjectRenderer* drewIt = typeid(*drew) == typeid(CairoRenderer)
                                                  ? static_cast<const CairoRenderer*>(drew)
                                                  : dynamic_cast<const DisplayObjectRenderer*>(drew);
        if (drewIt && drewIt->type_.view() != type) renderNeeded = true;
    }

    // 11. Inside a scroll rectangle the cache is re-placed every frame.
    if (!renderNeeded)
        for (DisplayObject* o = object; o; o = o->parent)
            if (o->scrollRect_) {
                transformUpdate = true;
                break;
            }

    // 12.
    cacheMatrix = bitmapMatrix;
    cacheMatrix.tx = cacheMatrix.ty = 0;

    const double pixelRatio = pixelRatio_;
    int32_t filterWidth = 0, filterHeight = 0, bitmapWidth = 0, bitmapHeight = 0;
    double offsetX = 0, offsetY = 0;
    uint32_t fillColor = 0;
    if (transformUpdate || renderNeeded) {
        // 13. Size: the filter bounds in the cache matrix's space.
        geom::Rectangle bounds;
        object->getFilterBounds_(bounds, cacheMatrix);
        const bool finite = std::isfinite(bounds.x) && std::isfinite(bounds.y) && std::isfinite(bounds.width) &&
                            std::isfinite(bounds.height);
        const int32_t capWidth = Graphics::maxRasterWidth_(), capHeight = Graphics::maxRasterHeight_();
        if (finite) {
            filterWidth = filterSize(bounds.width, pixelRatio, capWidth);
            filterHeight = filterSize(bounds.height, pixelRatio, capHeight);
            offsetX = bounds.x > 0 ? std::ceil(bounds.x) : std::floor(bounds.x);
            offsetY = bounds.y > 0 ? std::ceil(bounds.y) : std::floor(bounds.y);
        }
        const rt::Ref<BitmapData>& data = object->cacheBitmapData_;
        if (!data) {
            bitmapWidth = filterWidth;
            bitmapHeight = filterHeight;
        } else if (data->width >= filterWidth && data->height >= filterHeight) {
            bitmapWidth = data->width;
            bitmapHeight = data->height;
        } else {
            bitmapWidth = grownSize(filterWidth, data->width, capWidth);
            bitmapHeight = grownSize(filterHeight, data->height, capHeight);
            // Growth headroom only where a bitmap holds it.
            if (!BitmapData::sizeAllowed_(bitmapWidth, bitmapHeight)) {
                bitmapWidth = std::max(filterWidth, data->width);
                bitmapHeight = std::max(filterHeight, data->height);
            }
            renderNeeded = true;
        }

        // 14. The raster.
        transformUpdate = true;
        object->cacheBitmapBackground_ = object->opaqueBackground;
        if (filterWidth < 1 || filterHeight < 1) {
            dropCache(*object);
            object->cacheBitmapOwed_ = false;
            return true;
        }
        if (object->opaqueBackground)
            fillColor = 0xFF000000u | (static_cast<uint32_t>(*object->opaqueBackground) & 0xFFFFFFu);
        const bool needsFill = object->opaqueBackground && (bitmapWidth != filterWidth || bitmapHeight != filterHeight);
        const uint32_t bitmapColor = needsFill ? 0 : fillColor;
        if (!data || bitmapWidth > data->width || bitmapHeight > data->height) {
            // Each side is capped, yet both together may be more than a bitmap holds: the object is then
            // not drawn (logged once), through a cache bitmap without data, until its size changes.
            if (!rasterAllowed_(object, bitmapWidth, bitmapHeight, "cached raster")) {
                refuseCache(*object);
                return true;
            }
            object->cacheBitmapData_ = newRaster(bitmapWidth, bitmapHeight, bitmapColor);
            if (!object->cacheBitmap_) object->cacheBitmap_ = rt::make<Bitmap>();
            object->cacheBitmap_->bitmapData_ = object->cacheBitmapData_;
            object->cacheBitmapRenderer_ = nullptr;
        } else if (renderNeeded) {
            // A raster that is only re-placed keeps its pixels.
            fillRaster(*data, whole(*data), bitmapColor, hardware);
        }
        if (needsFill && renderNeeded)
            fillRaster(*object->cacheBitmapData_, geom::Rectangle(0, 0, filterWidth, filterHeight), fillColor, hardware);
    } else {
        // 15. (Each reference is set only when it changes: this runs for every unchanged cache each frame.)
        if (object->cacheBitmapData_ != object->cacheBitmap_->bitmapData_)
            object->cacheBitmapData_ = object->cacheBitmap_->bitmapData_;
        if (object->cacheBitmapData2_) object->cacheBitmapData2_ = nullptr;
        if (object->cacheBitmapData3_) object->cacheBitmapData3_ = nullptr;
    }

    Bitmap& cacheBitmap = *object->cacheBitmap_;
    // 16. Placement.
    if (transformUpdate) {
        cacheBitmap.worldTransform_ = object->worldTransform_;
        geom::Matrix& placed = cacheBitmap.renderTransform_;
        if (ownTransform) {
            placed.setTo(1 / pixelRatio, 0, 0, 1 / pixelRatio, object->renderTransform_.tx + offsetX,
                         object->renderTransform_.ty + offsetY);
        } else {
            placed = cacheMatrix;
            placed.invert();
            placed.concat(object->renderTransform_);
            placed.a *= 1 / pixelRatio;
            placed.d *= 1 / pixelRatio;
            placed.tx += offsetX;
            placed.ty += offsetY;
        }
    }

    // 17. The cache bitmap stands in for the object. The mask is shared, not re-targeted: the mask
    // keeps the object as its target.
    cacheBitmap.smoothing = allowSmoothing_;
    cacheBitmap.renderable_ = object->renderable_;
    cacheBitmap.worldAlpha_ = object->worldAlpha_;
    cacheBitmap.worldBlendMode_ = object->worldBlendMode_;
    if (cacheBitmap.worldShader_ != object->worldShader_) cacheBitmap.worldShader_ = object->worldShader_;
    if (cacheBitmap.mask_ != object->mask_) cacheBitmap.mask_ = object->mask_;

    // 18. Drawing the raster. An invisible object cannot be drawn (its inverse alpha is infinite): the
    // redraw is owed until its alpha is positive again.
    if (renderNeeded && !(object->worldAlpha_ > 0)) {
        object->cacheBitmapOwed_ = true;
    } else if (renderNeeded) {
        object->cacheBitmapOwed_ = false;
        drawCacheBitmap_(*object, cacheType, colorTransform, bitmapWidth, bitmapHeight, fillColor, offsetX, offsetY);
    }

    return transformUpdate;
}

void DisplayObjectRenderer::drawCacheBitmap_(DisplayObject& object, const rt::String& cacheType,
                                             const geom::ColorTransform& colorTransform, int32_t bitmapWidth,
                                             int32_t bitmapHeight, uint32_t fillColor, double offsetX,
                                             double offsetY) {
    // 18.1 The cache renderer.
    rt::Ref<DisplayObjectRenderer> renderer = rt::cast<DisplayObjectRenderer>(object.cacheBitmapRenderer_);
    if (!renderer || renderer->type_ != cacheType) {
        renderer = nullptr;
        if (cacheType == "opengl" && HardwareRenderer::factory_) {
            auto* self = dynamic_cast<HardwareRenderer*>(this);
            renderer = HardwareRenderer::factory_(self ? self->getContext3D_() : nullptr, object.cacheBitmapData_.get());
        }
        if (!renderer) {
            if (!object.cacheBitmapData_->image) {
                object.cacheBitmapData_ = newRaster(bitmapWidth, bitmapHeight, fillColor);
                object.cacheBitmap_->bitmapData_ = object.cacheBitmapData_;
            }
            renderer = rt::make<CairoRenderer>(rt::make<plat::graphics::cairo::Cairo>(object.cacheBitmapData_->getSurface()));
        }
        renderer->setWorldTransform_(geom::Matrix());
        renderer->worldColorTransform_.emplace();
        object.cacheBitmapRenderer_ = renderer;
    }
    // 18.2, 18.3 Its state: the object drawn in the cache's space, its alpha and colours cancelled.
    if (!object.cacheBitmapColorTransform_) object.cacheBitmapColorTransform_.emplace();
    renderer->stage_ = object.stage;
    renderer->allowSmoothing_ = allowSmoothing_;
    renderer->setBlendMode_(BlendMode::NORMAL);
    renderer->worldAlpha_ = 1 / object.worldAlpha_;
    geom::Matrix world = object.renderTransform_;
    world.invert();
    world.concat(*object.cacheBitmapMatrix_);
    world.tx -= offsetX;
    world.ty -= offsetY;
    world.scale(pixelRatio_, pixelRatio_);
    renderer->setWorldTransform_(world);
    renderer->pixelRatio_ = pixelRatio_;
    renderer->worldColorTransform_ = colorTransform;
    renderer->worldColorTransform_->invert_();

    // 18.4 to 18.7
    object.isCacheBitmapRender_ = true;
    if (auto* cairoRenderer = dynamic_cast<CairoRenderer*>(renderer.get())) drawSoftwareCache_(object, *cairoRenderer);
    else if (auto* hardwareRenderer = dynamic_cast<HardwareRenderer*>(renderer.get()))
        drawHardwareCache_(object, *renderer, *hardwareRenderer, bitmapWidth, bitmapHeight);
    object.cacheBitmapColorTransform_ = colorTransform;
    object.isCacheBitmapRender_ = false;
}

void DisplayObjectRenderer::drawSoftwareCache_(DisplayObject& object, CairoRenderer& renderer) {
    // 18.6.1 The object into the raster, through the surface over its pixels; the cache bitmap shows that
    // raster (a GPU filter pass may have left it on another).
    BitmapData& data = *object.cacheBitmapData_;
    if (object.cacheBitmap_->bitmapData_ != object.cacheBitmapData_)
        object.cacheBitmap_->bitmapData_ = object.cacheBitmapData_;
    if (data.getSurface() && renderer.cairo) {
        const native::CairoContextHandle& cr = renderer.cairo->native_();
        const int antialias = native::plat_cairo_get_antialias(cr);
        if (!renderer.allowSmoothing_) native::plat_cairo_set_antialias(cr, native::cairo_value::ANTIALIAS_NONE);
        renderer.render_(object);
        native::plat_cairo_set_antialias(cr, antialias);
        data.surfaceChanged_();
    }

    // 18.6.2 The filters, each reading the current raster and writing the second.
    if (!object.filters_.empty()) {
        bool needSecond = false, needCopy = false;
        for (const auto& filter : object.filters_) {
            needSecond = needSecond || filter->needSecondBitmapData_;
            needCopy = needCopy || filter->preserveObject_;
        }
        const int32_t width = data.width, height = data.height;
        rt::Ref<BitmapData> current = object.cacheBitmapData_;
        rt::Ref<BitmapData> second = current;
        if (needSecond) second = object.cacheBitmapData2_ = filterRaster(object.cacheBitmapData2_, width, height);
        rt::Ref<BitmapData> third;
        if (needCopy) third = object.cacheBitmapData3_ = filterRaster(object.cacheBitmapData3_, width, height);
        if (!object.tempPoint_) object.tempPoint_.emplace(0, 0);
        const geom::Point& origin = *object.tempPoint_;
        const geom::ColorTransform* objectColor =
            object.objectTransform_ ? &object.objectTransform_->colorTransform_ : nullptr;

        for (size_t i = 0; i < object.filters_.size(); ++i) {
            rt::Ref<filters::BitmapFilter> filter = object.filters_[i];
            const geom::Rectangle all = whole(*current);
            if (filter->preserveObject_ && third) third->copyPixels(current.get(), &all, &origin);
            rt::Ref<BitmapData> result = filter->applyFilter_(second, current, all, origin);
            // A preserving filter's CPU form gives only its own part (the halo of glow and drop shadow): the
            // unfiltered object is drawn back over it.
            if (filter->preserveObject_ && third && result)
                drawOver(*result, *third, objectColor);
            filter->renderDirty_ = false;
            if (needSecond && result == second) std::swap(current, second);
        }
        if (current != object.cacheBitmapData_) {
            object.cacheBitmapData2_ = object.cacheBitmapData_;
            object.cacheBitmapData_ = current;
            object.cacheBitmap_->bitmapData_ = current;
            object.cacheBitmapRenderer_ = nullptr;
        }
        object.cacheBitmap_->imageVersion_ = object.cacheBitmapData_->textureVersion_;
    }

    // 18.6.3 The colour transform, baked in with full alpha (the paint applies the alpha).
    geom::ColorTransform colorTransform = object.worldColorTransform_;
    if (worldColorTransform_) colorTransform.combine_(*worldColorTransform_);
    if (!colorTransform.isDefault_(true)) {
        colorTransform.alphaMultiplier = 1;
        const geom::Rectangle all = whole(*object.cacheBitmapData_);
        object.cacheBitmapData_->colorTransform(&all, &colorTransform);
    }
}

void DisplayObjectRenderer::drawHardwareCache_(DisplayObject& object, DisplayObjectRenderer& renderer,
                                               HardwareRenderer& cacheRenderer, int32_t bitmapWidth,
                                               int32_t bitmapHeight) {
    auto* self = dynamic_cast<HardwareRenderer*>(this);
    display3D::Context3D* context = self ? self->getContext3D_() : nullptr;
    if (!self || !context) return;
    // 18.5.1 What to restore afterwards: this renderer's target, blend mode, shader, clip and viewport come
    // back on every way out, also when a render listener of the cached object throws.
    struct Restore {
        DisplayObjectRenderer& self;
        HardwareRenderer& hardware;
        HardwareRenderer& cache;
        DisplayObjectRenderer& cacheRenderer;
        display3D::Context3D& context;
        rt::Ref<display3D::textures::TextureBase> target;
        bool depthStencil;
        int32_t antiAlias, surface;
        std::optional<BlendMode> blendMode;
        ~Restore() {
            self.blendMode_ = BlendMode::NORMAL;
            self.setBlendMode_(blendMode);
            hardware.copyShader_(cache);
            if (target) context.setRenderToTexture(target, depthStencil, antiAlias, surface);
            else context.setRenderToBackBuffer();
            hardware.resumeClipAndMask_(cacheRenderer);
            hardware.setViewport();
        }
    };
    const display3D::_internal::Context3DState& state = *context->state_;
    Restore restore{*this, *self, cacheRenderer, renderer, *context, state.renderToTexture,
                    state.renderToTextureDepthStencil, state.renderToTextureAntiAlias,
                    state.renderToTextureSurfaceSelector, blendMode_};

    // 18.5.2, 18.5.3 The object into the raster's texture.
    self->suspendClipAndMask_(renderer);
    cacheRenderer.copyShader_(*self);
    BitmapData& data = *object.cacheBitmapData_;
    cacheRenderer.setRenderTarget_(data);
    if (data.image) data.textureVersion_ = data.image->version + 1;
    cacheRenderer.drawGL_(data, object);

    // 18.5.4 The filters, one shader pass each.
    if (!object.filters_.empty()) {
        bool needCopy = false;
        for (const auto& filter : object.filters_) needCopy = needCopy || filter->preserveObject_;
        auto prepare = [&](rt::Ref<BitmapData>& slot) {
            if (!slot || slot->width < bitmapWidth || slot->height < bitmapHeight) {
                slot = rt::make<BitmapData>(bitmapWidth, bitmapHeight, true, 0);
            } else {
                fillRaster(*slot, whole(*slot), 0, true);
                if (slot->image) slot->textureVersion_ = slot->image->version + 1;
            }
            return slot;
        };
        rt::Ref<BitmapData> current = object.cacheBitmapData_;
        rt::Ref<BitmapData> second = prepare(object.cacheBitmapData2_);
        rt::Ref<BitmapData> third = needCopy ? prepare(object.cacheBitmapData3_) : nullptr;
        renderer.setBlendMode_(BlendMode::NORMAL);
        renderer.worldAlpha_ = 1;
        renderer.setWorldTransform_(geom::Matrix());
        renderer.worldColorTransform_.emplace();
        for (size_t i = 0; i < object.filters_.size(); ++i) {
            rt::Ref<filters::BitmapFilter> filter = object.filters_[i];
            if (filter->preserveObject_ && third) {
                cacheRenderer.setRenderTarget_(*third);
                cacheRenderer.renderFilterPass_(*current, cacheRenderer.getDefaultDisplayShader_(), filter->smooth_);
            }
            for (int32_t pass = 0; pass < filter->numShaderPasses_; ++pass) {
                // A pass too fine to change a pixel is skipped: a filter's work stays within what it can
                // show, however high its quality (the cairo form's blur is bounded likewise).
                if (!filter->shaderPassShows_(pass)) continue;
                rt::Ref<Shader> shader = filter->initShader_(&renderer, pass, filter->preserveObject_ ? third : nullptr);
                renderer.setBlendMode_(filter->shaderBlendMode_);
                cacheRenderer.setRenderTarget_(*second);
                cacheRenderer.renderFilterPass_(*current, shader.get(), filter->smooth_);
                std::swap(current, second);
            }
            filter->renderDirty_ = false;
        }
        object.cacheBitmap_->bitmapData_ = current;
    }

    // 18.5.5 by the guard.
}

}  // namespace kite::display
