// ImageDataUtil by name ("plat._internal.graphics.ImageDataUtil"). A call whose image, rectangle or point
// is missing returns at once, as the operations' own guards do for missing pixels; the box-blur passes
// work on the bytes a UInt8Array covers.
#include <span>

#include "plat/graphics/_internal/ImageDataUtil.h"
#include "plat/graphics/_internal/ImageDataView.h"
#include "plat/math/ColorMatrix.h"
#include "plat/utils/ArrayBufferView.h"
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Thrown.h"

namespace plat::graphics::_internal {

namespace {

using rt::Dynamic;

// The bytes a UInt8Array covers, cut to its storage; empty for no array.
std::span<uint8_t> arrayBytes(const Dynamic& d) {
    auto view = d.as<utils::ArrayBufferView>();
    if (!view || !view->buffer || view->byteOffset < 0 || view->byteLength <= 0) return {};
    auto& storage = view->buffer->b->bytes;
    const int64_t start = view->byteOffset;
    const int64_t end = std::min<int64_t>(start + view->byteLength, static_cast<int64_t>(storage.size()));
    if (end <= start) return {};
    return {storage.data() + start, static_cast<size_t>(end - start)};
}

// The single-pixel operations trust their caller's bounds; by name they are checked here.
bool inside(const Image* i, int32_t x, int32_t y) {
    return i && x >= 0 && y >= 0 && x < i->width && y < i->height && ImageDataView::windowInside(*i);
}

}  // namespace

void ImageDataUtil::registerClass() {
    using U = ImageDataUtil;
    const auto rgba = rt::defaults(PixelFormat::RGBA32);
    rt::ClassBuilder<ImageDataUtil>("plat._internal.graphics.ImageDataUtil")
        .staticMethod("setFormat", &U::setFormat, rt::skipsMissing)
        .staticMethod("multiplyAlpha", &U::multiplyAlpha, rt::skipsMissing)
        .staticMethod("unmultiplyAlpha", &U::unmultiplyAlpha, rt::skipsMissing)
        .staticMethod("getPixel", [](const Image* i, int32_t x, int32_t y, PixelFormat f) {
            return inside(i, x, y) ? U::getPixel(*i, x, y, f) : 0;
        })
        .staticMethod("getPixel32", [](const Image* i, int32_t x, int32_t y, PixelFormat f) {
            return inside(i, x, y) ? U::getPixel32(*i, x, y, f) : 0;
        })
        .staticMethod("setPixel", [](Image* i, int32_t x, int32_t y, int32_t c, PixelFormat f) {
            if (inside(i, x, y)) U::setPixel(*i, x, y, c, f);
        })
        .staticMethod("setPixel32", [](Image* i, int32_t x, int32_t y, int32_t c, PixelFormat f) {
            if (inside(i, x, y)) U::setPixel32(*i, x, y, c, f);
        })
        .staticMethod("copyPixels", &U::copyPixels, rt::skipsMissing)
        // Channels come as ImageChannel values or their index.
        .staticMethod("copyChannel",
                      [](Image& i, Image& s, Rectangle& r, const Vector2& p, ImageChannel from, ImageChannel to) {
                          U::copyChannel(i, s, r, p, static_cast<int32_t>(from), static_cast<int32_t>(to));
                      },
                      rt::skipsMissing)
        .staticMethod("merge", &U::merge, rt::skipsMissing)
        .staticMethod("colorTransform",
                      [](Image& i, Rectangle& r, const Dynamic& data) {
                          if (auto view = data.as<utils::ArrayBufferView>())
                              U::colorTransform(i, r, plat::math::ColorMatrix(utils::Float32Array(view)));
                      },
                      rt::skipsMissing)
        .staticMethod("fillRect", &U::fillRect, rt::skipsMissing, rgba)
        .staticMethod("floodFill", &U::floodFill, rt::skipsMissing, rgba)
        .staticMethod("threshold", &U::threshold, rt::skipsMissing, rt::defaults(-1, false, PixelFormat::RGBA32))
        .staticMethod("getColorBoundsRect", &U::getColorBoundsRect, rt::skipsMissing,
                      rt::defaults(true, PixelFormat::RGBA32))
        .staticMethod("__pixelCompare", &U::pixelCompare_)
        .staticMethod("resize", &U::resize, rt::skipsMissing)
        .staticMethod("resizeBuffer", &U::resizeBuffer, rt::skipsMissing)
        .staticMethod("getPixels", &U::getPixels, rt::skipsMissing, rgba)
        .staticMethod("setPixels",
                      [](Image& i, Rectangle& r, const Dynamic& p, PixelFormat f, const Dynamic& endian) {
                          auto pointer = p.as<utils::BytePointerData>();
                          std::span<const uint8_t> bytes =
                              pointer && pointer->bytes ? pointer->bytes->span() : std::span<const uint8_t>();
                          const bool big = endian.isNull() || rt::conv::enumIndex(endian) == system::Endian::BIG;
                          U::setPixels(i, r, bytes, pointer ? pointer->offset : 0, f, big);
                      },
                      rt::skipsMissing)
        .staticMethod("displaceMap", &U::displaceMap, rt::skipsMissing)
        .staticMethod("lerp", &U::lerp)
        // Colours by name are 32-bit integers.
        .staticMethod("lerpRGBA",
                      [](uint32_t a, uint32_t b, double r) { return static_cast<int32_t>(U::lerpRGBA(a, b, r)); })
        .staticMethod("lerp4f", &U::lerp4f, rt::skipsMissing)
        .staticMethod("bilinear",
                      [](uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3, double px, double py) {
                          return static_cast<int32_t>(U::bilinear(p0, p1, p2, p3, px, py));
                      })
        // By name the call returns its first argument, also when it blurs nothing.
        .staticMethod("gaussianBlur",
                      [](const Dynamic& image, Image* s, Rectangle* r, Vector2* p, double bx, double by, int32_t q,
                         double strength) {
                          auto* i = dynamic_cast<Image*>(image.asObject());
                          if (i && s && r && p) U::gaussianBlur(*i, *s, *r, *p, bx, by, q, strength);
                          return image;
                      },
                      rt::defaults(4.0, 4.0, 1, 1.0))
        .staticMethod("__getBoxesForGaussianBlur",
                      [](double sigma, int32_t n) {
                          auto boxes = rt::make<rt::Array>();
                          for (double box : U::getBoxesForGaussianBlur_(sigma, n)) boxes->push(rt::toDynamic(box));
                          return boxes;
                      })
        // The box-blur passes work on the bytes a UInt8Array covers.
        .staticMethod("__boxBlurH", [](const Dynamic& s, const Dynamic& t, int32_t w, int32_t h, int32_t r, int32_t c) {
            U::boxBlurH_(arrayBytes(s), arrayBytes(t), w, h, r, c);
        })
        .staticMethod("__boxBlurT", [](const Dynamic& s, const Dynamic& t, int32_t w, int32_t h, int32_t r, int32_t c) {
            U::boxBlurT_(arrayBytes(s), arrayBytes(t), w, h, r, c);
        })
        .staticMethod("__boxBlur", [](const Dynamic& a, const Dynamic& b, int32_t w, int32_t h, double bx, double by) {
            // b takes a's bytes through the typed array's set, which refuses a null source.
            if (!a.as<utils::ArrayBufferView>()) utils::ArrayBufferView::throwInvalidSet_();
            U::boxBlur_(arrayBytes(a), arrayBytes(b), w, h, bx, by);
        })
        .staticMethod("__translatePixel",
                      [](const Dynamic& pixels, const Rectangle& s, const Rectangle& d, const Vector2& p, int32_t x,
                         int32_t y, double strength) { U::translatePixel_(arrayBytes(pixels), s, d, p, x, y, strength); },
                      rt::skipsMissing)
        .staticMethod("__calculateSourceOffset", &U::calculateSourceOffset_, rt::skipsMissing);
}

}  // namespace plat::graphics::_internal
