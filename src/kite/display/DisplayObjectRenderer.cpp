/*
 * Implements the part of a renderer that does not depend on how it draws. Concrete renderers
 * override the empty operations, and the shared code calls them: renderEvent_ sets blend mode and
 * mask, dispatches the object's event, then takes the mask off again. The cache code asks
 * shouldCacheHardware_ which kind of renderer should fill an object's raster, and rasterAllowed_
 * whether that raster can be made. What the shared code does hangs on type_, which is compared as
 * text, so a renderer must set it before it is used.
 */
#include "kite/display/DisplayObjectRenderer.h"

#include "kite/display/BitmapData.h"
#include "kite/display/DisplayObjectContainer.h"
#include "kite/display/Graphics.h"
#include "kite/display/Stage.h"
#include "kite/display/HardwareRenderer.h"
#include "kite/events/RenderEvent.h"
#include "kite/geom/Rectangle.h"
#include "plat/utils/Log.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

// While this is null, drawCacheBitmap_ makes a CairoRenderer even for an "opengl" cache.
HardwareRenderer::Factory HardwareRenderer::factory_ = nullptr;
HardwareRenderer::Compatible HardwareRenderer::compatible_ = nullptr;
std::string (*DisplayObjectRenderer::describeSource_)(const DisplayObject&) = nullptr;

DisplayObjectRenderer::DisplayObjectRenderer() : events::EventDispatcher(nullptr) {}

DisplayObjectRenderer::~DisplayObjectRenderer() = default;

// The copy lets callers pass a temporary, as drawCacheBitmap_ does with geom::Matrix(). Later
// changes to the caller's matrix do not reach this renderer.
void DisplayObjectRenderer::setWorldTransform_(const geom::Matrix& matrix) {
    ownWorldTransform_ = matrix;
    worldTransform_ = &ownWorldTransform_;
}

// renderEvent_ calls the mask and blend operations without asking whether a subclass has them, so
// the base bodies must exist and do nothing.
void DisplayObjectRenderer::popMaskObject_(DisplayObject&, bool) {}
void DisplayObjectRenderer::pushMask_(DisplayObject&) {}
void DisplayObjectRenderer::pushMaskObject_(DisplayObject&, bool) {}
void DisplayObjectRenderer::pushMaskRect_(const geom::Rectangle&, const geom::Matrix&) {}
void DisplayObjectRenderer::render_(IBitmapDrawable&) {}
void DisplayObjectRenderer::resize_(int32_t, int32_t) {}
void DisplayObjectRenderer::setBlendMode_(std::optional<BlendMode>) {}

const geom::ColorTransform& DisplayObjectRenderer::getColorTransform_(const geom::ColorTransform& value) {
    if (!worldColorTransform_) return value;
    // The scratch is overwritten before the argument is read, so the argument must not be the
    // reference an earlier call returned.
    tempColorTransform_ = *worldColorTransform_;
    tempColorTransform_.combine_(value);
    return tempColorTransform_;
}

void DisplayObjectRenderer::renderEvent_(DisplayObject& object) {
    if (!object.customRenderEvent_ || !object.renderable_) return;
    // Both references are held for the whole dispatch, since a listener may replace the object's
    // event or drop the last other reference to the object.
    rt::Ref<events::RenderEvent> event = object.customRenderEvent_;
    rt::Ref<DisplayObject> keep(&object);
    event->allowSmoothing = allowSmoothing_;
    // The listener gets copies: changing them must not reach the object.
    if (event->objectMatrix) *event->objectMatrix = object.renderTransform_;
    else event->objectMatrix = std::make_shared<geom::Matrix>(object.renderTransform_);
    if (event->objectColorTransform) *event->objectColorTransform = object.worldColorTransform_;
    else event->objectColorTransform = std::make_shared<geom::ColorTransform>(object.worldColorTransform_);
    event->renderer = rt::Ref<rt::Object>(this);

    // The type picks the event name. A type outside these four returns before any blend mode or
    // mask is set, and nothing is dispatched.
    const std::string_view type = type_.view();
    if (type == "cairo") event->type = events::RenderEvent::RENDER_CAIRO;
    else if (type == "canvas") event->type = events::RenderEvent::RENDER_CANVAS;
    else if (type == "dom")
        event->type = object.stage && object.worldVisible_ ? events::RenderEvent::RENDER_DOM
                                                          : events::RenderEvent::CLEAR_DOM;
    else if (type == "opengl") {
        // Clearing comes before the dispatch, because a clear after it would wipe what the
        // listener drew.
        if (!cleared_) clear_();
        if (auto* hardware = dynamic_cast<HardwareRenderer*>(this)) hardware->prepareRenderEvent_(object);
        event->type = events::RenderEvent::RENDER_OPENGL;
    } else
        return;

    setBlendMode_(object.worldBlendMode_);
    pushMaskObject_(object);
    object.dispatchEvent(*event);
    popMaskObject_(object);
    // A listener can issue GL calls of its own, so the viewport is set again once it is done.
    if (type == "opengl")
        if (auto* hardware = dynamic_cast<HardwareRenderer*>(this)) hardware->setViewport();
}

// Filters are tested before a false value, so a false passed in can still become true. An object
// with no filters and with compatible or no graphics leaves the question open.
std::optional<bool> DisplayObjectRenderer::shouldCacheHardware_DisplayObject_(DisplayObject& object,
                                                                              std::optional<bool> value) {
    if (value == true || !object.filters_.empty()) return true;
    if (value == false) return false;
    if (object.graphics_ && !HardwareRenderer::isCompatible_(*object.graphics_)) return false;
    return std::nullopt;
}

// updateCacheBitmap_ passes no value and turns to cairo only on an explicit false; an undecided
// answer keeps the hardware cache.
std::optional<bool> DisplayObjectRenderer::shouldCacheHardware_(DisplayObject* object, std::optional<bool> value) {
    if (!object) return std::nullopt;
    switch (object->drawableType_) {
        case SPRITE:
        case STAGE: {
            if (value == true) return true;
            value = shouldCacheHardware_DisplayObject_(*object, value);
            if (value == true) return true;
            auto* container = dynamic_cast<DisplayObjectContainer*>(object);
            if (!container) return value;
            // The value carries from child to child. If the container's own graphics are
            // incompatible it starts as false, a plain first child keeps it false, and a second
            // child with a filter makes it true and ends the loop. Children get the single-object
            // test, so their own children are not visited.
            for (size_t i = 0; i < container->children_.size(); ++i) {
                rt::Ref<DisplayObject> child = container->children_[i];
                value = shouldCacheHardware_DisplayObject_(*child, value);
                if (value == true) return true;
            }
            return value;
        }
        case TILEMAP: return true;
        // An undecided value becomes false here, so text is cached through cairo unless the caller
        // passes true.
        case TEXT_FIELD: return value == true;
        default: return shouldCacheHardware_DisplayObject_(*object, value);
    }
}

// The 0 returned for any other drawable is the same code as BITMAP_DATA.
int32_t DisplayObjectRenderer::drawableTypeOf_(IBitmapDrawable& object) {
    if (auto* d = dynamic_cast<DisplayObject*>(&object)) return d->drawableType_;
    if (auto* b = dynamic_cast<BitmapData*>(&object)) return b->drawableType_;
    return 0;
}

// Without an object a refusal is silent, as there is nothing to name or to mark as reported.
bool DisplayObjectRenderer::rasterAllowed_(DisplayObject* object, int64_t width, int64_t height, std::string_view what) {
    if (BitmapData::sizeAllowed_(width, height)) return true;
    // Once per object: an object that cannot be drawn is asked for again every frame.
    if (!object || object->rasterRefused_) return false;
    // Nothing in this function resets the mark, so a later refusal at another size is not logged
    // either.
    object->rasterRefused_ = true;
    std::string line;
    if (const rt::ClassInfo* info = rt::Registry::classOf(*object)) line += info->name.view();
    else line += "A display object";
    if (!object->get_name().isNull()) line += " \"" + object->get_name().str() + "\"";
    if (describeSource_) {
        const std::string source = describeSource_(*object);
        if (!source.empty()) line += " (" + source + ")";
    }
    // For an unregistered object named box and a refused 9000 x 8000 cache, the line reads: A
    // display object "box" is not drawn: its cached raster would be 9000 x 8000 pixels, more than
    // a bitmap holds.
    line += " is not drawn: its " + std::string(what) + " would be " + std::to_string(width) + " x " +
            std::to_string(height) + " pixels, more than a bitmap holds";
    plat::utils::Log::warn(rt::Dynamic(rt::String(line)));
    return false;
}

void DisplayObjectRenderer::registerClass() {
    using R = DisplayObjectRenderer;
    // The cast gives null for a null reference or an object that is not drawable, and __render
    // then does nothing.
    auto asDrawable = [](const rt::Ref<rt::Object>& o) -> IBitmapDrawable* {
        return dynamic_cast<IBitmapDrawable*>(o.get());
    };
    // A member pointer carries no C++ default argument, so the true for handleScrollRect is stated
    // again for the two mask-object methods and must match the header.
    rt::ClassBuilder<R, events::EventDispatcher>("kite.display.DisplayObjectRenderer")
        .constructor<>()
        .field("__allowSmoothing", &R::allowSmoothing_)
        .field("__blendMode", &R::blendMode_)
        .field("__cleared", &R::cleared_)
        .field("__context", &R::context_)
        .field("__overrideBlendMode", &R::overrideBlendMode_)
        .field("__pixelRatio", &R::pixelRatio_)
        .field("__roundPixels", &R::roundPixels_)
        .property("__stage", &R::stage_, &R::stage_)
        .field("__tempColorTransform", &R::tempColorTransform_)
        .field("__transparent", &R::transparent_)
        .field("__type", &R::type_)
        .field("__worldAlpha", &R::worldAlpha_)
        .field("__worldColorTransform", &R::worldColorTransform_)
        .property("__worldTransform", &R::worldTransform_,
                  [](R& self, const geom::Matrix* value) {  // null unsets it, a matrix is copied in
                      if (value) self.setWorldTransform_(*value);
                      else self.worldTransform_ = nullptr;
                  })
        .method("__clear", &R::clear_)
        .method("__popMask", &R::popMask_)
        .method("__popMaskObject", &R::popMaskObject_, rt::defaults(true))
        .method("__popMaskRect", &R::popMaskRect_)
        .method("__pushMask", &R::pushMask_)
        .method("__pushMaskObject", &R::pushMaskObject_, rt::defaults(true))
        .method("__pushMaskRect", &R::pushMaskRect_)
        .method("__render",
                [asDrawable](R& self, const rt::Ref<rt::Object>& object) {
                    if (IBitmapDrawable* d = asDrawable(object)) self.render_(*d);
                })
        .method("__resize", &R::resize_)
        .method("__setBlendMode", &R::setBlendMode_)
        .method("__getAlpha", &R::getAlpha_)
        .method("__getColorTransform", &R::getColorTransform_)
        .method("__renderEvent", &R::renderEvent_)
        .method("__shouldCacheHardware", &R::shouldCacheHardware_)
        .method("__shouldCacheHardware_DisplayObject", &R::shouldCacheHardware_DisplayObject_)
        .method("__updateCacheBitmap", &R::updateCacheBitmap_);
}

}  // namespace kite::display
