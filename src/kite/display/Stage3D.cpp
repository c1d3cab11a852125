/*
 * Gives a stage layer its GPU context and keeps the matrices that place its picture. A request
 * sets a flag and starts a 1 ms timer, whose callback makes a context sharing the state of the
 * stage's own, or reports an error. The flag stays set until an event answers the request, which
 * lets a request outlast a lost render context. Size and position both feed the render transform,
 * so a change to either rebuilds it.
 */
#include "kite/display/Stage3D.h"

#include "kite/display/DisplayObjectRenderer.h"
#include "kite/display/Stage.h"
#include "kite/display3D/Context3D.h"
#include "kite/display3D/_internal/Context3DState.h"
#include "kite/display3D/IndexBuffer3D.h"
#include "kite/display3D/VertexBuffer3D.h"
#include "kite/events/ErrorEvent.h"
#include "kite/geom/Matrix3D.h"
#include "plat/app/Timer.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

Stage3D::Stage3D(Stage* stage)
    : renderTransform_(rt::make<geom::Matrix3D>()), projectionTransform_(rt::make<geom::Matrix3D>()), stage_(stage) {
    // A stage still below one pixel is skipped here; the projection then waits for a later resize_
    // call.
    if (stage && stage->stageWidth >= 1 && stage->stageHeight >= 1) resize_(stage->stageWidth, stage->stageHeight);
}

Stage3D::~Stage3D() = default;

void Stage3D::resize_(int32_t width, int32_t height) {
    // The sizes are compared and stored as passed in; only the divisors below are raised to 1,
    // which avoids dividing by zero.
    if (width == width_ && height == height_) return;
    double w = width < 1 ? 1 : width, h = height < 1 ? 1 : height;
    // Maps pixels with y down onto clip space with y up. For 800 x 600, x = 800 gives 800 * 0.0025
    // - 1 = 1, and y = 600 gives 600 * (-2 / 600) + 1 = -1.
    projectionTransform_->setElements_({2 / w, 0, 0, 0, 0, -2 / h, 0, 0, 0, 0, -0.001, 0, -1, 1, 0, 1});
    updateRenderTransform_();
    width_ = width;
    height_ = height;
}

// Starts from identity so that earlier positions don't add up. The translation comes before the
// projection because x_ and y_ are in pixels: at width 800, x_ = 400 moves the left edge to clip
// 0.
void Stage3D::updateRenderTransform_() {
    renderTransform_->identity();
    renderTransform_->appendTranslation(x_, y_, 0);
    renderTransform_->append(*projectionTransform_);
}

double Stage3D::set_x(double value) {
    if (value == x_) return value;  // NaN never equals, so it is stored
    x_ = value;
    updateRenderTransform_();
    return value;
}

double Stage3D::set_y(double value) {
    if (value == y_) return value;
    y_ = value;
    updateRenderTransform_();
    return value;
}

void Stage3D::requestContext3D(std::optional<int32_t>, std::optional<int32_t>) {
    if (contextLost_) {
        contextRequested_ = true;
    } else if (context3D) {
        // Several requests before the timer fires still yield one event, since the first
        // dispatchCreate_ clears the flag and the later ones return.
        contextRequested_ = true;
        plat::app::Timer::delay(rt::bind(this, &Stage3D::dispatchCreate_), 1);
    } else if (!contextRequested_) {
        contextRequested_ = true;
        plat::app::Timer::delay(rt::bind(this, &Stage3D::createContext_), 1);
    }
}

void Stage3D::requestContext3DMatchingProfiles(const rt::Dynamic&) { requestContext3D(); }

// Setting the request flag for a layer that had a context makes restoreContext_ announce the
// replacement with a create event.
void Stage3D::lostContext_() {
    contextLost_ = true;
    if (context3D) {
        context3D->dispose(false);
        context3D = nullptr;
        contextRequested_ = true;
    }
}

void Stage3D::restoreContext_() {
    contextLost_ = false;
    createContext_();
}

void Stage3D::createContext_() {
    // While the render context is lost the request waits for its return, which creates the context.
    if (contextLost_) return;
    std::string_view type = stage_ && stage_->renderer_ ? stage_->renderer_->type_.view() : std::string_view();
    if (type == "opengl" && stage_->context3D) {
        context3D = rt::make<display3D::Context3D>(stage_, stage_->context3D->contextState_, this);
        dispatchCreate_();
    } else {
        // The software renderer has no GPU context; no renderer or an unknown one cannot make one either,
        // and a request that waited for it would never be answered.
        dispatchError_();
    }
}

void Stage3D::dispatchCreate_() {
    if (!contextRequested_) return;
    // Cleared before dispatching, so that a listener may request again without its new request
    // being wiped afterwards.
    contextRequested_ = false;
    dispatchEvent(*rt::make<events::Event>(events::Event::CONTEXT3D_CREATE, false, false));
}

void Stage3D::dispatchError_() {
    contextRequested_ = false;
    dispatchEvent(*rt::make<events::ErrorEvent>(events::ErrorEvent::ERROR, false, false, "Context3D not available", 0));
}

void Stage3D::registerClass() {
    rt::ClassBuilder<Stage3D, events::EventDispatcher>("kite.display.Stage3D")
        .constructor<Stage*>()
        .field("context3D", &Stage3D::context3D)
        .field("visible", &Stage3D::visible)
        .property("x", &Stage3D::get_x, &Stage3D::set_x, rt::accessors, rt::listed)
        .property("y", &Stage3D::get_y, &Stage3D::set_y, rt::accessors, rt::listed)
        .field("__x", &Stage3D::x_)
        .field("__y", &Stage3D::y_)
        .field("__contextLost", &Stage3D::contextLost_)
        .field("__contextRequested", &Stage3D::contextRequested_)
        .field("__height", &Stage3D::height_)
        .field("__indexBuffer", &Stage3D::indexBuffer_)
        .field("__projectionTransform", &Stage3D::projectionTransform_)
        .field("__renderTransform", &Stage3D::renderTransform_)
        .field("__vertexBuffer", &Stage3D::vertexBuffer_)
        .property("__stage", &Stage3D::stage_, rt::listed)
        .field("__width", &Stage3D::width_)
        .method("requestContext3D", &Stage3D::requestContext3D, rt::wholeInts)
        .method("requestContext3DMatchingProfiles", &Stage3D::requestContext3DMatchingProfiles)
        .method("__createContext", &Stage3D::createContext_)
        .method("__dispatchCreate", &Stage3D::dispatchCreate_)
        .method("__dispatchError", &Stage3D::dispatchError_)
        .method("__resize", &Stage3D::resize_)
        .method("__lostContext", &Stage3D::lostContext_)
        .method("__restoreContext", &Stage3D::restoreContext_);
}

}  // namespace kite::display
