// Pixel operations on fuzzed sizes, offsets, rectangles and points over windowed (and inconsistent)
// buffers: under ASan and UBSan nothing may read or write outside the pixel data.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzInput.h"
#include "plat/graphics/_internal/ImageDataUtil.h"
#include "plat/graphics/_internal/StackBlur.h"
#include "plat/graphics/Image.h"
#include "plat/graphics/_internal/PixelBytes.h"
#include "plat/math/ColorMatrix.h"
#include "plat/utils/BytePointer.h"

namespace {

using plat::graphics::Image;
using plat::graphics::ImageBuffer;
using plat::math::Rectangle;
using plat::math::Vector2;
using plat::graphics::_internal::ImageDataUtil;

// Turns the input's bytes into the awkward arguments the pixel operations take, so a byte string
// fixes the whole run.
struct Reader : fuzz::Input {
    using fuzz::Input::Input;
    int32_t small() { return take<int8_t>(); }
    // Three of the eight choices give NaN, 1e300 or -1e300, values that C++ leaves undefined when
    // converted to an int unchecked. The others give quarter steps from -128 to 127.75.
    double number() {
        switch (below(8)) {
            case 0: return 0.0 / 0.0;
            case 1: return 1e300;
            case 2: return -1e300;
            default: {
                // Read in its own statement because the operands of + have no fixed order, and the
                // same input must give the same number under each compiler.
                const int whole = small();
                return whole + below(4) * 0.25;
            }
        }
    }
    Rectangle rect() { return Rectangle(number(), number(), number(), number()); }
    Vector2 point() { return Vector2(number(), number()); }
};

rt::Ref<Image> image(Reader& r) {
    const int bw = r.below(24), bh = r.below(24);
    // Data that may be shorter than the buffer claims, and windows that may leave it.
    const size_t len = r.below(4) == 0 ? r.byte() * 4u : size_t(bw) * bh * 4;
    auto data = plat::graphics::_internal::pixelArray(static_cast<int64_t>(len));
    // The cast wraps at 256, so index 9 gives 279 and stores 23. The pattern costs no input bytes.
    for (size_t i = 0; i < len; ++i) data->data()[i] = static_cast<uint8_t>(i * 31);
    // An 8-bit claim leaves the data length as it was, so depth and storage can disagree.
    auto buffer = rt::make<ImageBuffer>(data, bw, bh, r.below(8) == 0 ? 8 : 32,
                                        static_cast<plat::graphics::PixelFormat>(r.below(3)));
    buffer->premultiplied = r.flag();
    buffer->transparent = r.flag();
    // The remainder keeps its sign, giving offsets from -5 to 5, while the view's width and height
    // may be negative or exceed the buffer.
    return rt::make<Image>(buffer, r.small() % 6, r.small() % 6, r.small(), r.small());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader r(data, size);
    auto a = image(r);
    auto b = image(r);
    for (int step = 0; step < 6 && !r.empty(); ++step) {
        Rectangle rect = r.rect();
        Vector2 point = r.point();
        // Repeats one byte in all four channels: 0x80 becomes 0x80808080. The unsigned factor
        // keeps 0xFF from overflowing a signed int.
        const int32_t color = static_cast<int32_t>(r.byte() * 0x01010101u);
        switch (r.below(16)) {
            // The alpha image may be the destination itself, which tests reading and writing the
            // same pixels.
            case 0: a->copyPixels(b.get(), &rect, &point, r.flag() ? a.get() : nullptr, nullptr, r.flag()); break;
            case 1: a->fillRect(&rect, color); break;
            case 2: a->floodFill(r.small(), r.small(), color); break;
            case 3: a->getPixels(&rect); break;
            case 4: {
                // Up to 255 bytes with an offset from -128 to 127, so the pointer may start before
                // or beyond them.
                auto bytes = plat::utils::BytePointer::_new(plat::utils::Bytes::alloc(r.byte()), r.small());
                a->setPixels(&rect, bytes.get());
                break;
            }
            case 5: a->threshold(b.get(), &rect, &point, ">=", color, 0, -1, r.flag()); break;
            case 6: a->getColorBoundsRect(-1, color); break;
            case 7: if (a->buffer) ImageDataUtil::resize(*a, r.below(20), r.below(20)); break;
            case 8: ImageDataUtil::gaussianBlur(*a, *b, rect, point, r.number(), r.number(), r.small()); break;
            // The destination also serves as the displacement map.
            case 9: ImageDataUtil::displaceMap(*a, *b, *a, point, {0.1, 0.2, 0, 0}, {0.3, -0.1, 0, 0}, r.flag()); break;
            // 300 and -5 lie outside a byte's range on purpose.
            case 10: a->merge(b.get(), &rect, &point, r.small(), r.small(), 300, -5); break;
            case 11: a->copyChannel(b.get(), &rect, &point, plat::graphics::ImageChannel::RED,
                                    plat::graphics::ImageChannel::ALPHA); break;
            case 12: {
                plat::math::ColorMatrix m;
                a->colorTransform(&rect, m);
                break;
            }
            case 13: a->setPixel32(r.small(), r.small(), color); a->getPixel32(r.small(), r.small()); break;
            case 14: a->set_premultiplied(r.flag()); a->set_format(static_cast<plat::graphics::PixelFormat>(r.below(3))); break;
            default: a->scroll(r.small(), r.small()); break;
        }
        // Swaps references, not pixels, so the next step writes to this step's source and damage
        // carries over between operations.
        std::swap(a, b);
    }
    return 0;
}
