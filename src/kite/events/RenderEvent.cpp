/*
 * Copies, resets and prints the render event and exposes it by name. C++ code reaches the geometry
 * through the shared pointers themselves, while by-name reads pass through boxed and by-name
 * writes and construction through shared, which copy in either direction. Changing a matrix that
 * was read by name therefore leaves the event as it was until the matrix is assigned back.
 */
#include "kite/events/RenderEvent.h"

#include "kite/geom/ColorTransform.h"
#include "kite/geom/Matrix.h"
#include "runtime/ClassBuilder.h"

namespace kite::events {

const rt::String RenderEvent::CLEAR_DOM("clearDOM"), RenderEvent::RENDER_CAIRO("renderCairo"),
    RenderEvent::RENDER_CANVAS("renderCanvas"), RenderEvent::RENDER_DOM("renderDOM"),
    RenderEvent::RENDER_OPENGL("renderOpenGL");

// The geometry is copied because the renderer overwrites the original's before each dispatch; with
// shared pointers, a clone kept by a listener would change along with it.
rt::Ref<Event> RenderEvent::clone() const {
    std::shared_ptr<geom::Matrix> m;
    std::shared_ptr<geom::ColorTransform> ct;
    if (objectMatrix) m = std::make_shared<geom::Matrix>(objectMatrix->clone());
    if (objectColorTransform) ct = std::make_shared<geom::ColorTransform>(objectColorTransform->clone_());
    auto e = rt::make<RenderEvent>(type, bubbles, cancelable, std::move(m), std::move(ct), allowSmoothing);
    copyDispatchState_(*e);
    return e;
}

// The pointers are dropped, not set to identity values, so geometry must be assigned before it is
// dereferenced again. Smoothing ends up false here, although the constructor defaults it to true.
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
std::shared_ptr<T> shared(const rt::Dynamic& d) {
    if (d.isNull()) return nullptr;
    return std::make_shared<T>(rt::unbox<T>(d));
}

// The reverse of shared: an empty pointer becomes a null value.
template <class T>
rt::Dynamic boxed(const std::shared_ptr<T>& v) {
    return v ? rt::box(*v) : rt::Dynamic();
}

}  // namespace

rt::Dynamic RenderEvent::get_objectMatrix_() const { return boxed(objectMatrix); }
// The conversion runs before the assignment, so a value of the wrong class throws and the old
// matrix stays. The result is the value passed in, not the stored copy.
rt::Dynamic RenderEvent::set_objectMatrix_(rt::Dynamic v) {
    objectMatrix = shared<geom::Matrix>(v);
    return v;
}
rt::Dynamic RenderEvent::get_objectColorTransform_() const { return boxed(objectColorTransform); }
rt::Dynamic RenderEvent::set_objectColorTransform_(rt::Dynamic v) {
    objectColorTransform = shared<geom::ColorTransform>(v);
    return v;
}

// A factory stands in for the plain constructor because by-name geometry arrives as rt::Dynamic,
// while the constructor wants shared pointers.
void RenderEvent::registerClass() {
    // The geometry is held shared and optional: null stays null, a value is copied.
    rt::ClassBuilder<RenderEvent, Event>("kite.events.RenderEvent")
        .factory(
            [](rt::String type, bool bubbles, bool cancelable, const rt::Dynamic& m, const rt::Dynamic& ct,
               bool smoothing) {
                return rt::make<RenderEvent>(std::move(type), bubbles, cancelable, shared<geom::Matrix>(m),
                                             shared<geom::ColorTransform>(ct), smoothing);
            },
            rt::defaults(false, false, rt::Dynamic(), rt::Dynamic(), true))
        .property("objectMatrix", &RenderEvent::get_objectMatrix_, &RenderEvent::set_objectMatrix_, rt::listed)
        .property("objectColorTransform", &RenderEvent::get_objectColorTransform_,
                  &RenderEvent::set_objectColorTransform_, rt::listed)
        .field("allowSmoothing", &RenderEvent::allowSmoothing)
        .field("renderer", &RenderEvent::renderer)
        .staticConstant("CLEAR_DOM", CLEAR_DOM)
        .staticConstant("RENDER_CAIRO", RENDER_CAIRO)
        .staticConstant("RENDER_CANVAS", RENDER_CANVAS)
        .staticConstant("RENDER_DOM", RENDER_DOM)
        .staticConstant("RENDER_OPENGL", RENDER_OPENGL);
}

}  // namespace kite::events
