// ImageDataUtil by name ("plat._internal.graphics.ImageDataUtil"). A call whose image, rectangle or point
// is missing returns at once, as the operations' own guards do for missing pixels; the box-blur passes
// work on the bytes a UInt8Array covers.
#include <span>

#include "plat/graphics/_internal/ByName.h"
#include "plat/graphics/_internal/ImageDataUtil.h"
#include "plat/graphics/_internal/ImageDataView.h"
#include "plat/math/ColorMatrix.h"
#include "plat/utils/ArrayBufferView.h"
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Thrown.h"

namespace plat::graphics::_internal {

namespace {

using byname::integer;
using byname::number;
using byname::pixelFormat;
using rt::arg;
using rt::Args;
using rt::Dynamic;

// Callers test the result before they use it; copyPixels alone passes a null on, for its optional
// alpha image.
Image* img(Args a, size_t i) { return byname::image(arg(a, i)); }
using byname::point;
using byname::rect;
Vector4* vec4(Args a, size_t i) { return plat::math::boxedOrNull<Vector4>(arg(a, i)); }

// The bytes a UInt8Array covers, cut to its storage; empty for no array.
std::span<uint8_t> arrayBytes(const Dynamic& d) {
    // Any view type is accepted, since only its byte offset and byte length matter. The span does
    // not own the bytes: it is good only while the argument keeps the storage alive.
    auto view = d.as<utils::ArrayBufferView>();
    if (!view || !view->buffer || view->byteOffset < 0 || view->byteLength <= 0) return {};
    auto& storage = view->buffer->b->bytes;
    const int64_t start = view->byteOffset;
    // The sum is taken in 64 bits so that it cannot overflow. Offset 4 and length 100 over 64
    // bytes of storage give bytes 4 to 63, a span of 60.
    const int64_t end = std::min<int64_t>(start + view->byteLength, static_cast<int64_t>(storage.size()));
    if (end <= start) return {};
    return {storage.data() + start, static_cast<size_t>(end - start)};
}

// The result of operations that return nothing. It also gives the early exits of the other lambdas
// the same type as their results, which return type deduction requires.
Dynamic none() { return Dynamic(); }

void addFormatsAndCopies(rt::ClassBuilder<ImageDataUtil>& b) {
    // The strings are what callers look up, so they stay fixed when a C++ method is renamed. Names
    // starting with two underscores stand for the methods that end in one.
    b.staticFunction("setFormat", [](Args a) {
        if (Image* i = img(a, 0)) ImageDataUtil::setFormat(*i, pixelFormat(arg(a, 1)));
        return none();
    });
    b.staticFunction("multiplyAlpha", [](Args a) {
        if (Image* i = img(a, 0)) ImageDataUtil::multiplyAlpha(*i);
        return none();
    });
    b.staticFunction("unmultiplyAlpha", [](Args a) {
        if (Image* i = img(a, 0)) ImageDataUtil::unmultiplyAlpha(*i);
        return none();
    });
    // The single-pixel operations trust their caller's bounds; by name they are checked here.
    auto inside = [](const Image* i, int32_t x, int32_t y) {
        // The null test must come first, as the later ones read the image. Width and height say
        // nothing about the buffer, so windowInside is needed as well: it rules out an image
        // without pixel data.
        return i && x >= 0 && y >= 0 && x < i->width && y < i->height && ImageDataView::windowInside(*i);
    };
    // The check is captured by copy because the registered lambda outlives this function. Outside
    // the image the answer is 0, which a caller cannot tell from a pixel whose value is 0.
    b.staticFunction("getPixel", [inside](Args a) {
        Image* i = img(a, 0);
        const int32_t x = integer(a, 1, 0), y = integer(a, 2, 0);
        return Dynamic(inside(i, x, y) ? ImageDataUtil::getPixel(*i, x, y, pixelFormat(arg(a, 3))) : 0);
    });
    b.staticFunction("getPixel32", [inside](Args a) {
        Image* i = img(a, 0);
        const int32_t x = integer(a, 1, 0), y = integer(a, 2, 0);
        return Dynamic(inside(i, x, y) ? ImageDataUtil::getPixel32(*i, x, y, pixelFormat(arg(a, 3))) : 0);
    });
    b.staticFunction("setPixel", [inside](Args a) {
        Image* i = img(a, 0);
        const int32_t x = integer(a, 1, 0), y = integer(a, 2, 0);
        // The colour takes position 3 here, so the format moves to 4, one later than in getPixel.
        if (inside(i, x, y)) ImageDataUtil::setPixel(*i, x, y, integer(a, 3, 0), pixelFormat(arg(a, 4)));
        return none();
    });
    b.staticFunction("setPixel32", [inside](Args a) {
        Image* i = img(a, 0);
        const int32_t x = integer(a, 1, 0), y = integer(a, 2, 0);
        if (inside(i, x, y)) ImageDataUtil::setPixel32(*i, x, y, integer(a, 3, 0), pixelFormat(arg(a, 4)));
        return none();
    });
    b.staticFunction("copyPixels", [](Args a) {
        Image *i = img(a, 0), *s = img(a, 1);
        Rectangle* r = rect(a, 2);
        Vector2* p = point(a, 3);
        // The alpha image and its point are optional and go through as null, the C++ defaults;
        // only the first four arguments are required.
        if (i && s && r && p) ImageDataUtil::copyPixels(*i, *s, *r, *p, img(a, 4), point(a, 5), arg(a, 6).toBool());
        return none();
    });
    b.staticFunction("copyChannel", [](Args a) {
        Image *i = img(a, 0), *s = img(a, 1);
        Rectangle* r = rect(a, 2);
        Vector2* p = point(a, 3);
        if (i && s && r && p) {
            ImageDataUtil::copyChannel(*i, *s, *r, *p, byname::enumIndex(arg(a, 4), 0), byname::enumIndex(arg(a, 5), 0));
        }
        return none();
    });
    b.staticFunction("merge", [](Args a) {
        Image *i = img(a, 0), *s = img(a, 1);
        Rectangle* r = rect(a, 2);
        Vector2* p = point(a, 3);
        if (i && s && r && p) {
            ImageDataUtil::merge(*i, *s, *r, *p, integer(a, 4, 0), integer(a, 5, 0), integer(a, 6, 0), integer(a, 7, 0));
        }
        return none();
    });
}

void addFillsAndTests(rt::ClassBuilder<ImageDataUtil>& b) {
    b.staticFunction("colorTransform", [](Args a) {
        Image* i = img(a, 0);
        Rectangle* r = rect(a, 1);
        auto data = arg(a, 2).as<utils::ArrayBufferView>();
        // The matrix is a temporary that lasts until the call returns, which is enough for the
        // const reference colorTransform takes.
        if (i && r && data) ImageDataUtil::colorTransform(*i, *r, plat::math::ColorMatrix(utils::Float32Array(data)));
        return none();
    });
    b.staticFunction("fillRect", [](Args a) {
        Image* i = img(a, 0);
        Rectangle* r = rect(a, 1);
        if (i && r) ImageDataUtil::fillRect(*i, *r, integer(a, 2, 0), pixelFormat(arg(a, 3)));
        return none();
    });
    b.staticFunction("floodFill", [](Args a) {
        if (Image* i = img(a, 0)) {
            ImageDataUtil::floodFill(*i, integer(a, 1, 0), integer(a, 2, 0), integer(a, 3, 0), pixelFormat(arg(a, 4)));
        }
        return none();
    });
    b.staticFunction("threshold", [](Args a) {
        Image *i = img(a, 0), *s = img(a, 1);
        Rectangle* r = rect(a, 2);
        Vector2* p = point(a, 3);
        // Returns the number 0 rather than an empty value, so the caller gets a number on either
        // path.
        if (!i || !s || !r || !p) return Dynamic(0);
        // A null operation becomes a default String here, so that toString is not called on null.
        const rt::String op = arg(a, 4).isNull() ? rt::String() : arg(a, 4).toString();
        // The mask falls back to -1, all 32 bits set, so leaving it out keeps every bit of the
        // colour; the other numbers fall back to 0.
        return Dynamic(ImageDataUtil::threshold(*i, *s, *r, *p, op, integer(a, 5, 0), integer(a, 6, 0),
                                                integer(a, 7, -1), arg(a, 8).toBool(), pixelFormat(arg(a, 9))));
    });
    b.staticFunction("getColorBoundsRect", [](Args a) {
        Image* i = img(a, 0);
        if (!i) return none();
        // Null is tested first so that a missing argument means true, the C++ default, while an
        // explicit false stays false.
        const bool findColor = arg(a, 3).isNull() || arg(a, 3).toBool();
        return rt::toDynamic(
            ImageDataUtil::getColorBoundsRect(*i, integer(a, 1, 0), integer(a, 2, 0), findColor, pixelFormat(arg(a, 4))));
    });
    b.staticFunction("__pixelCompare", [](Args a) {
        // Colours arrive as signed integers and must be compared unsigned: 0xFF000000 comes in as
        // -16777216 and would otherwise rank below 0.
        return Dynamic(ImageDataUtil::pixelCompare_(static_cast<uint32_t>(integer(a, 0, 0)),
                                                    static_cast<uint32_t>(integer(a, 1, 0))));
    });
    b.staticFunction("resize", [](Args a) {
        // A missing size reads as 0, which sizeAllowed accepts. The exception for a size out of
        // range passes through to the caller, here and in resizeBuffer.
        if (Image* i = img(a, 0)) ImageDataUtil::resize(*i, integer(a, 1, 0), integer(a, 2, 0));
        return none();
    });
    b.staticFunction("resizeBuffer", [](Args a) {
        if (Image* i = img(a, 0)) ImageDataUtil::resizeBuffer(*i, integer(a, 1, 0), integer(a, 2, 0));
        return none();
    });
    b.staticFunction("getPixels", [](Args a) {
        Image* i = img(a, 0);
        Rectangle* r = rect(a, 1);
        // The caller gets null both for a missing argument and for an image without pixel data.
        return i && r ? Dynamic(ImageDataUtil::getPixels(*i, *r, pixelFormat(arg(a, 2)))) : none();
    });
    b.staticFunction("setPixels", [](Args a) {
        Image* i = img(a, 0);
        Rectangle* r = rect(a, 1);
        auto pointer = arg(a, 2).as<utils::BytePointerData>();
        if (!i || !r) return none();
        // A missing pointer, or one without bytes, does not end the call: setPixels then gets an
        // empty span and offset 0. The local pointer keeps the bytes alive while the span is in
        // use.
        std::span<const uint8_t> bytes = pointer && pointer->bytes ? pointer->bytes->span() : std::span<const uint8_t>();
        // A missing byte order means big-endian.
        const int32_t endian = byname::enumIndex(arg(a, 4), system::Endian::BIG);
        ImageDataUtil::setPixels(*i, *r, bytes, pointer ? pointer->offset : 0, pixelFormat(arg(a, 3)),
                                 endian == system::Endian::BIG);
        return none();
    });
}

void addInterpolationAndBlur(rt::ClassBuilder<ImageDataUtil>& b) {
    b.staticFunction("displaceMap", [](Args a) {
        Image *t = img(a, 0), *s = img(a, 1), *m = img(a, 2);
        Vector2* p = point(a, 3);
        Vector4 *cx = vec4(a, 4), *cy = vec4(a, 5);
        // All six objects are required, the two component vectors included; only smooth may be
        // left out.
        if (t && s && m && p && cx && cy) ImageDataUtil::displaceMap(*t, *s, *m, *p, *cx, *cy, arg(a, 6).toBool());
        return none();
    });
    b.staticFunction("lerp", [](Args a) {
        return Dynamic(ImageDataUtil::lerp(number(a, 0, 0), number(a, 1, 0), number(a, 2, 0)));
    });
    b.staticFunction("lerpRGBA", [](Args a) {
        // The colour goes back as a signed integer, so one whose top byte is 128 or more comes out
        // negative.
        return Dynamic(static_cast<int32_t>(ImageDataUtil::lerpRGBA(static_cast<uint32_t>(integer(a, 0, 0)),
                                                                    static_cast<uint32_t>(integer(a, 1, 0)),
                                                                    number(a, 2, 0))));
    });
    b.staticFunction("lerp4f", [](Args a) {
        Vector4 *v0 = vec4(a, 0), *v1 = vec4(a, 1);
        if (!v0 || !v1) return none();
        return rt::toDynamic(ImageDataUtil::lerp4f(*v0, *v1, number(a, 2, 0)));
    });
    b.staticFunction("bilinear", [](Args a) {
        // The corners keep the order of the C++ parameters, p0 to p3, followed by px and py.
        auto u = [&](size_t i) { return static_cast<uint32_t>(integer(a, i, 0)); };
        return Dynamic(static_cast<int32_t>(ImageDataUtil::bilinear(u(0), u(1), u(2), u(3), number(a, 4, 0),
                                                                    number(a, 5, 0))));
    });
    b.staticFunction("gaussianBlur", [](Args a) {
        Image *i = img(a, 0), *s = img(a, 1);
        Rectangle* r = rect(a, 2);
        Vector2* p = point(a, 3);
        // Hands back the first argument as it came, whatever it holds. The normal path returns
        // that argument too, so the caller gets its own object and not a new wrapper.
        if (!i || !s || !r || !p) return Dynamic(arg(a, 0));
        // The fallbacks 4, 4, 1 and 1 repeat the defaults in the class declaration and have to
        // change together with them.
        ImageDataUtil::gaussianBlur(*i, *s, *r, *p, number(a, 4, 4), number(a, 5, 4), integer(a, 6, 1), number(a, 7, 1));
        return arg(a, 0);
    });
    b.staticFunction("__getBoxesForGaussianBlur", [](Args a) {
        auto boxes = rt::make<rt::Array>();
        // A count of 0, also used when it is missing, gives an empty array rather than null.
        for (double box : ImageDataUtil::getBoxesForGaussianBlur_(number(a, 0, 0), integer(a, 1, 0))) {
            boxes->push(rt::toDynamic(box));
        }
        return Dynamic(boxes);
    });
    b.staticFunction("__boxBlurH", [](Args a) {
        // A missing or empty array becomes an empty span, which is shorter than any pass needs, so
        // nothing is written. The same holds for the vertical pass below.
        ImageDataUtil::boxBlurH_(arrayBytes(arg(a, 0)), arrayBytes(arg(a, 1)), integer(a, 2, 0), integer(a, 3, 0),
                                 integer(a, 4, 0), integer(a, 5, 0));
        return none();
    });
    b.staticFunction("__boxBlurT", [](Args a) {
        ImageDataUtil::boxBlurT_(arrayBytes(arg(a, 0)), arrayBytes(arg(a, 1)), integer(a, 2, 0), integer(a, 3, 0),
                                 integer(a, 4, 0), integer(a, 5, 0));
        return none();
    });
    b.staticFunction("__boxBlur", [](Args a) {
        // b takes a's bytes through the typed array's set, which refuses a null source.
        if (!arg(a, 0).as<utils::ArrayBufferView>()) {
            // The test has to come before arrayBytes, which would turn the null into an empty span
            // and let the call end quietly. An existing array of length 0 does not throw.
            utils::ArrayBufferView::throwInvalidSet_();
        }
        // Both of the caller's arrays change: the second receives the result, the first is left
        // with the horizontal pass.
        ImageDataUtil::boxBlur_(arrayBytes(arg(a, 0)), arrayBytes(arg(a, 1)), integer(a, 2, 0), integer(a, 3, 0),
                                number(a, 4, 0), number(a, 5, 0));
        return none();
    });
    b.staticFunction("__translatePixel", [](Args a) {
        Rectangle *s = rect(a, 1), *d = rect(a, 2);
        Vector2* p = point(a, 3);
        if (s && d && p) {
            // Source and destination lie in the same array. A missing strength reads as 0, so the
            // copied pixel gets alpha 0.
            ImageDataUtil::translatePixel_(arrayBytes(arg(a, 0)), *s, *d, *p, integer(a, 4, 0), integer(a, 5, 0),
                                           number(a, 6, 0));
        }
        return none();
    });
    b.staticFunction("__calculateSourceOffset", [](Args a) {
        Rectangle* s = rect(a, 0);
        Vector2* p = point(a, 1);
        // 0 answers a missing rectangle or point; a position outside the source gives -1 instead.
        if (!s || !p) return Dynamic(0);
        return Dynamic(ImageDataUtil::calculateSourceOffset_(*s, *p, integer(a, 2, 0), integer(a, 3, 0)));
    });
}

}  // namespace

void ImageDataUtil::registerClass() {
    // An operation can be called by name only once one of these three functions adds it. Their
    // names do not overlap, so no group replaces an entry of another.
    rt::ClassBuilder<ImageDataUtil> b("plat._internal.graphics.ImageDataUtil");
    addFormatsAndCopies(b);
    addFillsAndTests(b);
    addInterpolationAndBlur(b);
}

}  // namespace plat::graphics::_internal
