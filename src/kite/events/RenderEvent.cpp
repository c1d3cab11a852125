#include "kite/events/RenderEvent.h"

#include "kite/events/_internal/Args.h"
#include "kite/geom/Boxed.h"
#include "runtime/ClassBuilder.h"

namespace kite::events {

const rt::String RenderEvent::CLEAR_DOM("clearDOM"), RenderEvent::RENDER_CAIRO("renderCairo"),
    RenderEvent::RENDER_CANVAS("renderCanvas"), RenderEvent::RENDER_DOM("renderDOM"),
    RenderEvent::RENDER_OPENGL("renderOpenGL");

rt::Ref<Event> RenderEvent::clone() const {
    std::shared_ptr<geom::Matrix> m;
    std::shared_ptr<geom::ColorTransform> ct;
    if (objectMatrix) m = std::make_shared<geom::Matrix>(objectMatrix->clone());
    if (objectColorTransform) ct = std::make_shared<geom::ColorTransform>(objectColorTransform->clone_());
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

namespace {

// A geometry argument by name: null stays null, a value of the class is copied, anything else throws
// the geometry's TypeError.
template <class T>
std::shared_ptr<T> shared(const rt::Dynamic& d, const char* className) {
    if (d.isNull()) return nullptr;
    return std::make_shared<T>(geom::unbox_<T>(d, className));
}

template <class T>
rt::Dynamic boxed(const std::shared_ptr<T>& v) {
    return v ? rt::box(*v) : rt::Dynamic();
}

}  // namespace

rt::Dynamic RenderEvent::get_objectMatrix_() const { return boxed(objectMatrix); }
rt::Dynamic RenderEvent::set_objectMatrix_(rt::Dynamic v) {
    objectMatrix = shared<geom::Matrix>(v, "kite.geom.Matrix");
    return v;
}
rt::Dynamic RenderEvent::get_objectColorTransform_() const { return boxed(objectColorTransform); }
rt::Dynamic RenderEvent::set_objectColorTransform_(rt::Dynamic v) {
    objectColorTransform = shared<geom::ColorTransform>(v, "kite.geom.ColorTransform");
    return v;
}

void RenderEvent::registerClass() {
    using namespace _internal;
    rt::ClassBuilder<RenderEvent>("kite.events.RenderEvent", rt::Registry::classOf<Event>())
        .factory([](rt::Args a) -> rt::Ref<rt::Object> {
            return rt::make<RenderEvent>(strArg(a, 0), boolArg(a, 1, false), boolArg(a, 2, false),
                                         shared<geom::Matrix>(rt::arg(a, 3), "kite.geom.Matrix"),
                                         shared<geom::ColorTransform>(rt::arg(a, 4), "kite.geom.ColorTransform"),
                                         boolArg(a, 5, true));
        })
        .property("objectMatrix", &RenderEvent::get_objectMatrix_, &RenderEvent::set_objectMatrix_, true)
        .property("objectColorTransform", &RenderEvent::get_objectColorTransform_,
                  &RenderEvent::set_objectColorTransform_, true)
        .field("allowSmoothing", &RenderEvent::allowSmoothing)
        .field("renderer", &RenderEvent::renderer)
        .staticConstant("CLEAR_DOM", CLEAR_DOM)
        .staticConstant("RENDER_CAIRO", RENDER_CAIRO)
        .staticConstant("RENDER_CANVAS", RENDER_CANVAS)
        .staticConstant("RENDER_DOM", RENDER_DOM)
        .staticConstant("RENDER_OPENGL", RENDER_OPENGL);
}

}  // namespace kite::events
