// Bitmap data over outside bytes: decoding (with a raw alpha plane of any length) and Base64 text; pixel
// writes from fuzzed byte arrays, vectors and palettes into fuzzed rectangles (NaN, infinities, huge and
// negative values, positions past the end); and encoding fuzzed rectangles. The first byte picks the
// operation. Under ASan and UBSan nothing may crash, overflow or touch memory outside the pixels; refused
// input throws the documented errors only.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "FuzzInput.h"
#include "kite/display/BitmapData.h"
#include "runtime/Array.h"
#include "runtime/Thrown.h"

namespace {

using kite::display::BitmapData;
using kite::geom::Point;
using kite::geom::Rectangle;

kite::utils::ByteArray::Ref arrayOf(std::string_view bytes) {
    auto a = kite::utils::ByteArray::_new();
    for (char c : bytes) a->writeByte(static_cast<uint8_t>(c));
    a->position = 0;
    return a;
}

struct Reader : fuzz::Input {
    using fuzz::Input::Input;
    int32_t integer() {
        switch (below(5)) {
            case 0: return std::numeric_limits<int32_t>::min();
            case 1: return std::numeric_limits<int32_t>::max();
            case 2: return takeBigEndian<int32_t>();
            default: return take<int8_t>();
        }
    }
    double number() {
        switch (below(10)) {
            case 0: return std::numeric_limits<double>::quiet_NaN();
            case 1: return std::numeric_limits<double>::infinity();
            case 2: return -std::numeric_limits<double>::infinity();
            case 3: return 1e12;
            case 4: return -1e12;
            default: return take<int8_t>() / 4.0;
        }
    }
    Rectangle rect() { return Rectangle(number(), number(), number(), number()); }
    kite::utils::ByteArray::Ref array(size_t count) {
        auto a = arrayOf(bytes(count));
        a->position = below(8) == 0 ? integer() : 0;
        if (flag()) a->endian_ = 1;
        return a;
    }
    rt::Ref<BitmapData> bitmap() { return rt::make<BitmapData>(below(9), below(9), flag(), integer()); }
    rt::Ref<rt::Array> palette() {
        if (flag()) return nullptr;
        auto a = rt::make<rt::Array>();
        for (int i = byte(); i > 0; --i) a->push(rt::Dynamic(integer()));
        return a;
    }
};

void run(Reader& r) {
    switch (r.below(6)) {
        case 0: {
            const size_t alphaLength = r.below(64);
            auto alpha = r.flag() ? r.array(alphaLength) : nullptr;
            auto b = BitmapData::fromBytes(arrayOf(r.rest()), alpha);
            if (b && b->readable) b->getPixel32(0, 0);
            break;
        }
        case 1: BitmapData::fromBase64(rt::String(r.rest()), rt::String("image/png")); break;
        case 2: {
            auto b = r.bitmap();
            Rectangle area = r.rect();
            auto bytes = r.array(r.byte());
            b->setPixels(&area, bytes);
            break;
        }
        case 3: {
            auto b = r.bitmap();
            Rectangle area = r.rect();
            auto v = rt::make<kite::_Vector::IntVector>();
            for (int i = r.byte(); i > 0; --i) v->push(r.integer());
            b->setVector(&area, v);
            b->getVector(&area);
            break;
        }
        case 4: {
            auto b = r.bitmap(), source = r.bitmap();
            Rectangle area = r.rect();
            Point at(r.number(), r.number());
            auto red = r.palette(), green = r.palette(), blue = r.palette(), alpha = r.palette();
            b->paletteMap(source.get(), &area, &at, red.get(), green.get(), blue.get(), alpha.get());
            break;
        }
        default: {
            auto b = r.bitmap();
            Rectangle area = r.rect();
            auto out = b->encode_(&area, r.flag() ? plat::graphics::ImageFileFormat::PNG
                                                  : plat::graphics::ImageFileFormat::JPEG,
                                  r.integer());
            if (out) BitmapData::fromBytes(out);
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader r(data, size);
    try {
        run(r);
    } catch (const rt::Thrown&) {
        // Short byte arrays and refused sizes throw their documented errors.
    }
    return 0;
}
