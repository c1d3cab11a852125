// Every by-name entry of the image classes called with hostile arguments: missing and wrong-typed
// values, NaN and huge numbers, rectangles outside the image, and images whose fields were written by
// name so that they disagree with their pixel data. A call may throw a value; it may not crash, touch
// memory outside the pixels (run under ASan to see that), or allocate beyond the largest image.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "plat/Classes.h"
#include "plat/graphics/_internal/PixelBytes.h"
#include "plat/graphics/Image.h"
#include "plat/math/Vector4.h"
#include "runtime/Convert.h"
#include "plat/utils/BytePointer.h"
#include "runtime/Anon.h"
#include "runtime/Array.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"
#include "runtime/Thrown.h"
#include "runtime/Type.h"

namespace plat::graphics {
namespace {

using rt::Dynamic;

// Images in the states a by-name caller can leave them in.
std::vector<Dynamic> hostileImages() {
    std::vector<Dynamic> out;
    out.emplace_back(rt::make<Image>());                                       // no buffer
    out.emplace_back(rt::make<Image>(nullptr, 0, 0, 3, 2, 0x336699FF));        // sound
    auto windowed = rt::make<Image>(nullptr, 0, 0, 6, 5, 0x11223380);
    out.emplace_back(rt::make<Image>(windowed->buffer, 2, 1, 3, 3));           // a window of a buffer
    auto wide = rt::make<Image>(nullptr, 0, 0, 2, 2, 0x10203040);
    wide->width = 1 << 30;                                                      // fields written by name
    wide->height = 1 << 30;
    out.emplace_back(wide);
    auto wrapped = rt::make<Image>(nullptr, 0, 0, 1, 2, 0x10203040);
    wrapped->buffer->width = (1 << 30) + 1;                                     // a stride past 32 bits
    out.emplace_back(wrapped);
    auto negative = rt::make<Image>(nullptr, 0, 0, 2, 2, 0x10203040);
    negative->buffer->width = -2;
    negative->offsetX = -1;
    out.emplace_back(negative);
    auto shortData = rt::make<Image>(nullptr, 0, 0, 4, 4, 0x10203040);
    shortData->buffer->data = plat::graphics::_internal::pixelArray(8);
    out.emplace_back(shortData);
    // The pixel view's range written by name past its storage: a range that runs off the end, one that
    // starts past the end, one that starts before the storage, and a length longer than the storage.
    for (int32_t byteOffset : {16, 1 << 20, -16}) {
        auto shifted = rt::make<Image>(nullptr, 0, 0, 4, 4, 0x10203040);
        shifted->buffer->data->byteOffset = byteOffset;
        out.emplace_back(shifted);
    }
    auto longView = rt::make<Image>(nullptr, 0, 0, 4, 4, 0x10203040);
    longView->buffer->data->byteLength = 1 << 20;
    out.emplace_back(longView);
    auto canvas = rt::make<Image>(nullptr, 0, 0, 20000, 20000, std::nullopt, ImageType::CANVAS);
    out.emplace_back(canvas);                                                   // a size without pixels
    auto oddFormat = rt::make<Image>(nullptr, 0, 0, 2, 2, 0x10203040);
    oddFormat->buffer->format = static_cast<PixelFormat>(77);
    oddFormat->buffer->premultiplied = true;
    oddFormat->type = static_cast<ImageType>(99);
    out.emplace_back(oddFormat);
    return out;
}

std::vector<Dynamic> hostileValues() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<Dynamic> v = {Dynamic(), Dynamic(0), Dynamic(1), Dynamic(3), Dynamic(-1), Dynamic(16384),
                              Dynamic(1 << 20), Dynamic(std::numeric_limits<int32_t>::max()),
                              Dynamic(std::numeric_limits<int32_t>::min()), Dynamic(nan), Dynamic(1e300),
                              Dynamic(-1e300), Dynamic(0.5), Dynamic(true), Dynamic(rt::String("x")),
                              Dynamic(rt::String(">=")), Dynamic(rt::make<rt::Anon>()), Dynamic(rt::make<rt::Array>())};
    for (const math::Rectangle& r :
         {math::Rectangle(0, 0, 2, 2), math::Rectangle(-5, -5, 10, 10), math::Rectangle(nan, 0, nan, 2),
          math::Rectangle(1e300, 1e300, 1e300, 1e300), math::Rectangle(-1e300, -1e300, 1e300, 1e300),
          math::Rectangle(1, 1, -3, -3), math::Rectangle(0, 0, 1e5, 1e5), math::Rectangle(2e9, 2e9, 2e9, 2e9)}) {
        v.push_back(rt::box(r));
    }
    for (const math::Vector2& p : {math::Vector2(0, 0), math::Vector2(1, 1), math::Vector2(-3, -3),
                                   math::Vector2(nan, nan), math::Vector2(1e300, -1e300), math::Vector2(2e9, 2e9)}) {
        v.push_back(rt::box(p));
    }
    v.push_back(rt::box(math::Vector4(0.1, 0.2, 0, 0)));
    v.push_back(rt::box(math::Vector4(nan, 1e300, -1e300, 0)));
    v.push_back(Dynamic(utils::Bytes::ofString("not an image")));
    v.push_back(Dynamic(utils::Bytes::alloc(0)));
    v.push_back(Dynamic(utils::BytePointer::_new(utils::Bytes::alloc(16), -8)));
    v.push_back(Dynamic(utils::BytePointer::_new(utils::Bytes::alloc(16), 1 << 30)));
    utils::UInt8Array bytes(16);
    v.push_back(Dynamic(bytes.view));
    v.push_back(Dynamic(utils::UInt8Array(0).view));
    utils::Float32Array floats(3);
    v.push_back(Dynamic(floats.view));
    return v;
}

struct ImageHostileByNameTest : ::testing::Test {
    void SetUp() override {
        rt::Registry::reset();
        plat::registerClasses();
    }
    void TearDown() override { rt::Registry::reset(); }

    std::mt19937 random{7};

    // A fresh set of images, then the pool of values, every image among them.
    std::vector<Dynamic> pool() {
        std::vector<Dynamic> p = hostileValues();
        for (const Dynamic& i : hostileImages()) {
            // Images weigh more: most operations need one in front.
            for (int k = 0; k < 4; ++k) p.push_back(i);
        }
        return p;
    }
    std::vector<Dynamic> argsFrom(const std::vector<Dynamic>& p) {
        std::vector<Dynamic> a(random() % 11);
        for (Dynamic& d : a) d = p[random() % p.size()];
        return a;
    }
    static void callSafely(const std::function<Dynamic(rt::Args)>& fn, const std::vector<Dynamic>& args) {
        try {
            fn(args);
        } catch (const rt::Thrown&) {
            // A thrown value ("Invalid image size", "Invalid argument") is a sound answer.
        }
    }
};

TEST_F(ImageHostileByNameTest, StaticsOfTheImageClassesSurviveHostileArguments) {
    for (const char* name : {"plat._internal.graphics.ImageDataUtil", "plat._internal.graphics.StackBlur",
                             "plat._internal.format.BMP", "plat._internal.format.PNG", "plat._internal.format.JPEG",
                             "plat.graphics.Image"}) {
        const rt::ClassInfo* info = rt::Type::resolveClass(name);
        ASSERT_TRUE(info) << name;
        for (const rt::StaticInfo& s : info->statics) {
            const std::string n = s.name.str();
            // The loaders queue work on the application's pool; they are covered by the load tests.
            if (n.rfind("load", 0) == 0 || n == "fromFile" || n == "decodeFile") continue;
            // Asked for n box widths, it gives n: a count of 2^31 is a caller's own large request.
            if (n == "__getBoxesForGaussianBlur") continue;
            auto fn = s.get().as<rt::Function>();
            if (!fn) continue;
            for (int round = 0; round < 300; ++round) {
                std::vector<Dynamic> p = pool();
                SCOPED_TRACE(std::string(name) + "." + n);
                callSafely([&](rt::Args a) { return fn->call(a); }, argsFrom(p));
            }
        }
    }
}

TEST_F(ImageHostileByNameTest, ImageMethodsAndSettersSurviveHostileArguments) {
    const rt::ClassInfo* info = rt::Type::resolveClass("plat.graphics.Image");
    ASSERT_TRUE(info);
    for (const rt::MethodInfo& m : info->methods) {
        const std::string n = m.name.str();
        if (n == "__fromFile") continue;
        for (int round = 0; round < 200; ++round) {
            std::vector<Dynamic> p = pool();
            auto images = hostileImages();
            Dynamic self = images[random() % images.size()];
            SCOPED_TRACE("Image." + n);
            callSafely([&](rt::Args a) { return m.call(*self.asObject(), a); }, argsFrom(p));
        }
    }
    // Properties written with hostile values, then every pixel method on the result.
    for (const rt::PropertyInfo& prop : info->properties) {
        if (!prop.set) continue;
        for (const Dynamic& value : hostileValues()) {
            for (const Dynamic& self : hostileImages()) {
                SCOPED_TRACE("Image." + prop.name.str());
                callSafely([&](rt::Args) { prop.set(*self.asObject(), value); return Dynamic(); }, {});
                callSafely([&](rt::Args) { return prop.get(*self.asObject()); }, {});
                for (const char* op : {"getPixel32", "fillRect", "getPixels", "encode", "clone", "floodFill"}) {
                    const rt::MethodInfo* mi = info->findMethod(op);
                    std::vector<Dynamic> args = {rt::box(math::Rectangle(0, 0, 2, 2)), Dynamic(1), Dynamic(0)};
                    if (std::string(op) == "getPixel32" || std::string(op) == "floodFill") args = {Dynamic(1), Dynamic(1)};
                    if (std::string(op) == "encode") args = {Dynamic(0)};
                    callSafely([&](rt::Args a) { return mi->call(*self.asObject(), a); }, args);
                }
            }
        }
    }
}

TEST_F(ImageHostileByNameTest, FactoriesViewsAndBuffersSurviveHostileArguments) {
    for (const char* name : {"plat.graphics.Image", "plat.graphics.ImageBuffer",
                             "plat._internal.graphics._ImageDataUtil.ImageDataView", "plat._internal.graphics.BlurStack",
                             "plat.net._HTTPRequest_plat_graphics_Image"}) {
        const rt::ClassInfo* info = rt::Type::resolveClass(name);
        ASSERT_TRUE(info) << name;
        for (int round = 0; round < 300; ++round) {
            std::vector<Dynamic> p = pool();
            SCOPED_TRACE(name);
            Dynamic made;
            callSafely([&](rt::Args a) { return made = Dynamic(rt::Type::createInstance(name, a)); }, argsFrom(p));
            if (made.isNull()) continue;
            // A few members of what was made, read, written and called with hostile values.
            for (int k = 0; k < 4; ++k) {
                if (!info->properties.empty()) {
                    const rt::PropertyInfo& prop = info->properties[random() % info->properties.size()];
                    if (prop.set) {
                        const Dynamic value = p[random() % p.size()];
                        callSafely([&](rt::Args) { prop.set(*made.asObject(), value); return Dynamic(); }, {});
                    }
                }
                if (!info->methods.empty()) {
                    const rt::MethodInfo& m = info->methods[random() % info->methods.size()];
                    if (m.name.str() == "load") continue;  // requests reach the file system and the pools
                    callSafely([&](rt::Args a) { return m.call(*made.asObject(), a); }, argsFrom(p));
                }
                for (const rt::PropertyInfo& prop : info->properties) {
                    callSafely([&](rt::Args) { return prop.get(*made.asObject()); }, {});
                }
            }
            // An image made by name goes through the pixel library once more.
            if (made.as<Image>()) {
                const rt::ClassInfo* util = rt::Type::resolveClass("plat._internal.graphics.ImageDataUtil");
                for (const rt::StaticInfo& st : util->statics) {
                    if (st.name.str() == "__getBoxesForGaussianBlur") continue;
                    auto fn = st.get().as<rt::Function>();
                    if (!fn) continue;
                    std::vector<Dynamic> args = argsFrom(p);
                    if (!args.empty()) args[0] = made;
                    callSafely([&](rt::Args a) { return fn->call(a); }, args);
                }
            }
        }
    }
}

}  // namespace
}  // namespace plat::graphics
