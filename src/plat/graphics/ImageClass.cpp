// The reflection table of images: fields and properties in their listed order, the pixel front ends, the
// decoders and loaders; and the tables of the classes images bring with them.
#include "plat/graphics/_internal/BMP.h"
#include "plat/graphics/_internal/JPEG.h"
#include "plat/graphics/_internal/PNG.h"
#include "plat/graphics/_internal/ByName.h"
#include "plat/graphics/_internal/ImageDataUtil.h"
#include "plat/graphics/_internal/ImageDataView.h"
#include "plat/graphics/_internal/StackBlur.h"
#include "plat/app/Future.h"
#include "plat/graphics/Image.h"
#include "plat/math/ColorMatrix.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Reflect.h"

namespace plat::graphics {

namespace {

namespace byname = plat::graphics::_internal::byname;
using rt::arg;
using rt::Args;
using rt::Dynamic;
using Callback = rt::Callback<void(rt::Ref<Image>)>;

Image& self(rt::Object& o) { return static_cast<Image&>(o); }

// A function value as a completion callback; null stays null.
std::optional<Callback> completion(const Dynamic& fn) {
    if (fn.isNull()) return std::nullopt;
    return Callback([fn](rt::Ref<Image> image) {
        Dynamic args[] = {Dynamic(image)};
        rt::Reflect::callMethod(fn, args);
    });
}

using plat::graphics::_internal::byname::rect;
using plat::graphics::_internal::byname::point;

// The properties in their listed order, each with its accessor methods "get_" and "set_" + name; a
// setter method answers what the image's setter returns.
void addProperties(rt::ClassBuilder<Image>& b) {
    using Get = Dynamic (*)(Image&);
    using Set = Dynamic (*)(Image&, const Dynamic&);
    auto prop = [&b](const char* name, Get get, Set set) {
        rt::PropertyInfo p{rt::String(name), [get](rt::Object& o) { return get(self(o)); }, {}, true};
        if (set) p.set = [set](rt::Object& o, const Dynamic& v) { set(self(o), v); };
        b.info().properties.push_back(std::move(p));
        b.method(std::string("get_") + name, [get](rt::Object& o, Args) { return get(self(o)); });
        if (set) b.method(std::string("set_") + name, [set](rt::Object& o, Args a) { return set(self(o), arg(a, 0)); });
    };
    b.field("buffer", &Image::buffer);
    prop("data", [](Image& i) { return Dynamic(i.get_data().view); },
         [](Image& i, const Dynamic& v) { return Dynamic(i.set_data(utils::UInt8Array(v.as<utils::ArrayBufferView>())).view); });
    b.field("dirty", &Image::dirty);
    prop("format", [](Image& i) { return Dynamic(static_cast<int32_t>(i.get_format())); },
         [](Image& i, const Dynamic& v) { return Dynamic(static_cast<int32_t>(i.set_format(byname::pixelFormat(v)))); });
    b.field("height", &Image::height);
    b.field("offsetX", &Image::offsetX);
    b.field("offsetY", &Image::offsetY);
    prop("powerOfTwo", [](Image& i) { return Dynamic(i.get_powerOfTwo()); },
         [](Image& i, const Dynamic& v) { return Dynamic(i.set_powerOfTwo(v.toBool())); });
    prop("premultiplied", [](Image& i) { return Dynamic(i.get_premultiplied()); },
         [](Image& i, const Dynamic& v) { return Dynamic(i.set_premultiplied(v.toBool())); });
    prop("rect", [](Image& i) { return rt::toDynamic(i.get_rect()); }, nullptr);
    prop("src", [](Image& i) { return Dynamic(i.get_src()); },
         [](Image& i, const Dynamic& v) { return Dynamic(i.set_src(rt::Ref<rt::Object>(v.asObject()))); });
    prop("transparent", [](Image& i) { return Dynamic(i.get_transparent()); },
         [](Image& i, const Dynamic& v) { return Dynamic(i.set_transparent(v.toBool())); });
    // The kind reads as its enumeration value.
    b.info().properties.push_back(rt::PropertyInfo{
        rt::String("type"), [](rt::Object& o) { return Dynamic(byname::imageType(self(o).type)); },
        [](rt::Object& o, const Dynamic& v) { self(o).type = static_cast<ImageType>(byname::enumIndex(v, 1)); },
        true});
    b.field("version", &Image::version);
    b.field("width", &Image::width);
    b.field("x", &Image::x);
    b.field("y", &Image::y);
}

void addPixelOperations(rt::ClassBuilder<Image>& b) {
    using byname::integer;
    using byname::pixelFormat;
    b.method("colorTransform", [](rt::Object& o, Args a) {
        // A null matrix is ignored, as a null rectangle is.
        if (auto data = arg(a, 1).as<utils::ArrayBufferView>()) {
            self(o).colorTransform(rect(a, 0), math::ColorMatrix(utils::Float32Array(data)));
        }
        return Dynamic();
    });
    b.method("copyChannel", [](rt::Object& o, Args a) {
        self(o).copyChannel(byname::image(arg(a, 0)), rect(a, 1), point(a, 2),
                            static_cast<ImageChannel>(byname::enumIndex(arg(a, 3), 0)),
                            static_cast<ImageChannel>(byname::enumIndex(arg(a, 4), 0)));
        return Dynamic();
    });
    b.method("copyPixels", [](rt::Object& o, Args a) {
        self(o).copyPixels(byname::image(arg(a, 0)), rect(a, 1), point(a, 2), byname::image(arg(a, 3)),
                           point(a, 4), arg(a, 5).toBool());
        return Dynamic();
    });
    b.method("fillRect", [](rt::Object& o, Args a) {
        self(o).fillRect(rect(a, 0), integer(a, 1, 0), pixelFormat(arg(a, 2)));
        return Dynamic();
    });
    b.method("floodFill", [](rt::Object& o, Args a) {
        self(o).floodFill(integer(a, 0, 0), integer(a, 1, 0), integer(a, 2, 0), pixelFormat(arg(a, 3)));
        return Dynamic();
    });
    b.method("getColorBoundsRect", [](rt::Object& o, Args a) {
        const bool findColor = arg(a, 2).isNull() || arg(a, 2).toBool();
        return rt::toDynamic(
            self(o).getColorBoundsRect(integer(a, 0, 0), integer(a, 1, 0), findColor, pixelFormat(arg(a, 3))));
    });
    b.method("getPixel", [](rt::Object& o, Args a) {
        return Dynamic(self(o).getPixel(integer(a, 0, 0), integer(a, 1, 0), pixelFormat(arg(a, 2))));
    });
    b.method("getPixel32", [](rt::Object& o, Args a) {
        return Dynamic(self(o).getPixel32(integer(a, 0, 0), integer(a, 1, 0), pixelFormat(arg(a, 2))));
    });
    b.method("getPixels", [](rt::Object& o, Args a) {
        return Dynamic(self(o).getPixels(rect(a, 0), pixelFormat(arg(a, 1))));
    });
    b.method("merge", [](rt::Object& o, Args a) {
        self(o).merge(byname::image(arg(a, 0)), rect(a, 1), point(a, 2), integer(a, 3, 0), integer(a, 4, 0),
                      integer(a, 5, 0), integer(a, 6, 0));
        return Dynamic();
    });
    b.method("resize", &Image::resize);
    b.method("scroll", &Image::scroll);
    b.method("setPixel", [](rt::Object& o, Args a) {
        self(o).setPixel(integer(a, 0, 0), integer(a, 1, 0), integer(a, 2, 0), pixelFormat(arg(a, 3)));
        return Dynamic();
    });
    b.method("setPixel32", [](rt::Object& o, Args a) {
        self(o).setPixel32(integer(a, 0, 0), integer(a, 1, 0), integer(a, 2, 0), pixelFormat(arg(a, 3)));
        return Dynamic();
    });
    b.method("setPixels", [](rt::Object& o, Args a) {
        auto pointer = arg(a, 1).as<utils::BytePointerData>();
        self(o).setPixels(rect(a, 0), pointer.get(), pixelFormat(arg(a, 2)),
                          byname::enumIndex(arg(a, 3), system::Endian::BIG));
        return Dynamic();
    });
    b.method("threshold", [](rt::Object& o, Args a) {
        const rt::String operation = arg(a, 3).isNull() ? rt::String() : arg(a, 3).toString();
        return Dynamic(self(o).threshold(byname::image(arg(a, 0)), rect(a, 1), point(a, 2), operation,
                                         integer(a, 4, 0), integer(a, 5, 0), integer(a, 6, -1), arg(a, 7).toBool(),
                                         pixelFormat(arg(a, 8))));
    });
    b.method("__clipRect", [](rt::Object& o, Args a) {
        return self(o).clipRect_(rect(a, 0)) ? arg(a, 0) : Dynamic();
    });
}

void addDecoding(rt::ClassBuilder<Image>& b) {
    b.method("clone", &Image::clone);
    b.method("encode", [](rt::Object& o, Args a) {
        const auto format = static_cast<ImageFileFormat>(byname::enumIndex(arg(a, 0), 2));
        return Dynamic(self(o).encode(format, byname::integer(a, 1, 90)));
    });
    b.method("__fromBytes", [](rt::Object& o, Args a) {
        auto bytes = arg(a, 0).as<utils::Bytes>();
        if (!bytes) return Dynamic(false);
        auto done = completion(arg(a, 1));
        return Dynamic(self(o).fromBytes_(bytes->span(), done ? &*done : nullptr));
    });
    b.method("__fromFile", [](rt::Object& o, Args a) {
        const rt::String path = arg(a, 0).isNull() ? rt::String() : arg(a, 0).toString();
        auto done = completion(arg(a, 1));
        return Dynamic(self(o).fromFile_(path, done ? &*done : nullptr));
    });
    b.method("__fromBase64", [](rt::Object& o, Args a) {
        const rt::String text = arg(a, 0).isNull() ? rt::String() : arg(a, 0).toString();
        self(o).fromBase64_(text, arg(a, 1).isNull() ? rt::String() : arg(a, 1).toString());
        return Dynamic();
    });
    b.method("__fromImageBuffer", [](rt::Object& o, Args a) {
        self(o).fromImageBuffer_(arg(a, 0).as<ImageBuffer>());
        return Dynamic();
    });
    b.staticMethod("fromBytes", &Image::fromBytes)
        .staticMethod("fromFile", &Image::fromFile)
        .staticMethod("fromBase64", &Image::fromBase64)
        .staticMethod("fromBitmapData", &Image::fromBitmapData)
        .staticMethod("fromCanvas", &Image::fromCanvas)
        .staticMethod("fromImageElement", &Image::fromImageElement)
        .staticMethod("loadFromBytes", &Image::loadFromBytes)
        .staticMethod("loadFromFile", &Image::loadFromFile)
        .staticMethod("loadFromBase64", &Image::loadFromBase64)
        .staticMethod("__isGIF", +[](const rt::Ref<utils::Bytes>& b) { return Image::isGIF_(b.get()); })
        .staticMethod("__isJPG", +[](const rt::Ref<utils::Bytes>& b) { return Image::isJPG_(b.get()); })
        .staticMethod("__isPNG", +[](const rt::Ref<utils::Bytes>& b) { return Image::isPNG_(b.get()); })
        .staticMethod("__isWebP", +[](const rt::Ref<utils::Bytes>& b) { return Image::isWebP_(b.get()); });
}

}  // namespace

void Image::registerClass() {
    ImageBuffer::registerClass();
    plat::graphics::_internal::BMP::registerClass();
    plat::graphics::_internal::PNG::registerClass();
    plat::graphics::_internal::JPEG::registerClass();
    plat::graphics::_internal::ImageDataView::registerClass();
    plat::graphics::_internal::ImageDataUtil::registerClass();
    plat::graphics::_internal::StackBlur::registerClass();
    rt::ClassBuilder<Image> b("plat.graphics.Image");
    b.factory([](Args a) -> rt::Ref<rt::Object> {
        using byname::integer;
        std::optional<int32_t> color;
        if (!arg(a, 5).isNull()) color = arg(a, 5).toInt();
        const auto type = static_cast<ImageType>(byname::enumIndex(arg(a, 6), 1));
        return rt::make<Image>(arg(a, 0).as<ImageBuffer>(), integer(a, 1, 0), integer(a, 2, 0), integer(a, 3, -1),
                               integer(a, 4, -1), color, type);
    });
    addProperties(b);
    addDecoding(b);
    addPixelOperations(b);
}

}  // namespace plat::graphics
