// Bitmap data over outside bytes: decoding (with a raw alpha plane of any length) and Base64 text; pixel
// writes from fuzzed byte arrays, vectors and palettes into fuzzed rectangles (NaN, infinities, huge and
// negative values, positions past the end); and encoding fuzzed rectangles. The first byte picks the
// operation. Under ASan and UBSan nothing may crash, overflow or touch memory outside the pixels; refused
// input throws the documented errors only.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "kite/display/BitmapData.h"
#include "runtime/Array.h"
#include "runtime/Thrown.h"

namespace {

using kite::display::BitmapData;
using kite::geom::Point;
using kite::geom::Rectangle;

struct Reader {
    const uint8_t* p;
    size_t n;
    uint8_t byte() { return n ? (--n, *p++) : 0; }
    bool flag() { return byte() & 1; }
    int32_t integer() {
        switch (byte() % 5) {
            case 0: return std::numeric_limits<int32_t>::min();
            case 1: return std::numeric_limits<int32_t>::max();
            case 2: return static_cast<int32_t>(uint32_t(byte()) << 24 | uint32_t(byte()) << 16 | byte() << 8 | byte());
            default: return static_cast<int8_t>(byte());
        }
    }
    double number() {
        switch (byte() % 10) {
            case 0: return std::numeric_limits<double>::quiet_NaN();
            case 1: return std::numeric_limits<double>::infinity();
            case 2: return -std::numeric_limits<double>::infinity();
            case 3: return 1e12;
            case 4: return -1e12;
            default: return static_cast<int8_t>(byte()) / 4.0;
        }
    }
    Rectangle rect() { return Rectangle(number(), number(), number(), number()); }
    kite::utils::ByteArray::Ref bytes(size_t count) {
        auto a = kite::utils::ByteArray::_new();
        for (size_t i = 0; i < count && n; ++i) a->writeByte(byte());
        a->position = static_cast<int32_t>(byte() % 8 == 0 ? integer() : 0);
        if (flag()) a->endian_ = 1;
        return a;
    }
    kite::utils::ByteArray::Ref rest() {
        auto a = kite::utils::ByteArray::_new();
        while (n) a->writeByte(byte());
        a->position = 0;
        return a;
    }
    rt::Ref<BitmapData> bitmap() { return rt::make<BitmapData>(byte() % 9, byte() % 9, flag(), integer()); }
    rt::Ref<rt::Array> palette() {
        if (flag()) return nullptr;
        auto a = rt::make<rt::Array>();
        for (int i = byte(); i > 0; --i) a->push(rt::Dynamic(integer()));
        return a;
    }
};

void run(Reader& r) {
    switch (r.byte() % 6) {
        case 0: {
            const size_t alphaLength = r.byte() % 64;
            auto alpha = r.flag() ? r.bytes(alphaLength) : nullptr;
            auto b = BitmapData::fromBytes(r.rest(), alpha);
            if (b && b->readable) b->getPixel32(0, 0);
            break;
        }
        case 1: {
            std::string text;
            while (r.n) text.push_back(static_cast<char>(r.byte()));
            BitmapData::fromBase64(rt::String(text), rt::String("image/png"));
            break;
        }
        case 2: {
            auto b = r.bitmap();
            Rectangle area = r.rect();
            auto bytes = r.bytes(r.byte());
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
    Reader r{data, size};
    try {
        run(r);
    } catch (const rt::Thrown&) {
        // Short byte arrays and refused sizes throw their documented errors.
    }
    return 0;
}
