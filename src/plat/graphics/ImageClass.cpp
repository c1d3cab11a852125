// The reflection table of images: fields and properties in their listed order, the pixel front ends, the
// decoders and loaders; and the tables of the classes images bring with them.
#include "plat/graphics/_internal/BMP.h"
#include "plat/graphics/_internal/JPEG.h"
#include "plat/graphics/_internal/PNG.h"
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

using rt::Dynamic;
using Callback = rt::Callback<void(rt::Ref<Image>)>;
using math::Rectangle;
// The layout fields travel by name through the field itself, so a write raises the layout epoch.
template <auto Member>
using M = utils::LayoutMember<Member>;

// A function value as a completion callback; null stays null.
std::optional<Callback> completion(const Dynamic& fn) {
    if (fn.isNull()) return std::nullopt;
    return Callback([fn](rt::Ref<Image> image) {
        Dynamic args[] = {Dynamic(image)};
        rt::Reflect::callMethod(fn, args);
    });
}

}  // namespace

// Fields and properties in their listed order, each property with its accessor methods; a setter
// method answers what the image's setter returns. The layout fields are registered as listed properties
// written through the field, which by name behave as the plain fields did.
void Image::registerClass() {
    ImageBuffer::registerClass();
    plat::graphics::_internal::BMP::registerClass();
    plat::graphics::_internal::PNG::registerClass();
    plat::graphics::_internal::JPEG::registerClass();
    plat::graphics::_internal::ImageDataView::registerClass();
    plat::graphics::_internal::ImageDataUtil::registerClass();
    plat::graphics::_internal::StackBlur::registerClass();
    rt::ClassBuilder<Image>("plat.graphics.Image")
        .constructor<rt::Ref<ImageBuffer>, int32_t, int32_t, int32_t, int32_t, std::optional<int32_t>, ImageType>(
            rt::defaults(-1, -1, std::optional<int32_t>(), ImageType::DATA))
        .property("buffer", &M<&Image::buffer>::get, &M<&Image::buffer>::set, rt::listed)
        .property("data", &Image::get_data, &Image::set_data, rt::accessors, rt::listed)
        .field("dirty", &Image::dirty)
        .property("format", &Image::get_format, &Image::set_format, rt::accessors, rt::listed)
        .property("height", &M<&Image::height>::get, &M<&Image::height>::set, rt::listed)
        .property("offsetX", &M<&Image::offsetX>::get, &M<&Image::offsetX>::set, rt::listed)
        .property("offsetY", &M<&Image::offsetY>::get, &M<&Image::offsetY>::set, rt::listed)
        .property("powerOfTwo", &Image::get_powerOfTwo, &Image::set_powerOfTwo, rt::accessors, rt::listed)
        .property("premultiplied", &Image::get_premultiplied, &Image::set_premultiplied, rt::accessors, rt::listed)
        .property("rect", &Image::get_rect, rt::accessors, rt::listed)
        .property("src", &Image::get_src, &Image::set_src, rt::accessors, rt::listed)
        .property("transparent", &Image::get_transparent, &Image::set_transparent, rt::accessors, rt::listed)
        // Null writes DATA.
        .property("type", &M<&Image::type>::get,
                  [](Image& i, const Dynamic& v) { i.type = v.isNull() ? ImageType::DATA : rt::fromDynamic<ImageType>(v); },
                  rt::listed)
        .field("version", &Image::version)
        .property("width", &M<&Image::width>::get, &M<&Image::width>::set, rt::listed)
        .field("x", &Image::x)
        .field("y", &Image::y)
        .method("clone", &Image::clone)
        .method("encode", &Image::encode, rt::defaults(ImageFileFormat::PNG, 90))
        .method("__fromBytes",
                [](Image& i, const rt::Ref<utils::Bytes>& bytes, const Dynamic& fn) {
                    if (!bytes) return false;
                    auto done = completion(fn);
                    return i.fromBytes_(bytes->span(), done ? &*done : nullptr);
                })
        .method("__fromFile",
                [](Image& i, const rt::String& path, const Dynamic& fn) {
                    auto done = completion(fn);
                    return i.fromFile_(path, done ? &*done : nullptr);
                })
        .method("__fromBase64", &Image::fromBase64_)
        .method("__fromImageBuffer", &Image::fromImageBuffer_)
        .staticMethod("fromBytes", &Image::fromBytes)
        .staticMethod("fromFile", &Image::fromFile)
        .staticMethod("fromBase64", &Image::fromBase64)
        .staticMethod("fromBitmapData", &Image::fromBitmapData)
        .staticMethod("fromCanvas", &Image::fromCanvas)
        .staticMethod("fromImageElement", &Image::fromImageElement)
        .staticMethod("loadFromBytes", &Image::loadFromBytes)
        .staticMethod("loadFromFile", &Image::loadFromFile)
        .staticMethod("loadFromBase64", &Image::loadFromBase64)
        .staticMethod("__isGIF", &Image::isGIF_)
        .staticMethod("__isJPG", &Image::isJPG_)
        .staticMethod("__isPNG", &Image::isPNG_)
        .staticMethod("__isWebP", &Image::isWebP_)
        // The matrix comes as a Float32Array; a null one is ignored, as a null rectangle is.
        .method("colorTransform",
                [](Image& i, Rectangle* r, const rt::Ref<utils::ArrayBufferView>& data) {
                    if (data) i.colorTransform(r, math::ColorMatrix(utils::Float32Array(data)));
                })
        .method("copyChannel", &Image::copyChannel)
        .method("copyPixels", &Image::copyPixels)
        .method("fillRect", &Image::fillRect)
        .method("floodFill", &Image::floodFill)
        .method("getColorBoundsRect", &Image::getColorBoundsRect, rt::defaults(true, PixelFormat::RGBA32))
        .method("getPixel", &Image::getPixel)
        .method("getPixel32", &Image::getPixel32)
        .method("getPixels", &Image::getPixels)
        .method("merge", &Image::merge)
        .method("resize", &Image::resize)
        .method("scroll", &Image::scroll)
        .method("setPixel", &Image::setPixel)
        .method("setPixel32", &Image::setPixel32)
        // The endianness comes as a plat.system.Endian value or its index; big when missing.
        .method("setPixels",
                [](Image& i, Rectangle* r, const utils::BytePointerData* p, PixelFormat f, const Dynamic& endian) {
                    i.setPixels(r, p, f, endian.isNull() ? system::Endian::BIG : rt::conv::enumIndex(endian));
                })
        .method("threshold", &Image::threshold, rt::defaults(-1, false, PixelFormat::RGBA32))
        // By name the clipped box itself comes back.
        .method("__clipRect",
                [](Image& i, const Dynamic& r) { return i.clipRect_(rt::unboxOrNull<Rectangle>(r)) ? r : Dynamic(); });
}

}  // namespace plat::graphics
