/*
 * Drives the GL interface of a real window and checks what callers get back as well as which calls
 * were passed on. The fixture opens a window, renders it once and takes the GL object from its
 * context, so each test starts with a live one. Tests then read parameters and extensions, record
 * texture calls as text, or mark the context lost and check that calls give zero, null or false.
 */
#include "plat/graphics/_internal/NativeOpenGLRenderContext.h"

#include <gtest/gtest.h>

#include "plat/app/ShellFixture.h"
#include "plat/graphics/RenderContext.h"
#include "plat/ui/Window.h"
#include "runtime/Anon.h"

namespace plat::graphics::_internal {
namespace {

using GL = NativeOpenGLRenderContext;

struct GlInterfaceTest : testing::ShellFixture {
    void SetUp() override {
        ShellFixture::SetUp();
        window = open();
        ASSERT_TRUE(window);
        window->backend_->render();
        // Taken after the first render; the assertion below stops a test from going on without a
        // GL object.
        gl = window->context->webgl;
        ASSERT_TRUE(gl);
    }
    rt::Ref<ui::Window> window;
    rt::Ref<GL> gl;
};

TEST_F(GlInterfaceTest, ParametersAreTextOrIntegersOrNull) {
    EXPECT_TRUE(gl->getParameter(GL::VERSION).asString().view().find("OpenGL ES") != std::string_view::npos);
    EXPECT_GE(gl->getParameter(GL::MAX_TEXTURE_SIZE).toInt(), 2048);
    EXPECT_TRUE(gl->getParameter(0x9049).isNull());  // an enumerant this GL does not know
    // An entry in this map answers for an enumerant that GL itself does not know, so tests can
    // pretend a feature exists.
    gl->fakeParameters_[0x9049] = 1024;
    EXPECT_EQ(gl->getParameter(0x9049).toInt(), 1024);
}

TEST_F(GlInterfaceTest, ExtensionsGiveTheirEnumerantsByName) {
    auto bgra = gl->getExtension("EXT_texture_format_BGRA8888");
    ASSERT_TRUE(bgra) << "Mesa's ES contexts offer BGRA textures";
    EXPECT_EQ(bgra->get("BGRA_EXT").toInt(), 0x80E1);
    EXPECT_EQ(gl->getExtension("EXT_texture_format_BGRA8888"), bgra);  // asked once, kept
    EXPECT_FALSE(gl->getExtension("NVX_gpu_memory_info"));
    EXPECT_FALSE(gl->getExtension(rt::String()));
}

TEST_F(GlInterfaceTest, CallsAreRecordedAndReachGl) {
    // Recording starts once a list is set here. Of the calls below, getError and isTexture leave
    // no entry in it.
    gl->record_ = std::make_shared<std::vector<std::string>>();
    auto texture = gl->createTexture();
    gl->bindTexture(GL::TEXTURE_2D, texture);
    gl->enable(GL::TEXTURE_2D);  // no capability on ES: recorded, not sent
    EXPECT_EQ(gl->getError(), 0);
    plat::utils::UInt8Array pixels(4);
    // A 2 × 2 RGBA upload needs 16 bytes and the view has 4. GL must not read beyond them, and no
    // error may result.
    gl->texImage2D(GL::TEXTURE_2D, 0, GL::RGBA, 2, 2, 0, GL::RGBA, GL::UNSIGNED_BYTE, pixels.view.get());  // short
    EXPECT_EQ(gl->getError(), 0);
    EXPECT_TRUE(gl->isTexture(texture));
    gl->deleteTexture(texture);
    EXPECT_FALSE(gl->isTexture(texture));
    std::string id = std::to_string(texture);
    // Enumerants are recorded in decimal: 3553 is TEXTURE_2D, 6408 RGBA and 5121 UNSIGNED_BYTE.
    // The id is given by GL, so it is put in at run time.
    EXPECT_EQ(*gl->record_, (std::vector<std::string>{"createTexture()", "bindTexture(3553, " + id + ")", "enable(3553)",
                                                      "texImage2D(3553, 0, 6408, 2, 2, 0, 6408, 5121, bytes 4)",
                                                      "deleteTexture(" + id + ")"}));
}

// A view whose range was written by name past its storage hands GL only the bytes that exist: a texture
// upload sees a short view (padded), a read into a view with nothing stored is refused.
TEST_F(GlInterfaceTest, ViewsWrittenPastTheirStorageGiveOnlyTheirBytes) {
    gl->record_ = std::make_shared<std::vector<std::string>>();
    auto texture = gl->createTexture();
    gl->bindTexture(GL::TEXTURE_2D, texture);
    plat::utils::UInt8Array pixels(4);
    // The length claims a megabyte over 4 stored bytes; the record must show 4.
    pixels.view->byteLength = 1 << 20;
    gl->texImage2D(GL::TEXTURE_2D, 0, GL::RGBA, 2, 2, 0, GL::RGBA, GL::UNSIGNED_BYTE, pixels.view.get());
    EXPECT_EQ(gl->record_->back(), "texImage2D(3553, 0, 6408, 2, 2, 0, 6408, 5121, bytes 4)");
    // Tries an offset exactly at the end of the 4 bytes, one far beyond it and one before the
    // start. One RGBA pixel needs 4 bytes, and none of these leaves room for it.
    for (int32_t offset : {4, 1 << 20, -4}) {
        plat::utils::UInt8Array out(4);
        out.view->byteOffset = offset;
        EXPECT_FALSE(gl->readPixels(0, 0, 1, 1, GL::RGBA, GL::UNSIGNED_BYTE, out.view.get())) << offset;
    }
    gl->deleteTexture(texture);
}

TEST_F(GlInterfaceTest, ALostContextIsSilent) {
    // From here creating gives 0 and lookups give null, even for the version text and extension
    // that a live context supplies.
    gl->contextLost_();
    EXPECT_EQ(gl->createBuffer(), 0u);
    EXPECT_TRUE(gl->getParameter(GL::VERSION).isNull());
    EXPECT_FALSE(gl->getExtension("EXT_texture_format_BGRA8888"));
    gl->clear(GL::COLOR_BUFFER_BIT);
    plat::utils::UInt8Array out(4);
    EXPECT_FALSE(gl->readPixels(0, 0, 1, 1, GL::RGBA, GL::UNSIGNED_BYTE, out.view.get()));
}

}  // namespace
}  // namespace plat::graphics::_internal
