/*
 * Loads images from bytes, files and base64 text and checks the futures that come back. SetUp
 * encodes one small image as PNG, the loaders decode it again, and expectTheImage compares the
 * result with the original size and colour. A pending future has to go through settle before its
 * outcome is read, since it completes on the main thread during an update; null input gives a
 * future that is already complete.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "../utils/Settling.h"
#include "../utils/TempDir.h"
#include "plat/Classes.h"
#include "plat/_internal/format/Base64.h"
#include "plat/graphics/_internal/PixelBytes.h"
#include "plat/app/Application.h"
#include "plat/app/Future.h"
#include "plat/graphics/HTTPRequest_plat_graphics_Image.h"
#include "plat/graphics/Image.h"
#include "plat/ui/Window.h"
#include "runtime/Anon.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"
#include "runtime/Type.h"

namespace plat::graphics {
namespace {

using rt::Dynamic;
using rt::Ref;
using plat::graphics::_internal::bytesOf;
using plat::graphics::_internal::pixelArrayOf;

struct ImageLoadTest : plat::testing_::Settling {
    plat::testing_::TempDir dir;
    Ref<utils::Bytes> png;

    void SetUp() override {
        Settling::SetUp();
        auto image = rt::make<Image>(nullptr, 0, 0, 3, 2, 0x336699FF);
        png = image->encode(ImageFileFormat::PNG);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use png
        // without checking it.
        ASSERT_TRUE(png);
    }
    // Writes the bytes to a file in the temporary directory and returns its path. The view is
    // built with an explicit size because PNG data contains zero bytes, which would end a C string
    // early.
    std::string file(const char* name, const Ref<utils::Bytes>& bytes) const {
        auto s = bytes->span();
        return dir.file(name, std::string_view(reinterpret_cast<const char*>(s.data()), s.size()));
    }
    // ASSERT_TRUE returns only from this helper, so after a failure here the calling test carries
    // on with its next statement.
    static void expectTheImage(const Dynamic& value) {
        auto image = value.as<Image>();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, 3);
        EXPECT_EQ(image->height, 2);
        // (2, 1) is the last pixel of the 3 x 2 image, so a decode that stops short shows up here.
        EXPECT_EQ(static_cast<uint32_t>(image->getPixel32(2, 1)), 0x336699FFu);
    }
};

TEST_F(ImageLoadTest, LoadFromBytesDecodesOnTheWorker) {
    auto f = Image::loadFromBytes(png);
    EXPECT_FALSE(f->isComplete);  // settled on the main thread only, during an update
    // A default id stands for no thread, so the comparison below also fails if the callback never
    // ran.
    std::thread::id completedOn;
    f->onComplete([&completedOn](Dynamic) { completedOn = std::this_thread::get_id(); });
    ASSERT_TRUE(settle(f));
    ASSERT_TRUE(f->isComplete);
    expectTheImage(f->value);
    EXPECT_EQ(completedOn, std::this_thread::get_id());

    // Bytes that do not decode complete with null: a decoding failure is not an error.
    auto bad = Image::loadFromBytes(utils::Bytes::ofString("not an image"));
    ASSERT_TRUE(settle(bad));
    EXPECT_TRUE(bad->isComplete);
    EXPECT_TRUE(bad->value.isNull());

    auto none = Image::loadFromBytes(nullptr);
    // No settle is needed: with nothing to decode, the future is complete on return.
    EXPECT_TRUE(none->isComplete);
    EXPECT_TRUE(none->value.isNull());

    // The reporting form fails with the decoder's reason instead, and decodes as the other does.
    auto reported = Image::decodeBytes(utils::Bytes::ofString("not an image"));
    ASSERT_TRUE(settle(reported));
    ASSERT_TRUE(reported->isError);
    // The same bytes completed with null through loadFromBytes above; here the caller learns why.
    EXPECT_EQ(reported->error.toString().str(), "Unsupported image format");
    auto decoded = Image::decodeBytes(png);
    ASSERT_TRUE(settle(decoded));
    expectTheImage(decoded->value);
    EXPECT_TRUE(Image::decodeBytes(nullptr)->value.isNull());
}

TEST_F(ImageLoadTest, LoadFromFileGoesThroughTheImageRequest) {
    auto f = Image::loadFromFile(rt::String(file("a.png", png)));
    ASSERT_TRUE(settle(f));
    ASSERT_TRUE(f->isComplete);
    expectTheImage(f->value);

    // A file that reads but does not decode fails with the empty text; one that cannot be read keeps the
    // request's message.
    auto text = Image::loadFromFile(rt::String(dir.file("t.txt", "hello")));
    ASSERT_TRUE(settle(text));
    ASSERT_TRUE(text->isError);
    EXPECT_EQ(text->error.toString().str(), "");
    // This path is never created, and the expected message must contain it in full.
    const std::string missing = (dir.path / "none.png").string();
    auto gone = Image::loadFromFile(rt::String(missing));
    ASSERT_TRUE(settle(gone));
    ASSERT_TRUE(gone->isError);
    EXPECT_EQ(gone->error.toString().str(), "Cannot load file: " + missing);

    auto none = Image::loadFromFile(rt::String());
    EXPECT_TRUE(none->isComplete);
    EXPECT_TRUE(none->value.isNull());

    // The request itself completes with null for bytes that do not decode, keeping it in responseData.
    auto request = rt::make<net::HTTPRequest_plat_graphics_Image>();
    // Same content as t.txt, which made loadFromFile fail: turning a null image into an error is
    // therefore done by that loader, not by the request.
    auto raw = request->load(rt::String(dir.file("u.txt", "hello")));
    ASSERT_TRUE(settle(raw));
    EXPECT_TRUE(raw->isComplete);
    EXPECT_TRUE(raw->value.isNull());
    EXPECT_TRUE(request->responseData.isNull());
}

TEST_F(ImageLoadTest, LoadFromBase64AndByName) {
    const rt::String text = plat::_internal::format::Base64::encode(*png);
    auto f = Image::loadFromBase64(text, "image/png");
    ASSERT_TRUE(settle(f));
    expectTheImage(f->value);
    // The text is valid, but without a type the result is null, and it is there at once.
    EXPECT_TRUE(Image::loadFromBase64(text, rt::String())->value.isNull());
    EXPECT_TRUE(Image::loadFromBase64(rt::String(), "image/png")->isComplete);

    // The request by name derives from the byte request; the loaders are statics of the image class.
    const rt::ClassInfo* request = rt::Type::resolveClass("plat.net._HTTPRequest_plat_graphics_Image");
    ASSERT_TRUE(request);
    EXPECT_TRUE(request->isSubclassOf(rt::Type::resolveClass("plat.net._HTTPRequest_Bytes")));
    Dynamic instance(rt::Type::createInstance("plat.net._HTTPRequest_plat_graphics_Image", {}));
    Dynamic args[] = {Dynamic(png)};
    // fromBytes decodes directly and returns the image itself instead of a future, so there is
    // nothing to settle.
    expectTheImage(rt::Reflect::callMethod(rt::Reflect::field(instance, "fromBytes"), args));

    // resolveClass returns a pointer to const while Dynamic is given a mutable one; the cast only
    // bridges that, as the class is just read for its statics.
    Dynamic imageClass(const_cast<rt::ClassInfo*>(rt::Type::resolveClass("plat.graphics.Image")));
    Dynamic path[] = {Dynamic(rt::String(file("b.png", png)))};
    auto byName = rt::Reflect::callMethod(rt::Reflect::field(imageClass, "loadFromFile"), path).as<app::Future>();
    // The null test comes first: if the by-name call returned something other than a Future,
    // settle is not reached.
    ASSERT_TRUE(byName && settle(byName));
    expectTheImage(byName->value);
}

}  // namespace
}  // namespace plat::graphics
