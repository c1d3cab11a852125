#pragma once
// A 64 × 48 window with a stage and its GPU context, a stage renderer over it, and the same tree drawn by
// the cairo renderer for comparison; pixels are read back as 0xAARRGGBB, top row first.
#include <gtest/gtest.h>

#include <cstdlib>

#include "kite/display/Bitmap.h"
#include "kite/display/BitmapData.h"
#include "kite/display/CairoRenderer.h"
#include "kite/display/Graphics.h"
#include "kite/display/Shape.h"
#include "kite/display/Sprite.h"
#include "kite/display/_internal/OpenGLRenderer.h"
#include "kite/display3D/GpuFixture.h"
#include "plat/graphics/cairo/Cairo.h"

namespace kite::display::_internal::testing {

// The same tree drawn by the GPU renderer and by the cairo renderer, read back as 0xAARRGGBB.
struct OpenGLFixture : display3D::testing::GpuFixture {
    static constexpr int W = 64, H = 48;

    void SetUp() override {
        GpuFixture::SetUp();
        stage->stageWidth = W;
        stage->stageHeight = H;
        stage->set_color(0xFFFFFF);
        renderer = rt::make<OpenGLRenderer>(context);
        renderer->stage_ = stage.get();
        renderer->setWorldTransform_(geom::Matrix());
        renderer->resize_(W, H);
    }
    void TearDown() override {
        renderer = nullptr;
        GpuFixture::TearDown();
    }
    // Draws the stage on the GPU; the window's pixels, top row first.
    std::vector<uint32_t> gpu() {
        stage->update_(false, true);
        context->setRenderToBackBuffer();
        renderer->clear_();
        renderer->render_(*stage);
        std::vector<uint32_t> out(W * H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                out[y * W + x] = readPixel(x, y);
            }
        return out;
    }
    // Draws the stage (or one object of it, over transparency) with the cairo renderer into a bitmap of
    // the stage's size.
    std::vector<uint32_t> cairo(DisplayObject* only = nullptr) {
        stage->update_(false, true);
        auto target = rt::make<BitmapData>(W, H, true, only ? 0 : 0xFFFFFFFF);
        auto c = rt::make<CairoRenderer>(rt::make<plat::graphics::cairo::Cairo>(target->getSurface()));
        c->stage_ = stage.get();
        c->setWorldTransform_(geom::Matrix());
        if (only) c->render_(*only);
        else c->render_(*stage);
        target->surfaceChanged_();
        std::vector<uint32_t> out(W * H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) out[y * W + x] = static_cast<uint32_t>(target->getPixel32(x, y));
        return out;
    }
    // Pixels whose channels differ by more than the tolerance.
    static int differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance) {
        int n = 0;
        for (size_t i = 0; i < a.size(); ++i)
            for (int shift = 0; shift < 32; shift += 8)
                if (std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)) > tolerance) {
                    ++n;
                    break;
                }
        return n;
    }
    // One window pixel, top row first.
    uint32_t readPixel(int x, int y) {
        auto p = pixel(x, H - 1 - y);
        return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[2]);
    }
    static std::vector<std::string> only(const std::vector<std::string>& calls, std::string_view prefix) {
        std::vector<std::string> out;
        for (auto& c : calls)
            if (std::string_view(c).substr(0, prefix.size()) == prefix) out.push_back(c);
        return out;
    }
    static rt::Ref<BitmapData> solid(int w, int h, uint32_t colour) {
        return rt::make<BitmapData>(w, h, true, static_cast<int32_t>(colour));
    }

    rt::Ref<OpenGLRenderer> renderer;
};

}  // namespace kite::display::_internal::testing
