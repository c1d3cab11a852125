// The stage's frame cycle, its window-state handlers, broadcasting, the error guard, and the fitting of
// the tree to the window (sizes, scale modes, full screen).
#include <cstdio>

#include "kite/display/CairoRenderer.h"
#include "kite/display/DisplayObjectRenderer.h"
#include "kite/display/LoaderInfo.h"
#include "kite/display/Stage.h"
#include "kite/display/Stage3D.h"
#include "kite/display3D/Context3D.h"
#include "kite/events/FullScreenEvent.h"
#include "kite/events/MouseEvent.h"
#include "kite/events/UncaughtErrorEvent.h"
#include "kite/events/UncaughtErrorEvents.h"
#include "kite/utils/_internal/Lib.h"
#include "plat/graphics/RenderContext.h"
#include "plat/graphics/cairo/Cairo.h"
#include "plat/ui/Window.h"
#include "runtime/Number.h"

namespace kite::display {

using rt::Ref;

namespace {

// The slot's event made ready for another broadcast. It is reused while nobody else holds it, so an
// unchanged frame allocates nothing; a listener that kept it gets to keep it as it was.
events::Event& frameEvent(Ref<events::Event>& slot, const rt::String& type) {
    if (!slot || slot->refCount_() > 1 || slot->type != type) {
        slot = rt::make<events::Event>(type);
        return *slot;
    }
    events::Event& e = *slot;
    e.bubbles = e.cancelable = false;
    e.currentTarget = {};
    e.target = {};
    e.eventPhase = 2;
    e.isCanceled_ = e.isCanceledNow_ = e.preventDefault_ = false;
    return e;
}

}  // namespace

// ---- Frame cycle

void Stage::onPlatUpdate_(int32_t deltaTime) {
    deltaTime_ = deltaTime;
    dispatchPendingMouseEvent_();
}

void Stage::onPlatRender_(Ref<plat::graphics::RenderContext> context) {
    if (rendering_) return;
    rendering_ = true;
    // An error leaving a listener must not leave the stage frozen in "rendering".
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{rendering_};

    broadcastEvent_(frameEvent(frameEvents_[0], events::Event::ENTER_FRAME));
    broadcastEvent_(frameEvent(frameEvents_[1], events::Event::FRAME_CONSTRUCTED));
    broadcastEvent_(frameEvent(frameEvents_[2], events::Event::EXIT_FRAME));

    renderable_ = true;
    enterFrame_(deltaTime_);
    deltaTime_ = 0;

    // A minimised window shows nothing: the tree keeps its time, and nothing is drawn or flipped. The stage
    // stays dirty, so the first frame after the window comes back draws whole.
    if (window && window->get_minimized()) {
        update_(false, true);
        renderDirty_ = true;
        window->onRender->cancel();
        return;
    }

    bool draw = renderer_ && (renderDirty_ || forceRender_);
    if (invalidated_ && draw) {
        invalidated_ = false;
        broadcastEvent_(frameEvent(frameEvents_[3], events::Event::RENDER));
    }
    update_(false, true);
    if (!renderer_) return;

    Ref<DisplayObjectRenderer> renderer = renderer_;
    Ref<display3D::Context3D> context3d = context3D;
    if (context3d) {
        for (size_t i = 0; i < stage3Ds.size(); ++i) context3d->renderStage3D_(stage3Ds[i].get());
        if (context3d->present_) draw = true;
    }
    if (draw) {
        if (renderer->type_ == "cairo" && context) static_cast<CairoRenderer&>(*renderer).cairo = context->cairo;
        if (!context3d) renderer->clear_();
        renderer->render_(*this);
    } else if (!context3d && window) {
        window->onRender->cancel();
    }
    if (context3d) {
        if (context3d->present_) {
            if (!renderer->cleared_) renderer->clear_();
            context3d->present_ = false;
            context3d->cleared_ = false;
        } else if (window) {
            window->onRender->cancel();
        }
    }
    renderer->cleared_ = false;
}

void Stage::onPlatRenderContextLost_() {
    renderer_ = nullptr;
    context3D = nullptr;
    for (size_t i = 0; i < stage3Ds.size(); ++i) stage3Ds[i]->lostContext_();
}

void Stage::onPlatRenderContextRestored_(Ref<plat::graphics::RenderContext>) {
    createRenderer_();
    for (size_t i = 0; i < stage3Ds.size(); ++i) stage3Ds[i]->restoreContext_();
}

void Stage::onPlatModuleExit_(int32_t) {
    if (window) broadcastEvent_(*rt::make<events::Event>(events::Event::DEACTIVATE));
}

// ---- Broadcasting

namespace {

// The one listener of an object that keeps the base dispatch_, called as the object's whole dispatch
// would call it (see EventDispatcher::dispatchEvent_): the event points at the object, the listener's
// own dispatches of the event count afresh, and a turn that ends by an exception leaves the current
// target weak while the object is still borrowed. The walk runs on the main thread and its frame
// borrows what the listener runs (`slot`, see rt::Callback::callIn_).
[[gnu::always_inline]] inline void callAlone(DisplayObject& object, const void* listener, events::Event& event,
                                             const rt::Object*& slot) {
    struct Turn {
        events::Event& event;
        DisplayObject& object;
        bool done = false;
        ~Turn() {
            if (!done && event.currentTarget.borrows_(&object)) event.currentTarget.settle_();
        }
    } turn{event, object};
    // A living target stays (read without a thread check: this is the main thread).
    if (!event.target.identity_() || !event.target.getOnMain_()) [[unlikely]]
        object.pointTarget_(event);
    event.currentTarget.borrow_(&object);
    {
        events::Event::ListenerScope_ call(event, &object);
        events::EventListener::callInAt_(listener, slot, event);
    }
    turn.done = true;
}

}  // namespace

void Stage::broadcastEvent_(events::Event& event) {
    auto found = broadcastEvents_.find(event.type);
    if (found == broadcastEvents_.end()) return;
    // The walk reads the live list. The registry keeps the walk's position in step with removals, so an
    // object that leaves the list makes no later one miss its turn; objects appended meanwhile are
    // reached in this pass. An object is kept alive through its turn by its entry, or by the walk once
    // the entry goes (BroadcastWalk::kept): no frame or reference per object.
    BroadcastWalk walk{&found->second, 0};
    // While no listener changes, each object with one listener gets it called directly; from the first
    // change on (a listener added or removed anywhere), every object gets its whole dispatch.
    BroadcastPlan& plan = broadcastPlans_[event.type];
    plan.refresh(event.type, *walk.list);
    const uint64_t planned = rt::detail::onMainThread() ? plan.madeAt : ~uint64_t(0);
    constexpr size_t kAhead = 12;
    // One dispatch scope over the whole walk: the event's current target borrows each object in turn
    // and settles once, at the end, instead of once per object.
    events::Event::DispatchScope_ scope(event);
    // After a turn that may have changed the lists: an object still listed is kept by the list until a
    // listener removes it, and a listener runs only after the current target moved on. One that left
    // the list goes when its turn ends.
    auto endTurn = [&](DisplayObject* object) {
        const bool listed =
            walk.next > 0 && walk.next <= walk.list->size() && (*walk.list)[walk.next - 1].get() == object;
        if (event.currentTarget.borrows_(object) && !listed) event.currentTarget.settle_();
        walk.current = nullptr;
        walk.kept = nullptr;
    };
    while (walk.next < walk.list->size()) {
        // While the plan stands, the list is the plan's (every change of it is a listener change), and
        // objects with one listener are served without a look at the objects themselves: with one
        // stage, an object's stage is this one or none. The plan stands only on the main thread, where
        // one frame borrows what each listener runs for its call, instead of a frame per call.
        if (listenerChanges_ == planned) {
            rt::detail::Borrow frame(&rt::detail::kNothingBorrowed, rt::detail::onMain);
            rt::detail::BorrowEnd end(frame);
            while (listenerChanges_ == planned && walk.next < plan.entries.size() && liveStages_ == 1 &&
                   event.eventPhase != 1) {
                const size_t i = walk.next;
                // The listeners are scattered in memory: the walk asks for the next ones a few objects ahead.
                if (i + kAhead < plan.entries.size()) prefetchLine_(plan.entries[i + kAhead].call);
                DisplayObject* object = plan.entries[i].object;
                const void* call = plan.entries[i].call;
                if (!call) break;
                walk.next = i + 1;
                walk.current = object;
                if (guardEnabled_()) guarded_([&] { callAlone(*object, call, event, frame.object); });
                else callAlone(*object, call, event, frame.object);
                frame.letGo_(&rt::detail::kNothingBorrowed);  // frees a listener removed during its call
                if (listenerChanges_ != planned) endTurn(object);
            }
        }
        if (walk.next >= walk.list->size()) break;
        const size_t i = walk.next++;
        DisplayObject* object = (*walk.list)[i].get();
        if (object->stage && object->stage != this) continue;
        walk.current = object;
        guarded_([&] { object->dispatch_(event); });
        endTurn(object);
    }
}

// ---- The error guard

bool Stage::guardEnabled_() const { return uncaughtErrorEvents_ && uncaughtErrorEvents_->enabled_; }

void Stage::handleError_(const rt::Dynamic& error) {
    auto event = rt::make<events::UncaughtErrorEvent>(events::UncaughtErrorEvent::UNCAUGHT_ERROR, true, true, error);
    auto* root = dynamic_cast<DisplayObject*>(utils::_internal::Lib::current.get());
    auto info = root ? rt::cast<LoaderInfo>(root->loaderInfo_) : nullptr;
    if (info && info->uncaughtErrorEvents) {
        try {
            info->uncaughtErrorEvents->dispatchEvent(*event);
        } catch (...) {
            // A failing "uncaughtError" listener changes nothing about the error being reported.
        }
    }
    if (event->isDefaultPrevented()) return;
    // No call stack is recorded with thrown values, so its line is empty. (Appended, not "\n" + std::string:
    // GCC 12 reports a bogus overlapping copy in that insert at -O3.)
    std::string text = std::string(1, '\n').append(error.isNull() ? "null" : error.toString().view()).append(1, '\n');
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    rt::throwValue(error);
}

// ---- Window handlers

void Stage::onPlatWindowActivate_(plat::ui::Window*) {}
void Stage::onPlatWindowDeactivate_(plat::ui::Window*) {}
void Stage::onPlatWindowMinimize_(plat::ui::Window*) {}
void Stage::onPlatWindowDropFile_(plat::ui::Window*, rt::String) {}
void Stage::onPlatWindowEnter_(plat::ui::Window*) {}
void Stage::onPlatWindowMove_(plat::ui::Window*, double, double) {}

void Stage::onPlatWindowClose_(plat::ui::Window* w) {
    if (matches_(w)) {
        window = nullptr;
        // Touches that never ended go back to the pool with the window.
        releaseTouches_();
    }
    primaryTouch_ = nullptr;
    broadcastEvent_(*rt::make<events::Event>(events::Event::DEACTIVATE));
}

void Stage::dropInputTargets_() {
    dragObject_ = nullptr;
    focus_ = nullptr;
    lastClickTarget_ = nullptr;
    mouseDownLeft_ = mouseDownMiddle_ = mouseDownRight_ = nullptr;
    mouseOverTarget_ = nullptr;
    mouseOutStack_.clear();
    rollOutStack_.clear();
}

void Stage::onPlatWindowExpose_(plat::ui::Window* w) {
    if (matches_(w)) renderDirty_ = true;
}

void Stage::onPlatWindowFocusIn_(plat::ui::Window* w) {
    if (matches_(w)) broadcastEvent_(*rt::make<events::Event>(events::Event::ACTIVATE));
}

void Stage::onPlatWindowFocusOut_(plat::ui::Window* w) {
    if (!matches_(w)) return;
    primaryTouch_ = nullptr;
    releaseTouches_();
    broadcastEvent_(*rt::make<events::Event>(events::Event::DEACTIVATE));
    set_focus(nullptr);
    events::MouseEvent::altKey_ = events::MouseEvent::commandKey_ = false;
    events::MouseEvent::ctrlKey_ = events::MouseEvent::shiftKey_ = false;
}

void Stage::onPlatWindowLeave_(plat::ui::Window* w) {
    if (!matches_(w) || events::MouseEvent::buttonDown_) return;
    dispatchPendingMouseEvent_();
    dispatchEvent_(*rt::make<events::Event>(events::Event::MOUSE_LEAVE));
}

// ---- Sizing

void Stage::setLogicalSize_(int32_t width, int32_t height) {
    logicalWidth_ = width;
    logicalHeight_ = height;
    resize_();
}

std::optional<StageScaleMode> Stage::set_scaleMode(std::optional<StageScaleMode> value) {
    if (value != scaleMode_) {
        scaleMode_ = value;
        resize_();
    }
    return value;
}

std::optional<geom::Rectangle> Stage::set_fullScreenSourceRect(const geom::Rectangle* value) {
    if (!value) {
        if (fullScreenSourceRect_) {
            fullScreenSourceRect_.reset();
            resize_();
        }
        return std::nullopt;
    }
    const geom::Rectangle& r = *value;
    const auto& old = fullScreenSourceRect_;
    if (!old || old->x != r.x || old->y != r.y || old->width != r.width || old->height != r.height) {
        fullScreenSourceRect_ = r;
        resize_();
    }
    return r;
}

std::optional<StageDisplayState> Stage::set_displayState(std::optional<StageDisplayState> value) {
    if (window) {
        bool wanted = value != StageDisplayState::NORMAL;
        if (window->get_fullscreen() != wanted) window->set_fullscreen(wanted);
    }
    displayState_ = value;
    return value;
}

void Stage::resize_() {
    int32_t oldWidth = stageWidth, oldHeight = stageHeight;
    int32_t width = deviceWidth_(), height = deviceHeight_();
    double scale = window ? window->get_scale() : 1.0;
    displayMatrix_.identity();
    const auto& source = fullScreenSourceRect_;
    int32_t sourceWidth = source ? rt::num::truncToInt32(source->width) : 0;
    int32_t sourceHeight = source ? rt::num::truncToInt32(source->height) : 0;
    // A source rectangle under one stage pixel would divide by zero: it is ignored until it grows.
    if (source && window && window->get_fullscreen() && sourceWidth >= 1 && sourceHeight >= 1) {
        stageWidth = sourceWidth;
        stageHeight = sourceHeight;
        displayMatrix_.translate(-source->x, -source->y);
        displayMatrix_.scale(static_cast<double>(width) / stageWidth, static_cast<double>(height) / stageHeight);
    } else if (logicalWidth_ != 0 && logicalHeight_ != 0 && scaleMode_ != StageScaleMode::NO_SCALE && width != 0 &&
               height != 0) {
        stageWidth = logicalWidth_;
        stageHeight = logicalHeight_;
        double sx = static_cast<double>(width) / stageWidth, sy = static_cast<double>(height) / stageHeight;
        if (scaleMode_ == StageScaleMode::EXACT_FIT) {
            displayMatrix_.scale(sx, sy);
        } else {
            double s = scaleMode_ == StageScaleMode::NO_BORDER ? std::max(sx, sy) : std::min(sx, sy);
            int32_t overflowX = rt::num::roundToInt32((stageWidth * s - width) / s);
            int32_t overflowY = rt::num::roundToInt32((stageHeight * s - height) / s);
            int32_t offsetX = rt::num::roundToInt32(overflowX * 0.5);
            int32_t offsetY = rt::num::roundToInt32(overflowY * 0.5);
            displayMatrix_.translate(-offsetX, -offsetY);
            displayMatrix_.scale(s, s);
        }
    } else {
        stageWidth = rt::num::roundToInt32(width / scale);
        stageHeight = rt::num::roundToInt32(height / scale);
        displayMatrix_.scale(scale, scale);
    }
    if (context3D) context3D->configureBackBuffer(stageWidth, stageHeight, 0, true, true, true);
    for (size_t i = 0; i < stage3Ds.size(); ++i) stage3Ds[i]->resize_(width, height);
    if (renderer_) renderer_->resize_(width, height);
    renderDirty_ = true;
    if (stageWidth != oldWidth || stageHeight != oldHeight) {
        setTransformDirty_();
        dispatchEvent_(*rt::make<events::Event>(events::Event::RESIZE));
    }
}

// ---- Full screen

void Stage::onPlatWindowFullscreen_(plat::ui::Window* w) {
    if (!matches_(w)) return;
    resize_();
    if (wasFullscreen_) return;
    wasFullscreen_ = true;
    if (displayState_ == StageDisplayState::NORMAL) displayState_ = StageDisplayState::FULL_SCREEN_INTERACTIVE;
    dispatchEvent_(*rt::make<events::FullScreenEvent>(events::FullScreenEvent::FULL_SCREEN, false, false, true, true));
}

namespace {

void leaveFullScreen(Stage& stage) {
    if (!stage.wasFullscreen_ || stage.window->get_fullscreen()) return;
    stage.wasFullscreen_ = false;
    stage.displayState_ = StageDisplayState::NORMAL;
    stage.dispatchEvent_(
        *rt::make<events::FullScreenEvent>(events::FullScreenEvent::FULL_SCREEN, false, false, false, true));
}

}  // namespace

void Stage::onPlatWindowResize_(plat::ui::Window* w, int32_t, int32_t) {
    if (!matches_(w)) return;
    resize_();
    if (window) leaveFullScreen(*this);
}

void Stage::onPlatWindowRestore_(plat::ui::Window* w) {
    if (!matches_(w)) return;
    renderDirty_ = true;
    leaveFullScreen(*this);
}

}  // namespace kite::display
