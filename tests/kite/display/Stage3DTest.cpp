// The stage's GPU layers on real windows: context requests answered from a 1 ms timer under each
// renderer, the loss and return of the window's render context, and the projection of layer pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kite/display/DisplayObjectRenderer.h"
#include "kite/display/Stage3D.h"
#include "kite/display/StageFixture.h"
#include "kite/display3D/Context3D.h"
#include "kite/events/ErrorEvent.h"
#include "kite/geom/Matrix3D.h"
#include "kite/geom/Vector3D.h"
#include "plat/app/Timer.h"
#include "plat/system/System.h"

namespace kite::display::testing {
namespace {

struct Stage3DTest : StageFixture {
    double now = 1000;
    rt::Ref<Window> window;
    rt::Ref<Stage3D> layer;
    std::string log;

    void openWith(const char* context) {
        plat::system::System::pinClock_(now);
        window = open(800, 600, context);
        layer = window->stage->stage3Ds[0];
        layer->addEventListener("context3DCreate", [this](events::Event&) {
            log += layer->context3D ? "create " : "create(no context) ";
        });
        layer->addEventListener("error", [this](events::Event& e) {
            auto& error = static_cast<events::ErrorEvent&>(e);
            log += "error:" + error.text.str() + "#" + std::to_string(error.errorID) + " ";
        });
    }
    // Lets the clock pass by one millisecond and runs the due timers.
    void tick() {
        now += 1;
        plat::system::System::pinClock_(now);
        plat::app::Timer::update_();
    }
    void renderEvent(native::RenderEventKind kind) {
        app->backend_->renderEventInfo->type = kind;
        app->backend_->handleRenderEvent();
    }
};

TEST_F(Stage3DTest, UnderTheGpuRendererARequestCreatesOneContextAfterTheTimer) {
    openWith("");
    ASSERT_TRUE(window->stage->renderer_);
    ASSERT_EQ(window->stage->renderer_->type_, "opengl");
    layer->requestContext3D();
    layer->requestContext3D();
    EXPECT_EQ(log, "");
    tick();
    EXPECT_EQ(log, "create ");
    ASSERT_TRUE(layer->context3D);
    EXPECT_EQ(layer->context3D->contextState_, window->stage->context3D->contextState_);
    tick();
    EXPECT_EQ(log, "create ");

    // With a context, two requests in one turn send one more event.
    layer->requestContext3D();
    layer->requestContext3DMatchingProfiles(rt::Dynamic());
    tick();
    EXPECT_EQ(log, "create create ");
}

TEST_F(Stage3DTest, UnderTheSoftwareRendererEachRequestFails) {
    openWith("cairo");
    layer->requestContext3D();
    tick();
    layer->requestContext3D();
    tick();
    EXPECT_EQ(log, "error:Context3D not available#0 error:Context3D not available#0 ");
    EXPECT_FALSE(layer->context3D);
    EXPECT_FALSE(layer->contextRequested_);
}

TEST_F(Stage3DTest, ALostContextHoldsRequestsUntilItReturns) {
    openWith("");
    auto quiet = window->stage->stage3Ds[1];
    layer->requestContext3D();
    tick();
    log.clear();
    rt::Ref<display3D::Context3D> before = layer->context3D;

    renderEvent(native::RenderEventKind::RENDER_CONTEXT_LOST);
    EXPECT_FALSE(layer->context3D);
    EXPECT_FALSE(before->stage3D_);
    EXPECT_TRUE(layer->contextRequested_);
    // No renderer while lost: a request, and a creation already scheduled, wait.
    layer->requestContext3D();
    quiet->requestContext3D();
    tick();
    EXPECT_EQ(log, "");

    renderEvent(native::RenderEventKind::RENDER_CONTEXT_RESTORED);
    EXPECT_EQ(log, "create ");
    EXPECT_TRUE(layer->context3D);
    EXPECT_NE(layer->context3D, before);
    // Every layer has a new context; one that asked while lost hears of it.
    EXPECT_TRUE(window->stage->stage3Ds[2]->context3D);
    EXPECT_TRUE(quiet->context3D);
}

TEST_F(Stage3DTest, WithNoRendererOutsideALossARequestFails) {
    openWith("cairo");
    window->stage->renderer_ = nullptr;
    layer->requestContext3D();
    tick();
    EXPECT_EQ(log, "error:Context3D not available#0 ");
}

TEST_F(Stage3DTest, TheProjectionMapsStagePixelsToClipSpace) {
    openWith("cairo");
    auto clip = [&](double x, double y) {
        geom::Vector3D p = layer->renderTransform_->transformVector(geom::Vector3D(x, y, 0, 1));
        return std::pair<double, double>(p.x, p.y);
    };
    EXPECT_EQ(layer->width_, 800);
    EXPECT_EQ(layer->height_, 600);
    EXPECT_EQ(clip(400, 300), (std::pair<double, double>(0, 0)));
    EXPECT_EQ(clip(0, 0), (std::pair<double, double>(-1, 1)));

    // A new x moves only the translation; the same x rebuilds nothing.
    layer->set_x(100);
    EXPECT_EQ(clip(300, 300), (std::pair<double, double>(0, 0)));
    layer->renderTransform_->set_(0, 7);
    layer->set_x(100);
    EXPECT_EQ(layer->renderTransform_->get_(0), 7);
    layer->set_x(0);

    layer->resize_(0, 300);
    EXPECT_EQ(layer->width_, 0);
    EXPECT_EQ(layer->projectionTransform_->get_(0), 2);
    EXPECT_EQ(layer->projectionTransform_->get_(5), -2.0 / 300);

    // A layer made for a stage of no size keeps identity matrices.
    auto fresh = rt::make<Stage3D>();
    fresh->resize_(0, 0);
    EXPECT_EQ(fresh->width_, 0);
    EXPECT_EQ(fresh->projectionTransform_->get_(0), 1);
    EXPECT_EQ(fresh->projectionTransform_->get_(12), 0);
}

}  // namespace
}  // namespace kite::display::testing
