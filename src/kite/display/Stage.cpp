/*
 * Ties the root of the display tree to a platform window. registerPlatModule_ subscribes to the
 * application, gamepad and touch signals; when the stage's own window is announced,
 * onPlatCreateWindow_ wires that window's signals to the stage's handlers and makes a renderer if
 * a graphics context is there. Properties such as the frame rate and full-screen size are read
 * through the window and fall back to 0 without one. Events dispatched on the stage pass through
 * guarded_, and most of the inherited transform setters are turned into no-ops. Listeners hold the
 * stage weakly, so they do not keep it alive.
 */
#include "kite/display/Stage.h"

#include <cmath>
#include <typeinfo>

#include "kite/display/CairoRenderer.h"
#include "kite/display/DisplayObjectRenderer.h"
#include "kite/display/LoaderInfo.h"
#include "kite/display/Sprite.h"
#include "kite/display/Stage3D.h"
#include "kite/display/_internal/OpenGLRenderer.h"
#include "kite/display3D/Context3D.h"
#include "kite/display3D/_internal/Context3DState.h"
#include "kite/errors/IllegalOperationError.h"
#include "kite/events/Event.h"
#include "kite/events/UncaughtErrorEvents.h"
#include "kite/ui/GameInput.h"
#include "kite/utils/_internal/Lib.h"
#include "kite/utils/_internal/TouchData.h"
#include "plat/app/Application.h"
#include "plat/graphics/RenderContext.h"
#include "plat/graphics/cairo/Cairo.h"
#include "plat/system/Display.h"
#include "plat/system/DisplayMode.h"
#include "plat/ui/Gamepad.h"
#include "plat/ui/Touch.h"
#include "plat/ui/Window.h"
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"

namespace kite::display {

using rt::bind;
using rt::Ref;

namespace {

const rt::String kNotImplemented = "Error: The Stage class does not implement this property or method.";

// The root movie clip as a display object, or null before there is one.
DisplayObject* rootObject() { return dynamic_cast<DisplayObject*>(utils::_internal::Lib::current.get()); }

}  // namespace

// The window may be null, and then the scale and full-screen fields keep their defaults. A missing
// color makes the stage transparent.
Stage::Stage(plat::ui::Window* window, std::optional<int32_t> color) : window(window) {
    ++liveStages_;
    drawableType_ = 5;
    dispatchOverrides_ = overridesDispatchEvent_;  // its listeners run under the error guard
    name_ = rt::String();
    renderDirty_ = true;
    // The stage is its own stage, so code that reaches it through the stage pointer works on it as
    // on its descendants.
    stage = this;
    application = window ? window->application : nullptr;
    // Scale and full-screen state are taken from the window now, so that later changes are
    // compared with its real starting state.
    if (window) {
        contentsScaleFactor_ = window->get_scale();
        wasFullscreen_ = window->get_fullscreen();
    }
    set_color(color);
}

Stage::~Stage() {
    // Pairs with the increment in the constructor, so liveStages_ follows the stages that exist.
    --liveStages_;
    // Children outliving the stage must not point at it.
    stage = nullptr;
    setStageReference_(nullptr);
}

void Stage::constructed_() {
    // A stage joins no other stage, whatever __initStage names.
    events::EventDispatcher::constructed_();
    // The exact type is compared, so a derived class does not get this flag: it may have a
    // dispatchEvent_ of its own that does not run under the guard.
    if (typeid(*this) == typeid(Stage)) dispatchOverrides_ |= guardsDispatchEvent_;
    // The entries at indexes 0 to 3 exist before the root is added, so listeners run by that step
    // can already use them.
    for (int i = 0; i < 4; ++i) stage3Ds.push_back(rt::make<Stage3D>(this));
    DisplayObject* root = rootObject();
    if (root) {
        // The root's loader info is reused when it has one. Otherwise a new one is made with the
        // root as its content and stored back on the root, so that both refer to the same object.
        auto info = rt::cast<LoaderInfo>(root->loaderInfo_);
        if (!info) {
            info = LoaderInfo::create(nullptr);
            info->set_content(root);
            root->loaderInfo_ = info;
        }
        // The stage shares this object with the root's loader info, so a listener added through
        // either one is seen by the other.
        uncaughtErrorEvents_ = info->uncaughtErrorEvents;
    }
    // Runs before the root joins, so that code started by addChild comes after the stage's first
    // resize.
    resize_();
    // A root that is already on a stage is left there, so making a second stage does not take it
    // from the first.
    if (root && !root->stage) addChild(Ref<DisplayObject>(root));
}

// ---- Properties

std::optional<int32_t> Stage::set_color(std::optional<int32_t> value) {
    // No value means transparent, and the color is then worked out as 0, which is black.
    transparent_ = !value;
    int32_t v = value.value_or(0);
    if (color_ == v) return value;
    // Red, green and blue become fractions of 1: 0x336699 splits into 51, 102 and 153, giving 0.2,
    // 0.4 and 0.6.
    colorSplit_ = {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0};
    renderDirty_ = true;
    // The top byte is forced to full, so 0x336699 is stored as 0xFF336699. The OR is done unsigned
    // because the constant does not fit a signed 32-bit integer.
    color_ = static_cast<int32_t>(static_cast<uint32_t>(v) | 0xFF000000u);
    return value;
}

double Stage::get_frameRate() const { return window ? window->get_frameRate() : 0; }

// The window holds the rate. Without one the value is returned but kept nowhere, and the getter
// goes on giving 0.
double Stage::set_frameRate(double value) {
    if (window) window->set_frameRate(value);
    return value;
}

// The current display mode's size in device pixels, rounded up; 0 without a display or mode.
int32_t Stage::get_fullScreenHeight() const {
    // A mode 1050 high at a scale of 1.25 gives 1312.5, which becomes 1313. The width below is
    // worked out the same way.
    auto display = window ? window->get_display() : nullptr;
    if (!display || !display->currentMode) return 0;
    return static_cast<int32_t>(std::ceil(display->currentMode->height * window->get_scale()));
}

int32_t Stage::get_fullScreenWidth() const {
    auto display = window ? window->get_display() : nullptr;
    if (!display || !display->currentMode) return 0;
    return static_cast<int32_t>(std::ceil(display->currentMode->width * window->get_scale()));
}

std::optional<StageQuality> Stage::set_quality(std::optional<StageQuality> value) {
    quality_ = value;
    // Only LOW turns smoothing off; an unset quality leaves it on. Without a renderer the value
    // waits in quality_ until createRenderer_ applies the same rule.
    if (renderer_) renderer_->allowSmoothing_ = value != StageQuality::LOW;
    return value;
}

// ---- Overrides of the display operations

bool Stage::dispatchEvent_(events::Event& event) {
    bool result = true;
    // The result is carried out of the lambda by reference. When guarded_ reports failure the
    // event counts as not dispatched, whatever the base had returned.
    if (!guarded_([&] { result = DisplayObjectContainer::dispatchEvent_(event); })) return false;
    return result;
}

void Stage::invalidate() {
    invalidated_ = true;
    // Without this flag update_ could skip its full pass when no transform has changed.
    renderDirty_ = true;
}

// Stage coordinates are the global coordinates, so no matrix is applied here or in globalToLocal_.
geom::Point Stage::localToGlobal(const geom::Point& point) { return point; }

bool Stage::getInteractive_(std::vector<Ref<DisplayObject>>* stack) {
    // The stage puts itself on the stack without looking at its mouse settings, so it is there to
    // receive an event even where nothing else is.
    if (stack) stack->push_back(Ref<DisplayObject>(this));
    return true;
}

geom::Point& Stage::globalToLocal_(const geom::Point& global, geom::Point& local) {
    // The caller may pass one point as both input and output, and then there is nothing to copy.
    if (&global != &local) local = global;
    return local;
}

void Stage::update_(bool transformOnly, bool updateChildren) {
    if (transformOnly) {
        if (!transformDirty_) return;
        DisplayObjectContainer::update_(true, updateChildren);
        // The flag is cleared only when the children were updated too. After a pass that left them
        // out it stays set, so a later pass still reaches them.
        if (updateChildren) transformDirty_ = false;
    } else if (transformDirty_ || renderDirty_) {
        // A full pass runs for either kind of change, and this override clears neither flag itself
        // after it.
        DisplayObjectContainer::update_(false, updateChildren);
    }
}

// This setter and those down to set_y ignore their argument, so the stage cannot be moved, scaled
// or turned through them. What they return is only the result of the assignment: the current value
// for the size and the transform, 0 for the rest.
double Stage::set_height(double) { return get_height(); }
double Stage::set_rotation(double) { return 0; }
double Stage::set_scaleX(double) { return 0; }
double Stage::set_scaleY(double) { return 0; }
Ref<geom::Transform> Stage::set_transform(const Ref<geom::Transform>&) { return get_transform(); }
double Stage::set_width(double) { return get_width(); }
double Stage::set_x(double) { return 0; }
double Stage::set_y(double) { return 0; }

// Unlike the setters above, the two tab setters refuse loudly. The throw never returns, so no
// return statement follows it.
bool Stage::set_tabEnabled(bool) { errors::throwNew<errors::IllegalOperationError>(kNotImplemented); }
int32_t Stage::set_tabIndex(int32_t) { errors::throwNew<errors::IllegalOperationError>(kNotImplemented); }

// ---- Module registration and window wiring

void Stage::registerPlatModule_(plat::app::Application* app) {
    // Window signals are not joined here: they wait for onCreateWindow, which hands over the
    // window to wire.
    app->onCreateWindow->add(bind(this, &Stage::onPlatCreateWindow_));
    app->onUpdate->add(bind(this, &Stage::onPlatUpdate_));
    app->onExit->add(bind(this, &Stage::onPlatModuleExit_));
    // Connecting runs listeners that may change the registry: walk a copy.
    std::vector<Ref<plat::ui::Gamepad>> gamepads;
    // Gamepads already in the registry are wired by hand, because the onConnect listener added
    // below hears only of later ones.
    for (auto& [id, g] : plat::ui::Gamepad::devices) gamepads.push_back(g);
    for (auto& g : gamepads) onPlatGamepadConnect_(g);
    plat::ui::Gamepad::onConnect->add(bind(this, &Stage::onPlatGamepadConnect_));
    plat::ui::Touch::onStart->add(bind(this, &Stage::onPlatTouchStart_));
    plat::ui::Touch::onMove->add(bind(this, &Stage::onPlatTouchMove_));
    plat::ui::Touch::onEnd->add(bind(this, &Stage::onPlatTouchEnd_));
    plat::ui::Touch::onCancel->add(bind(this, &Stage::onPlatTouchCancel_));
}

void Stage::unregisterPlatModule_(plat::app::Application* app) {
    // Each remove is given a newly made callback, so it depends on two binds of the same stage and
    // handler comparing equal. The list must mirror registerPlatModule_: a signal added there and
    // left out here would go on calling a living stage.
    app->onCreateWindow->remove(bind(this, &Stage::onPlatCreateWindow_));
    app->onUpdate->remove(bind(this, &Stage::onPlatUpdate_));
    app->onExit->remove(bind(this, &Stage::onPlatModuleExit_));
    plat::ui::Gamepad::onConnect->remove(bind(this, &Stage::onPlatGamepadConnect_));
    plat::ui::Touch::onStart->remove(bind(this, &Stage::onPlatTouchStart_));
    plat::ui::Touch::onMove->remove(bind(this, &Stage::onPlatTouchMove_));
    plat::ui::Touch::onEnd->remove(bind(this, &Stage::onPlatTouchEnd_));
    plat::ui::Touch::onCancel->remove(bind(this, &Stage::onPlatTouchCancel_));
}

void Stage::onPlatGamepadConnect_(Ref<plat::ui::Gamepad> gamepad) {
    if (!gamepad) return;
    // An error that leaves the registry leaves the gamepad unwired; one the guard absorbed does not.
    guarded_([&] { ui::GameInput::onGamepadConnect_(gamepad); });
    // The gamepad's listeners carry it first; the stage is held weakly like every bound listener.
    rt::WeakRef<Stage> self(this);
    // A raw pointer, because these listeners are stored in the gamepad's own signals: a counted
    // reference here would be a cycle that keeps the gamepad alive. Each call makes a counted
    // reference for its handler.
    plat::ui::Gamepad* g = gamepad.get();
    gamepad->onAxisMove->add([self, g](int32_t axis, double value) {
        // lock gives a counted reference, so the stage cannot be freed while the handler runs;
        // once the stage is gone the call does nothing.
        if (auto s = self.lock()) s->onPlatGamepadAxisMove_(Ref<plat::ui::Gamepad>(g), axis, value);
    });
    gamepad->onButtonDown->add([self, g](int32_t button) {
        if (auto s = self.lock()) s->onPlatGamepadButtonDown_(Ref<plat::ui::Gamepad>(g), button);
    });
    gamepad->onButtonUp->add([self, g](int32_t button) {
        if (auto s = self.lock()) s->onPlatGamepadButtonUp_(Ref<plat::ui::Gamepad>(g), button);
    });
    gamepad->onDisconnect->add([self, g] {
        if (auto s = self.lock()) s->onPlatGamepadDisconnect_(Ref<plat::ui::Gamepad>(g));
    });
}

namespace {

// A listener that calls a stage handler with the window first, then the signal's arguments. It holds the
// stage weakly and compares equal to another made for the same stage and handler.
template <class... A, class... H>
rt::Callback<void(A...)> withWindow(Stage* stage, plat::ui::Window* window, void (Stage::*handler)(plat::ui::Window*, H...)) {
    rt::WeakRef<Stage> self(stage);
    // The window is captured as a raw pointer, which suits listeners kept in that same window's
    // signals. A lists the signal's argument types and H the handler's, deduced apart so that the
    // two may differ in form, such as a value against a reference.
    return rt::Callback<void(A...)>([self, window, handler](A... args) {
        if (auto s = self.lock()) ((*s).*handler)(window, args...);
    });
}

}  // namespace

void Stage::onPlatCreateWindow_(Ref<plat::ui::Window> w) {
    // The application announces each new window to every registered stage, and a stage wires only
    // the one it was made with.
    if (!w || w.get() != window) return;
    plat::ui::Window* win = w.get();
    win->onActivate->add(withWindow<>(this, win, &Stage::onPlatWindowActivate_));
    win->onClose->add(withWindow<>(this, win, &Stage::onPlatWindowClose_), false, -9000);
    win->onDeactivate->add(withWindow<>(this, win, &Stage::onPlatWindowDeactivate_));
    win->onDropFile->add(withWindow<rt::String>(this, win, &Stage::onPlatWindowDropFile_));
    win->onEnter->add(withWindow<>(this, win, &Stage::onPlatWindowEnter_));
    win->onExpose->add(withWindow<>(this, win, &Stage::onPlatWindowExpose_));
    win->onFocusIn->add(withWindow<>(this, win, &Stage::onPlatWindowFocusIn_));
    win->onFocusOut->add(withWindow<>(this, win, &Stage::onPlatWindowFocusOut_));
    win->onFullscreen->add(withWindow<>(this, win, &Stage::onPlatWindowFullscreen_));
    win->onKeyDown->add(withWindow<int32_t, int32_t>(this, win, &Stage::onPlatKeyDown_));
    win->onKeyUp->add(withWindow<int32_t, int32_t>(this, win, &Stage::onPlatKeyUp_));
    win->onLeave->add(withWindow<>(this, win, &Stage::onPlatWindowLeave_));
    win->onMinimize->add(withWindow<>(this, win, &Stage::onPlatWindowMinimize_));
    win->onMouseDown->add(withWindow<double, double, int32_t>(this, win, &Stage::onPlatMouseDown_));
    win->onMouseMove->add(withWindow<double, double>(this, win, &Stage::onPlatMouseMove_));
    win->onMouseMoveRelative->add(withWindow<double, double>(this, win, &Stage::onPlatMouseMoveRelative_));
    win->onMouseUp->add(withWindow<double, double, int32_t>(this, win, &Stage::onPlatMouseUp_));
    win->onMouseWheel->add(
        withWindow<double, double, plat::ui::MouseWheelMode>(this, win, &Stage::onPlatMouseWheel_));
    win->onMove->add(withWindow<double, double>(this, win, &Stage::onPlatWindowMove_));
    // The render and context signals go through bind instead of withWindow, because their handlers
    // take no window as first argument.
    win->onRender->add(bind(this, &Stage::onPlatRender_));
    win->onRenderContextLost->add(bind(this, &Stage::onPlatRenderContextLost_));
    win->onRenderContextRestored->add(bind(this, &Stage::onPlatRenderContextRestored_));
    win->onResize->add(withWindow<int32_t, int32_t>(this, win, &Stage::onPlatWindowResize_));
    win->onRestore->add(withWindow<>(this, win, &Stage::onPlatWindowRestore_));
    win->onTextEdit->add(withWindow<rt::String, int32_t, int32_t>(this, win, &Stage::onPlatTextEdit_));
    win->onTextInput->add(withWindow<rt::String>(this, win, &Stage::onPlatTextInput_));
    // Comes last, so the render and context listeners are in place before a renderer is made.
    onPlatWindowCreate_(win);
}

void Stage::onPlatWindowCreate_(plat::ui::Window* w) {
    // A window that has no graphics context yet gets no renderer from this call.
    if (matches_(w) && w->context) createRenderer_();
}

int32_t Stage::deviceWidth_() const {
    // The size is cut, not rounded up as the full-screen size is: 801 wide at a scale of 1.5 gives
    // 1201.5, which becomes 1201.
    return window ? rt::num::truncToInt32(window->get_width() * window->get_scale()) : 0;
}

int32_t Stage::deviceHeight_() const {
    return window ? rt::num::truncToInt32(window->get_height() * window->get_scale()) : 0;
}

void Stage::createRenderer_() {
    // Callers need not check for a window. Returning here also leaves any renderer and context as
    // they were.
    if (!window) return;
    // These are device pixels, used for the renderer's resize at the end; the back buffer below
    // takes stageWidth and stageHeight instead.
    int32_t width = deviceWidth_(), height = deviceHeight_();
    // A live renderer and context are let go properly before their replacements exist.
    if (context3D) context3D->dispose();
    // Both references are dropped before the context type is looked at, so an unsupported type
    // leaves the stage with no renderer rather than an old one.
    context3D = nullptr;
    renderer_ = nullptr;
    const Ref<plat::graphics::RenderContext>& context = window->context;
    std::string_view type = context ? context->type.view() : std::string_view();
    if (type == "cairo") {
        renderer_ = rt::make<CairoRenderer>(context->cairo);
    } else if (type == "opengl" || type == "opengles" || type == "webgl") {
        context3D = rt::make<display3D::Context3D>(this);
        // The back buffer is configured before the first present and before the renderer is built
        // on the context.
        context3D->configureBackBuffer(stageWidth, stageHeight, 0, true, true, true);
        context3D->present();
        renderer_ = rt::make<_internal::OpenGLRenderer>(context3D);
    }
    // Reached with null when there is no context or its type matches neither branch. Code that
    // uses renderer_ must allow for that, as set_quality does.
    if (!renderer_) return;
    // A new renderer knows nothing of a quality set earlier, so the rule from set_quality is
    // applied again.
    renderer_->allowSmoothing_ = quality_ != StageQuality::LOW;
    renderer_->pixelRatio_ = window->get_scale();
    // The renderer gets the address of the matrix, not a copy, so later changes to displayMatrix_
    // reach it without another assignment. The pointer is good only while the stage lives.
    renderer_->worldTransform_ = &displayMatrix_;
    renderer_->stage_ = this;
    // Done last, so that the resize finds the pixel ratio, transform and stage already set.
    renderer_->resize_(width, height);
}

// ---- Registration

void Stage::registerClass() {
    using S = Stage;
    // Members ending in an underscore are published with two leading ones instead, so color_ is
    // reached as __color. Lookups by name depend on these strings, so renaming a C++ member must
    // not change them.
    rt::ClassBuilder<S, DisplayObjectContainer>("kite.display.Stage")
        .constructor<plat::ui::Window*, std::optional<int32_t>>()
        .field("align", &S::align)
        .field("allowsFullScreen", &S::allowsFullScreen)
        .field("allowsFullScreenInteractive", &S::allowsFullScreenInteractive)
        .property("application", &S::application)
        .property("color", &S::get_color, &S::set_color, rt::accessors)
        .property("contentsScaleFactor", &S::get_contentsScaleFactor, rt::accessors)
        .field("context3D", &S::context3D)
        .property("displayState", &S::get_displayState, &S::set_displayState, rt::accessors)
        .property("focus", &S::get_focus, &S::set_focus, rt::accessors)
        .property("frameRate", &S::get_frameRate, &S::set_frameRate, rt::accessors)
        .property("fullScreenHeight", &S::get_fullScreenHeight, rt::accessors)
        .property("fullScreenSourceRect", &S::get_fullScreenSourceRect, &S::set_fullScreenSourceRect, rt::accessors)
        .property("fullScreenWidth", &S::get_fullScreenWidth, rt::accessors)
        .property("quality", &S::get_quality, &S::set_quality, rt::accessors)
        .property("scaleMode", &S::get_scaleMode, &S::set_scaleMode, rt::accessors)
        .field("showDefaultContextMenu", &S::showDefaultContextMenu)
        .field("softKeyboardRect", &S::softKeyboardRect)
        .property("stage3Ds", &S::stage3Ds)
        .field("stageFocusRect", &S::stageFocusRect)
        .field("stageHeight", &S::stageHeight)
        .field("stageWidth", &S::stageWidth)
        .property("window", &S::window)
        .field("__clearBeforeRender", &S::clearBeforeRender_)
        .field("__color", &S::color_)
        .property("__colorSplit", &S::colorSplit_)
        .field("__contentsScaleFactor", &S::contentsScaleFactor_)
        .field("__currentTabOrderIndex", &S::currentTabOrderIndex_)
        .field("__deltaTime", &S::deltaTime_)
        .field("__displayMatrix", &S::displayMatrix_)
        .field("__displayState", &S::displayState_)
        .field("__dragBounds", &S::dragBounds_)
        .field("__dragObject", &S::dragObject_)
        .field("__dragOffsetX", &S::dragOffsetX_)
        .field("__dragOffsetY", &S::dragOffsetY_)
        .field("__focus", &S::focus_)
        .field("__forceRender", &S::forceRender_)
        .field("__fullScreenSourceRect", &S::fullScreenSourceRect_)
        .field("__invalidated", &S::invalidated_)
        .field("__lastClickTime", &S::lastClickTime_)
        .field("__lastClickTarget", &S::lastClickTarget_)
        .field("__logicalHeight", &S::logicalHeight_)
        .field("__logicalWidth", &S::logicalWidth_)
        .field("__macKeyboard", &S::macKeyboard_)
        .field("__mouseDownLeft", &S::mouseDownLeft_)
        .field("__mouseDownMiddle", &S::mouseDownMiddle_)
        .field("__mouseDownRight", &S::mouseDownRight_)
        .field("__mouseOverTarget", &S::mouseOverTarget_)
        .field("__mouseX", &S::mouseX_)
        .field("__mouseY", &S::mouseY_)
        .field("__pendingMouseEvent", &S::pendingMouseEvent_)
        .field("__pendingMouseX", &S::pendingMouseX_)
        .field("__pendingMouseY", &S::pendingMouseY_)
        .field("__quality", &S::quality_)
        .field("__renderer", &S::renderer_)
        .field("__rendering", &S::rendering_)
        .field("__scaleMode", &S::scaleMode_)
        .field("__transparent", &S::transparent_)
        .field("__uncaughtErrorEvents", &S::uncaughtErrorEvents_)
        .field("__wasFullscreen", &S::wasFullscreen_)
        .field("__primaryTouch", &S::primaryTouch_)
        .method("__broadcastEvent", &S::broadcastEvent_)
        .method("__createRenderer", &S::createRenderer_)
        .method("__handleError", &S::handleError_)
        .method("__resize", &S::resize_)
        .method("__setLogicalSize", &S::setLogicalSize_)
        .method("__dispatchPendingMouseEvent", &S::dispatchPendingMouseEvent_)
        .method("__onMouse", &S::onMouse_)
        .method("__onMouseWheel", &S::onMouseWheel_)
        .method("__dispatchTarget", &S::dispatchTarget_)
        .method("__dispatchStack", [](S& s, events::Event& event, rt::Array* stack) {
            // The dynamic array is turned into the typed list dispatchStack_ takes. Items that are
            // not display objects are left out, and a null array gives an empty list.
            Stack list;
            if (stack)
                for (const rt::Dynamic& item : stack->items)
                    if (auto o = item.as<DisplayObject>()) list.push_back(o);
            // The handler works on this local list, so changes it makes to the list do not show in
            // the caller's array.
            s.dispatchStack_(event, list);
        })
        .method("__onKey", &S::onKey_)
        .method("__onTouch", &S::onTouch_)
        .method("__startDrag", &S::startDrag_)
        .method("__stopDrag", &S::stopDrag_)
        .method("__drag", &S::drag_)
        .method("__onPlatUpdate", &S::onPlatUpdate_)
        .method("__onPlatRender", &S::onPlatRender_)
        .method("__onPlatRenderContextLost", &S::onPlatRenderContextLost_)
        .method("__onPlatRenderContextRestored", &S::onPlatRenderContextRestored_)
        .method("__onPlatModuleExit", &S::onPlatModuleExit_)
        .method("__onPlatCreateWindow", &S::onPlatCreateWindow_)
        .method("__onPlatWindowCreate", &S::onPlatWindowCreate_)
        .method("__onPlatGamepadConnect", &S::onPlatGamepadConnect_)
        .method("__onPlatGamepadAxisMove", &S::onPlatGamepadAxisMove_)
        .method("__onPlatGamepadButtonDown", &S::onPlatGamepadButtonDown_)
        .method("__onPlatGamepadButtonUp", &S::onPlatGamepadButtonUp_)
        .method("__onPlatGamepadDisconnect", &S::onPlatGamepadDisconnect_)
        .method("__onPlatTouchStart", &S::onPlatTouchStart_)
        .method("__onPlatTouchMove", &S::onPlatTouchMove_)
        .method("__onPlatTouchEnd", &S::onPlatTouchEnd_)
        .method("__onPlatTouchCancel", &S::onPlatTouchCancel_)
        .method("__onPlatWindowActivate", &S::onPlatWindowActivate_)
        .method("__onPlatWindowClose", &S::onPlatWindowClose_)
        .method("__onPlatWindowDeactivate", &S::onPlatWindowDeactivate_)
        .method("__onPlatWindowExpose", &S::onPlatWindowExpose_)
        .method("__onPlatWindowFocusIn", &S::onPlatWindowFocusIn_)
        .method("__onPlatWindowFocusOut", &S::onPlatWindowFocusOut_)
        .method("__onPlatWindowLeave", &S::onPlatWindowLeave_)
        .method("__onPlatWindowFullscreen", &S::onPlatWindowFullscreen_)
        .method("__onPlatWindowResize", &S::onPlatWindowResize_)
        .method("__onPlatWindowRestore", &S::onPlatWindowRestore_)
        .method("__onPlatMouseDown", &S::onPlatMouseDown_)
        .method("__onPlatMouseUp", &S::onPlatMouseUp_)
        .method("__onPlatMouseMove", &S::onPlatMouseMove_)
        .method("__onPlatMouseWheel", &S::onPlatMouseWheel_)
        .method("__onPlatKeyDown", &S::onPlatKeyDown_)
        .method("__onPlatKeyUp", &S::onPlatKeyUp_)
        .method("__onPlatTextInput", &S::onPlatTextInput_);
}

}  // namespace kite::display
