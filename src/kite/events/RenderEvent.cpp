#include "kite/events/RenderEvent.h"

#include "kite/events/_internal/Args.h"
#include "runtime/ClassBuilder.h"

// The geometry value classes come with their own package; until it is in, a clone has no matrix or
// colour transform to copy.
#if __has_include("kite/geom/Matrix.h") && __has_include("kite/geom/ColorTransform.h")
#include "kite/geom/ColorTransform.h"
#include "kite/geom/Matrix.h"
#define KITE_HAS_GEOM 1
#endif

namespace kite::events {

const rt::String RenderEvent::CLEAR_DOM("clearDOM"), RenderEvent::RENDER_CAIRO("renderCairo"),
    RenderEvent::RENDER_CANVAS("renderCanvas"), RenderEvent::RENDER_DOM("renderDOM"),
    RenderEvent::RENDER_OPENGL("renderOpenGL");

rt::Ref<Event> RenderEvent::clone() const {
    std::shared_ptr<geom::Matrix> m;
    std::shared_ptr<geom::ColorTransform> ct;
#ifdef KITE_HAS_GEOM
    if (objectMatrix) m = std::make_shared<geom::Matrix>(*objectMatrix);
    if (objectColorTransform) ct = std::make_shared<geom::ColorTransform>(*objectColorTransform);
#endif
    auto e = rt::make<RenderEvent>(type, bubbles, cancelable, std::move(m), std::move(ct), allowSmoothing);
    copyDispatchState_(*e);
    return e;
}

void RenderEvent::init_() {
    Event::init_();
    objectMatrix = nullptr;
    objectColorTransform = nullptr;
    renderer = nullptr;
    allowSmoothing = false;
}

rt::String RenderEvent::toString() const {
    return formatToString_("RenderEvent", {"type", "bubbles", "cancelable"});
}

void RenderEvent::registerClass() {
    using namespace _internal;
    rt::ClassBuilder<RenderEvent>("kite.events.RenderEvent", rt::Registry::classOf<Event>())
        .factory([](rt::Args a) -> rt::Ref<rt::Object> {
            return rt::make<RenderEvent>(strArg(a, 0), boolArg(a, 1, false), boolArg(a, 2, false), nullptr, nullptr,
                                         boolArg(a, 5, true));
        })
        .field("allowSmoothing", &RenderEvent::allowSmoothing)
        .field("renderer", &RenderEvent::renderer)
        .staticConstant("CLEAR_DOM", CLEAR_DOM)
        .staticConstant("RENDER_CAIRO", RENDER_CAIRO)
        .staticConstant("RENDER_CANVAS", RENDER_CANVAS)
        .staticConstant("RENDER_DOM", RENDER_DOM)
        .staticConstant("RENDER_OPENGL", RENDER_OPENGL);
}

}  // namespace kite::events
