/*
 * Gives a container its own drawing, its cursor and tab behaviour, and a second sprite that can
 * stand in for it in hit tests. A binding asked for before construction ends is stored by bind_
 * and carried out by constructed_; later ones are done on the spot. A hit test tries the children,
 * then the sprite's own drawing, and falls back to the hit area. Dragging is handed to the stage
 * the sprite is on.
 */
#include "kite/display/Sprite.h"

#include "kite/display/Graphics.h"
#include "kite/display/Stage.h"
#include "kite/display/Timeline.h"
#include "kite/utils/AssetLibrary.h"
#include "plat/utils/Log.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

rt::Ref<rt::Function> Sprite::constructor_;

Sprite::Sprite() { drawableType_ = 4; }

Sprite::~Sprite() = default;

// A pending binding wins over the waiting hook, which then stays for a later sprite.
void Sprite::constructed_() {
    DisplayObjectContainer::constructed_();
    constructedDone_ = true;
    try {
        if (pendingBindLibrary_) {
            // Both fields are emptied before the library is called, so code it runs finds no
            // binding still pending.
            rt::Ref<utils::AssetLibrary> library = std::move(pendingBindLibrary_);
            rt::String className = std::move(pendingBindClassName_);
            pendingBindLibrary_ = nullptr;
            pendingBindClassName_ = rt::String();
            library->bind(className, rt::Ref<rt::Object>(this));
        } else if (constructor_) {
            // The hook is taken out before it runs, so a sprite made inside it does not run it
            // again.
            rt::Ref<rt::Function> hook = std::move(constructor_);
            constructor_ = nullptr;
            hook->call({rt::Dynamic(rt::Ref<rt::Object>(this))});
        }
    } catch (...) {
        // A half-built sprite must not stay on the stage it joined.
        if (parent) rt::Ref<DisplayObjectContainer>(parent)->removeChild(rt::Ref<DisplayObject>(this));
        throw;
    }
}

rt::Ref<Sprite> Sprite::fromTimeline(const rt::Ref<Timeline>& timeline) {
    auto sprite = rt::make<Sprite>();
    if (timeline) timeline->initializeSprite(sprite.get());
    return sprite;
}

bool Sprite::set_buttonMode(bool value) { return buttonMode_ = value; }

Graphics& Sprite::get_graphics() {
    if (!graphics_) graphics_ = rt::make<Graphics>(this);
    return *graphics_;
}

// A value set explicitly wins over button mode: unset with buttonMode_ true gives true, while an
// explicit false stays false.
bool Sprite::get_tabEnabled() { return tabEnabled_ ? *tabEnabled_ : buttonMode_; }

rt::String Sprite::getCursor_() { return buttonMode_ && useHandCursor ? rt::String("button") : rt::String(); }

void Sprite::startDrag(bool lockCenter, const geom::Rectangle* bounds) {
    if (stage) stage->startDrag_(this, lockCenter, bounds);
}

void Sprite::stopDrag() {
    if (stage) stage->stopDrag_(this);
}

void Sprite::bind_(const rt::Ref<utils::AssetLibrary>& library, const rt::String& className) {
    if (!constructedDone_) {
        pendingBindLibrary_ = library;
        pendingBindClassName_ = className;
        return;
    }
    // A null library, a null name and a bind that returns false all end in the logged error below,
    // and the caller gets no result to check.
    if (library && !className.isNull() && library->bind(className, rt::Ref<rt::Object>(this))) return;
    rt::PosInfos pos;
    pos.className = rt::String("kite.display.Sprite");
    pos.methodName = rt::String("__bind");
    plat::utils::Log::error(rt::Dynamic(rt::String("Cannot bind class name \"" + className.str() + "\"")), pos);
}

bool Sprite::hitTest_(double x, double y, bool shapeFlag, std::vector<rt::Ref<DisplayObject>>* stack,
                      bool interactiveOnly, DisplayObject* hitObject) {
    // Without children, a drawing that surely misses leaves only the hit area, which every check below
    // falls back to; those checks ask nothing with effects, so they can be skipped.
    if (children_.empty() && (!graphics_ || !drawingMayHit_(x, y))) {
        if (!hitArea || (interactiveOnly && !mouseEnabled && !mouseChildren)) return false;
        return hitTestHitArea_(x, y, shapeFlag, stack, interactiveOnly, hitObject);
    }
    if (interactiveOnly && !mouseEnabled && !mouseChildren) return false;
    // While a hit area is tested, hitObject is the sprite that owns it, so the area's own
    // visibility is not read here.
    if (!hitObject->get_visible() || isMask_) return hitTestHitArea_(x, y, shapeFlag, stack, interactiveOnly, hitObject);
    if (mask_ && !mask_->hitTestMask_(x, y)) return hitTestHitArea_(x, y, shapeFlag, stack, interactiveOnly, hitObject);
    if (scrollRect_ && !scrollRectContains_(x, y))
        return hitTestHitArea_(x, y, shapeFlag, stack, interactiveOnly, hitObject);
    // A hit among the children is reported as false when a stack is collected with interactiveOnly
    // off, and as true otherwise.
    if (DisplayObjectContainer::hitTest_(x, y, shapeFlag, stack, interactiveOnly, hitObject))
        return !stack || interactiveOnly;
    // The sprite's own drawing counts only without a hit area. A sprite with the mouse disabled
    // still reports the hit but is not put on an interactive-only stack.
    if (!hitArea && graphics_ && hitDrawing_(x, y, shapeFlag)) {
        if (stack && (!interactiveOnly || mouseEnabled)) stack->push_back(rt::Ref<DisplayObject>(hitObject));
        return true;
    }
    return hitTestHitArea_(x, y, shapeFlag, stack, interactiveOnly, hitObject);
}

bool Sprite::hitTestHitArea_(double x, double y, bool shapeFlag, std::vector<rt::Ref<DisplayObject>>* stack,
                             bool, DisplayObject* hitObject) {
    if (!hitArea || hitArea->mouseEnabled) return false;
    rt::Ref<Sprite> area = hitArea.value();
    // Only an area with the mouse disabled is used. It is enabled for the length of the test, or
    // the interactive-only check could refuse it; this also ends a loop of sprites that are each
    // other's hit areas. Both ways out must switch it off again.
    area->mouseEnabled = true;
    bool hit;
    try {
        // The area gets no stack, so its own objects are not listed; hitObject is pushed below in
        // their place.
        hit = area->hitTest_(x, y, shapeFlag, nullptr, true, hitObject);
    } catch (...) {
        area->mouseEnabled = false;
        throw;
    }
    area->mouseEnabled = false;
    if (hit && stack) stack->push_back(rt::Ref<DisplayObject>(hitObject));
    return hit;
}

bool Sprite::hitTestMask_(double x, double y) {
    if (DisplayObjectContainer::hitTestMask_(x, y)) return true;
    return graphics_ && hitDrawing_(x, y, true);
}

void Sprite::registerClass() {
    rt::ClassBuilder<Sprite, DisplayObjectContainer>("kite.display.Sprite")
        .constructor<>()
        .property("buttonMode", &Sprite::get_buttonMode, &Sprite::set_buttonMode, rt::accessors)
        .field("dropTarget", &Sprite::dropTarget)
        .property("graphics", &Sprite::get_graphics, rt::listed)
        .method("get_graphics", &Sprite::get_graphics)
        .property(
            "hitArea", [](const Sprite& s) { return s.hitArea.value(); },
            [](Sprite& s, rt::Ref<Sprite> v) { s.hitArea = std::move(v); }, rt::listed)
        .field("useHandCursor", &Sprite::useHandCursor)
        .field("__buttonMode", &Sprite::buttonMode_)
        .field("__pendingBindClassName", &Sprite::pendingBindClassName_)
        .field("__pendingBindLibrary", &Sprite::pendingBindLibrary_)
        .method("startDrag", &Sprite::startDrag, rt::defaults(false, static_cast<const geom::Rectangle*>(nullptr)))
        .method("stopDrag", &Sprite::stopDrag)
        .method("__bind", &Sprite::bind_)
        .staticField("__constructor", &Sprite::constructor_)
        .staticMethod("fromTimeline", &Sprite::fromTimeline);
    // Clears the static hook on a registry reset, so one left waiting does not run for a sprite
    // made afterwards.
    rt::Registry::addResetHook([] { constructor_ = nullptr; });
}

}  // namespace kite::display
