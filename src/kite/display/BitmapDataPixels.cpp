// The pixel API of BitmapData: guarded calls into the platform image, which does the per-pixel work on the
// premultiplied BGRA buffer, and the few algorithms that run here (compare, hitTest, paletteMap,
// histogram, vectors, the byte-count check of setPixels, noise, applyFilter's bitmap juggling).
#include <cmath>

#include "kite/display/Bitmap.h"
#include "kite/display/BitmapData.h"
#include "kite/display/_internal/PerlinNoise.h"
#include "kite/errors/Error.h"
#include "kite/filters/BitmapFilter.h"
#include "kite/utils/Endian.h"
#include "plat/graphics/_internal/ImageDataUtil.h"
#include "plat/math/ColorMatrix.h"
#include "plat/system/System.h"
#include "runtime/Array.h"
#include "runtime/Convert.h"

namespace kite::display {

using plat::graphics::ImageChannel;
using plat::graphics::PixelFormat;
using plat::graphics::_internal::ImageDataUtil;

namespace {

// Colours pass through this API as 0xAARRGGBB integers. Naming that format in the calls lets the
// image convert to and from its own layout.
constexpr PixelFormat kARGB = PixelFormat::ARGB32;

// The platform byte order of a byte array: little exactly when its endian is 1.
int32_t platEndian(const utils::ByteArrayData& bytes) {
    return bytes.endian_ == utils::Endian::LITTLE ? plat::system::Endian::LITTLE : plat::system::Endian::BIG;
}

// Takes one channel flag at a time. A combination such as 3, or 0, names no single channel, and
// copyChannel then does nothing.
std::optional<ImageChannel> channelOf(int32_t code) {
    switch (code) {
        case 1: return ImageChannel::RED;
        case 2: return ImageChannel::GREEN;
        case 4: return ImageChannel::BLUE;
        case 8: return ImageChannel::ALPHA;
        default: return std::nullopt;
    }
}

// The test that opens most of the methods here. It takes a null pointer, and it also fails for a
// bitmap whose image getTexture has let go after uploading it.
bool usable(const BitmapData* b) { return b && b->readable && b->image; }

}  // namespace

// A bitmap without usable pixels reads as 0, the same value as a black or fully transparent pixel,
// so callers cannot tell the cases apart by the result.
int32_t BitmapData::getPixel(int32_t x, int32_t y) const {
    return usable(this) ? image->getPixel(x, y, kARGB) : 0;
}

namespace _internal {
// Turns a premultiplied channel back into a plain one, looked up as alpha * 256 + channel. It is
// computed at compile time, so it is ready before any other static object is set up.
constinit const std::array<uint8_t, 65536> kUnmultiplied = [] {
    std::array<uint8_t, 65536> t{};
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t c = 0; c < 256; ++c) {
            uint32_t v = c;
            // Alpha 255 needs no change, and alpha 0 cannot be divided by; both keep the channel
            // as it is.
            if (a != 0 && a != 255) {
                const double k = 255.0 / a;
                // Rounds to the nearest value: alpha 128 and channel 64 give 64 * 1.9921875 + 0.5
                // = 128.
                v = static_cast<uint32_t>(c * k + 0.5);
            }
            // A channel larger than its alpha would pass 255, for example 200 at alpha 128 gives
            // 398, and is held at 255 instead of wrapping round in the byte.
            t[a << 8 | c] = static_cast<uint8_t>(v > 255 ? 255 : v);
        }
    return t;
}();
}  // namespace _internal

// The checks the inline pixel address rests on, made once per image and layout: a DATA image seeing the
// whole of a premultiplied 32-bit BGRA buffer of at least 1 × 1, whose view holds every row (width ×
// height × 4 bytes, which also keeps the row length in 32 bits) inside its storage block.
void BitmapData::resolvePixels_() const noexcept {
    // Image and epoch are recorded even when the checks fail, so the stored result says which
    // image and layout it was made for, with no pixel address in it.
    PixelPath p;
    p.image = image.get();
    p.epoch = plat::utils::LayoutEpoch::get();
    const Image* i = p.image;
    const plat::graphics::ImageBuffer* b = i ? i->buffer.get() : nullptr;
    const plat::utils::ArrayBufferView* view = b ? b->data.value().view.get() : nullptr;
    if (view) {
        const int32_t w = b->width, h = b->height;
        // The byte count is worked out in 64 bits, because a size such as 40000 by 40000 needs 6.4
        // billion bytes and would overflow 32.
        const bool fits = i->type == plat::graphics::ImageType::DATA && b->format == PixelFormat::BGRA32 &&
                          b->premultiplied && b->bitsPerPixel == 32 && i->offsetX == 0 && i->offsetY == 0 &&
                          i->width == w && i->height == h && w > 0 && h > 0 &&
                          int64_t{w} * h * 4 <= view->storedLength();
        if (fits) {
            p.first = view->data();
            p.width = static_cast<uint32_t>(w);
            p.height = static_cast<uint32_t>(h);
            p.opaque = !b->transparent;
        }
    }
    pixels_ = p;
}

int32_t BitmapData::imageGetPixel32_(int32_t x, int32_t y) const {
    return usable(this) ? image->getPixel32(x, y, kARGB) : 0;
}

void BitmapData::setPixel(int32_t x, int32_t y, int32_t color) {
    if (usable(this)) image->setPixel(x, y, color, kARGB);
}

void BitmapData::imageSetPixel32_(int32_t x, int32_t y, int32_t color) {
    if (usable(this)) image->setPixel32(x, y, color, kARGB);
}

// Returns the pixels as a new byte array, four bytes each in the order alpha, red, green, blue. No
// area means the whole bitmap. Null is returned only for a bitmap that is not usable; a read that
// yields nothing gives an empty array.
BitmapData::ByteArrayRef BitmapData::getPixels(const geom::Rectangle* area) {
    if (!usable(this)) return nullptr;
    plat::math::Rectangle r = (area ? *area : rect.value_or(geom::Rectangle())).toPlatRectangle_();
    auto bytes = image->getPixels(&r, kARGB);
    if (!bytes) bytes = plat::utils::Bytes::alloc(0);
    ByteArrayRef array = utils::ByteArrayData::fromBytes(bytes);
    // Big-endian makes readUnsignedInt return 0xAARRGGBB, which hitTest and paletteMap count on.
    array->endian_ = utils::Endian::BIG;
    // Both of them start reading at the front, so the position is set there.
    array->position = 0;
    return array;
}

void BitmapData::setPixels(const geom::Rectangle* area, const ByteArrayRef& bytes) {
    if (!usable(this) || !area || !bytes) return;
    // Four bytes for each pixel: an area of 10 by 10 needs 400 bytes from the current position on.
    const double needed = area->width * area->height * 4;
    // A position at or past the end has no bytes left (never a wrapped-around count).
    const double available = bytes->position >= bytes->length || bytes->position < 0
                                 ? 0
                                 : double(uint32_t(bytes->length) - uint32_t(bytes->position));
    // Too few bytes raise the error before the image is touched, so no area is left half written.
    if (available < needed) errors::throwError(rt::make<errors::Error>("End of file was encountered.", 2030));
    plat::math::Rectangle r = area->toPlatRectangle_();
    image->setPixels(&r, utils::ByteArray::toBytePointer(*bytes).get(), kARGB, platEndian(*bytes));
}

Vector<int32_t> BitmapData::getVector(const geom::Rectangle* area) {
    ByteArrayRef pixels = getPixels(area);
    // Whole pixels only; a bitmap without usable pixels gives an empty vector and not null.
    const int32_t n = pixels ? pixels->length / 4 : 0;
    auto result = rt::make<_Vector::IntVector>(n, true);
    // The array is big-endian from its start: each pixel's bytes read as 0xAARRGGBB.
    const uint8_t* p = n > 0 ? pixels->getData() : nullptr;
    for (int32_t i = 0; i < n; ++i, p += 4)
        result->set(i, static_cast<int32_t>(uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]));
    return result;
}

void BitmapData::setVector(const geom::Rectangle* area, const Vector<int32_t>& vector) {
    if (!vector) return;
    const int32_t n = vector->get_length();
    // The largest count allowed is 536870911; one more would make the byte length 4 * n overflow
    // 32 bits.
    if (n > INT32_MAX / 4) errors::throwError(rt::make<errors::Error>("End of file was encountered.", 2030));
    ByteArrayRef bytes = utils::ByteArray::_new();
    utils::ByteArray::set_length(*bytes, 4 * n);
    // Writes with the array's own byte order, which setPixels passes on to the image, so both
    // sides agree.
    for (int32_t i = 0; i < n; ++i) bytes->writeUnsignedInt(static_cast<uint32_t>(vector->get(i)));
    // setPixels counts the bytes from the position. Left at the end after the writes, it would
    // find none and raise the end of file error.
    bytes->position = 0;
    setPixels(area, bytes);
}

// Checks the arguments and converts them to platform types; the copying is the image's work. With
// any of the required arguments missing or unusable, nothing changes.
void BitmapData::copyPixels(BitmapData* source, const geom::Rectangle* sourceRect, const geom::Point* destPoint,
                            BitmapData* alphaBitmapData, const geom::Point* alphaPoint, bool mergeAlpha) {
    if (!usable(this) || !usable(source) || !sourceRect || !destPoint) return;
    plat::math::Rectangle r = sourceRect->toPlatRectangle_();
    plat::math::Vector2 at = destPoint->toPlatVector2_();
    plat::math::Vector2 alphaAt;
    if (alphaPoint) alphaAt = alphaPoint->toPlatVector2_();
    // An alpha bitmap that has no image counts as no alpha bitmap, and the alpha point is passed
    // on only when the caller gave one.
    Image* alphaImage = alphaBitmapData ? alphaBitmapData->image.get() : nullptr;
    image->copyPixels(source->image.get(), &r, &at, alphaImage, alphaPoint ? &alphaAt : nullptr, mergeAlpha);
}

void BitmapData::copyChannel(BitmapData* source, const geom::Rectangle* sourceRect, const geom::Point* destPoint,
                             int32_t sourceChannel, int32_t destChannel) {
    auto from = channelOf(sourceChannel), to = channelOf(destChannel);
    // Both channel codes have to name a channel, in addition to the usual checks on the two
    // bitmaps.
    if (!usable(this) || !from || !to || !usable(source) || !sourceRect || !destPoint) return;
    plat::math::Rectangle r = sourceRect->toPlatRectangle_();
    plat::math::Vector2 at = destPoint->toPlatVector2_();
    image->copyChannel(source->image.get(), &r, &at, *from, *to);
}

void BitmapData::floodFill(int32_t x, int32_t y, int32_t color) {
    if (usable(this)) image->floodFill(x, y, color, kARGB);
}

void BitmapData::colorTransform(const geom::Rectangle* area, const geom::ColorTransform* transform) {
    if (!usable(this) || !area || !transform) return;
    plat::math::Rectangle r = area->toPlatRectangle_();
    image->colorTransform(&r, plat::math::ColorMatrix(transform->toPlatColorMatrix_()));
}

void BitmapData::merge(BitmapData* source, const geom::Rectangle* sourceRect, const geom::Point* destPoint,
                       int32_t redMultiplier, int32_t greenMultiplier, int32_t blueMultiplier,
                       int32_t alphaMultiplier) {
    if (!usable(this) || !usable(source) || !sourceRect || !destPoint) return;
    plat::math::Rectangle r = sourceRect->toPlatRectangle_();
    plat::math::Vector2 at = destPoint->toPlatVector2_();
    image->merge(source->image.get(), &r, &at, redMultiplier, greenMultiplier, blueMultiplier, alphaMultiplier);
}

void BitmapData::scroll(int32_t x, int32_t y) {
    if (usable(this)) image->scroll(x, y);
}

int32_t BitmapData::threshold(BitmapData* source, const geom::Rectangle* sourceRect, const geom::Point* destPoint,
                              const rt::String& operation, int32_t thresholdValue, int32_t color, int32_t mask,
                              bool copySource) {
    // Readability is not asked of either bitmap: the test works on the images whenever they exist.
    if (!source || !source->image || !image || !sourceRect || !destPoint) return 0;
    // A start beyond the far edge of either bitmap can touch no pixel, so the count of changed
    // pixels is 0 without asking the image.
    if (sourceRect->x > source->width || sourceRect->y > source->height || destPoint->x > width ||
        destPoint->y > height)
        return 0;
    plat::math::Rectangle r = sourceRect->toPlatRectangle_();
    plat::math::Vector2 at = destPoint->toPlatVector2_();
    return image->threshold(source->image.get(), &r, &at, operation, thresholdValue, color, mask, copySource, kARGB);
}

geom::Rectangle BitmapData::getColorBoundsRect(int32_t mask, int32_t color, bool findColor) {
    // The two empty cases differ: a bitmap without usable pixels reports its full size, while a
    // search that finds nothing reports an empty rectangle.
    if (!usable(this)) return geom::Rectangle(0, 0, width, height);
    auto found = image->getColorBoundsRect(mask, color, findColor, kARGB);
    if (!found) return geom::Rectangle();
    return geom::Rectangle(found->x, found->y, found->width, found->height);
}

// The filter is not read, so the answer does not allow for any spread it causes: it is the source
// rectangle as given, or nothing when there is none.
std::optional<geom::Rectangle> BitmapData::generateFilterRect(const geom::Rectangle* sourceRect,
                                                              filters::BitmapFilter*) const {
    if (!sourceRect) return std::nullopt;
    return *sourceRect;
}

// Returns four rows of 256 counts in the order of the bytes from getPixels: alpha, red, green,
// blue. A bitmap without usable pixels gives all zeros.
std::vector<std::vector<double>> BitmapData::histogram(const geom::Rectangle* area) {
    geom::Rectangle all(0, 0, width, height);
    ByteArrayRef pixels = getPixels(area ? area : &all);
    std::vector<uint32_t> counts(4 * 256, 0);
    if (pixels) {
        const uint8_t* p = pixels->getData();
        // The byte's place within its pixel picks the row. Byte 5 with value 200 has 5 % 4 = 1,
        // the red row, and raises counter 1 * 256 + 200 = 456.
        for (int32_t i = 0; i < pixels->length; ++i) ++counts[(i % 4) * 256 + p[i]];
    }
    std::vector<std::vector<double>> result(4, std::vector<double>(256));
    for (int c = 0; c < 4; ++c)
        for (int v = 0; v < 256; ++v) result[c][v] = counts[c * 256 + v];
    return result;
}

// The result is a number or a bitmap: 0 for equal content, -1 for no other bitmap, -2 when either
// has no usable pixels, -3 and -4 for a different width or height, and otherwise a bitmap of the
// differences.
rt::Dynamic BitmapData::compare(BitmapData* other) {
    if (other == this) return 0;
    if (!other) return -1;
    if (!usable(this) || !usable(other)) return -2;
    if (width != other->width) return -3;
    if (height != other->height) return -4;
    const auto& mine = image->buffer->data;
    const auto& theirs = other->image->buffer->data;
    // Identical bytes in the same format settle the matter at once. Bytes that differ prove
    // nothing yet, so the loop below compares the colours they stand for and can still end in 0.
    if (image->get_format() == other->image->get_format() && mine && theirs &&
        mine->byteLength == theirs->byteLength &&
        std::equal(mine->data(), mine->data() + mine->byteLength, theirs->data()))
        return 0;
    rt::Ref<BitmapData> result;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const auto p = static_cast<uint32_t>(getPixel32(x, y));
            const auto q = static_cast<uint32_t>(other->getPixel32(x, y));
            if (p == q) continue;
            auto diff = [&](int shift) {
                // The channels are compared as signed numbers, so the distance is the same
                // whichever side is larger.
                return static_cast<uint32_t>(std::abs(int32_t((p >> shift) & 0xFF) - int32_t((q >> shift) & 0xFF)));
            };
            const uint32_t dr = diff(16), dg = diff(8), db = diff(0);
            uint32_t pixel;
            // A difference in colour gives an opaque pixel of the distances: 0xFF102030 against
            // 0xFF0F2030 gives 0xFF010000. When only the alpha differs the pixel is white, with
            // the alpha difference modulo 256: 0x80 against 0xFF gives 0x81.
            if (dr || dg || db) pixel = 0xFF000000u | dr << 16 | dg << 8 | db;
            else pixel = 0x00FFFFFFu | (((p >> 24) - (q >> 24)) & 0xFF) << 24;
            // Made at the first difference, so equal bitmaps cost no allocation. Pixels that agree
            // keep the fill of 0.
            if (!result) result = rt::make<BitmapData>(width, height, transparent || other->transparent, 0);
            result->setPixel32(x, y, static_cast<int32_t>(pixel));
        }
    }
    if (!result) return 0;
    return rt::Dynamic(result);
}

// The class of the second object picks the test: a point checks one pixel, a bitmap looks for a
// place where both are opaque enough, a rectangle looks for one such pixel inside it. Any other
// object gives false.
bool BitmapData::hitTest(const geom::Point& firstPoint, int32_t firstAlphaThreshold, const rt::Dynamic& secondObject,
                         const geom::Point* secondBitmapDataPoint, int32_t secondAlphaThreshold) {
    if (!usable(this)) return false;
    rt::Ref<rt::Object> object(secondObject.asObject());
    // A Bitmap stands for the bitmap data it shows. If it has none, the object becomes null and no
    // later test matches.
    if (auto* bitmap = dynamic_cast<Bitmap*>(object.get())) object = bitmap->get_bitmapData();
    if (auto* point = rt::unboxOrNull<geom::Point>(secondObject)) {
        // Cuts toward 0, so an offset of -0.5 becomes 0 and still counts as the first column.
        const double fx = std::trunc(point->x - firstPoint.x), fy = std::trunc(point->y - firstPoint.y);
        if (!rect || !rect->contains(fx, fy)) return false;
        const auto x = static_cast<int32_t>(fx), y = static_cast<int32_t>(fy);
        // Signed: a threshold of -1 is exceeded even by a transparent pixel.
        return int32_t((static_cast<uint32_t>(getPixel32(x, y)) >> 24) & 0xFF) > firstAlphaThreshold;
    }
    // The alpha has to lie strictly above the threshold: with 0 an alpha of 1 hits, and with 255
    // nothing does.
    auto alphaAbove = [](uint32_t pixel, int32_t threshold) {
        // Unsigned: a negative threshold is never exceeded.
        return (pixel >> 24) > static_cast<uint32_t>(threshold);
    };
    if (auto* other = dynamic_cast<BitmapData*>(object.get())) {
        if (!usable(other)) return false;
        // Offset of the second bitmap within this one, rounded to whole pixels. Without a second
        // point it stays 0, whatever the first point is.
        double x = 0, y = 0;
        if (secondBitmapDataPoint) {
            x = std::floor(secondBitmapDataPoint->x - firstPoint.x + 0.5);
            y = std::floor(secondBitmapDataPoint->y - firstPoint.y + 0.5);
        }
        geom::Rectangle hit(x, y, other->width, other->height);
        if (!rect || !rect->intersects(hit)) return false;
        // Works out the overlap in this bitmap's coordinates. With this one 100 wide, another 50
        // wide at x = -10 gives columns 0 to 40, and the same one at x = 80 gives the 20 columns
        // from 80 on.
        if (x < 0) hit.x = 0, hit.width = std::min<double>(other->width + x, width);
        else hit.width = std::min<double>(other->width, width - x);
        if (y < 0) hit.y = 0, hit.height = std::min<double>(other->height + y, height);
        else hit.height = std::min<double>(other->height, height - y);
        ByteArrayRef mine = getPixels(&hit);
        // The same overlap seen from the other bitmap: at x = -10 it begins at its column 10, at a
        // positive x at its column 0. Width and height stay as they are, so the two reads match
        // pixel for pixel.
        hit.x = x < 0 ? -x : 0;
        hit.y = y < 0 ? -y : 0;
        ByteArrayRef theirs = other->getPixels(&hit);
        if (!mine || !theirs) return false;
        // The loop is held to what both arrays really contain, in case a read came back smaller
        // than the overlap.
        const double pairs = hit.width * hit.height;
        const auto n = static_cast<int64_t>(
            std::min({pairs > 0 ? pairs : 0.0, double(mine->length / 4), double(theirs->length / 4)}));
        for (int64_t i = 0; i < n; ++i) {
            // Each read moves its array on by one pixel, so the two stay in step and both values
            // belong to the same place.
            const uint32_t a = mine->readUnsignedInt(), b = theirs->readUnsignedInt();
            if (alphaAbove(a, firstAlphaThreshold) && alphaAbove(b, secondAlphaThreshold)) return true;
        }
        return false;
    }
    if (auto* area = rt::unboxOrNull<geom::Rectangle>(secondObject)) {
        // Moves the rectangle into this bitmap's coordinates; the next call cuts it to the
        // bitmap's bounds.
        geom::Rectangle r(area->x - firstPoint.x, area->y - firstPoint.y, area->width, area->height);
        r.contract_(0, 0, width, height);
        // The negated test turns away NaN sizes along with an empty overlap.
        if (!(r.width > 0 && r.height > 0)) return false;
        ByteArrayRef pixels = getPixels(&r);
        if (!pixels) return false;
        // Counts in steps of one pixel and stops before an incomplete one, while the reads
        // themselves move the position.
        for (int32_t i = 0; i + 4 <= pixels->length; i += 4)
            if (alphaAbove(pixels->readUnsignedInt(), firstAlphaThreshold)) return true;
    }
    return false;
}

// Replaces each pixel with the sum of one entry from each table, indexed by the pixel's own
// channels. It works on the array that getPixels returns and writes it to the target at the end,
// so source and target may be the same bitmap.
void BitmapData::paletteMap(BitmapData* source, const geom::Rectangle* sourceRect, const geom::Point* destPoint,
                            const rt::Array* redArray, const rt::Array* greenArray, const rt::Array* blueArray,
                            const rt::Array* alphaArray) {
    if (!source || !sourceRect || !destPoint) return;
    ByteArrayRef pixels = source->getPixels(sourceRect);
    if (!pixels) return;
    const double sw = std::trunc(sourceRect->width), sh = std::trunc(sourceRect->height);
    if (!(sw > 0 && sh > 0)) return;
    // A missing table leaves its channel in place. An entry is used as a whole 32-bit value and is
    // not shifted, so a red table that maps 0x12 to 0x34 has to hold 0x00340000; an entry may just
    // as well feed another channel.
    auto entry = [](const rt::Array* array, uint32_t index, uint32_t otherwise) {
        if (!array) return otherwise;
        return static_cast<uint32_t>(array->get(static_cast<int32_t>(index)).toInt());
    };
    // setPixels below reads no more pixels than this bitmap holds: the entries after those stay unmapped.
    const auto n = static_cast<int64_t>(std::min({sw * sh, double(pixels->length / 4), double(width) * height}));
    for (int64_t i = 0; i < n; ++i) {
        pixels->position = static_cast<int32_t>(4 * i);
        const uint32_t v = pixels->readUnsignedInt();
        // The four parts are added, not combined bit by bit: entries that fill the same bits carry
        // into the next channel, and a sum past 32 bits wraps round.
        const uint32_t sum = entry(alphaArray, v >> 24, v & 0xFF000000u) + entry(redArray, (v >> 16) & 0xFF, v & 0xFF0000u) +
                             entry(greenArray, (v >> 8) & 0xFF, v & 0xFF00u) + entry(blueArray, v & 0xFF, v & 0xFFu);
        // The read has moved on by four bytes, so the position goes back for the result to replace
        // the same pixel.
        pixels->position = static_cast<int32_t>(4 * i);
        pixels->writeUnsignedInt(sum);
    }
    // setPixels counts the bytes from the position, so the array has to be at its start again.
    pixels->position = 0;
    geom::Rectangle target(destPoint->x, destPoint->y, sw, sh);
    setPixels(&target, pixels);
}

// The filter may leave its result in this bitmap, in a second one made for it, or in the source.
// The steps after the filter bring the result here whichever it was.
void BitmapData::applyFilter(BitmapData* source, const geom::Rectangle& sourceRect, const geom::Point& destPoint,
                             filters::BitmapFilter* filter) {
    if (!usable(this) || !usable(source) || !filter) return;
    // These references keep both bitmaps alive for the length of the call, whatever the filter
    // lets go of.
    rt::Ref<BitmapData> self(this);
    rt::Ref<BitmapData> from(source);
    // Without a need for a second bitmap the filter is given this one to work in.
    rt::Ref<BitmapData> second = self;
    if (filter->needSecondBitmapData_) second = rt::make<BitmapData>(width, height, true, 0);
    rt::Ref<BitmapData> copy;
    if (filter->preserveObject_) {
        // The unfiltered object, where the filter puts its result.
        copy = rt::make<BitmapData>(width, height, true, 0);
        // Has to happen before the filter runs, since the filter may overwrite the source's
        // pixels.
        copy->copyPixels(source, &sourceRect, &destPoint);
    }
    // The filter reads the source bitmap; with the source being this bitmap that is the same pixels.
    rt::Ref<BitmapData> last = filter->applyFilter_(second, from, sourceRect, destPoint);
    if (copy && last && last->image) {
        plat::math::Rectangle all(0, 0, width, height);
        plat::math::Vector2 origin(0, 0);
        // Lays the unfiltered object over the result with its alpha merged, so the effect shows
        // where the object is transparent.
        last->image->copyPixels(copy->image.get(), &all, &origin, nullptr, nullptr, true);
    }
    if (filter->needSecondBitmapData_ && last == second) {
        // The new image carries on with the version of the one it replaces. getTexture uploads
        // only a version above the last one: with 7 uploaded, an image that began again at 1 would
        // look old and the texture would keep the former pixels.
        second->image->version = image->version;
        // The image is replaced: the surface over the old bytes goes with it.
        dropSurface();
        image = second->image;
    } else if (last && last != self && last->image && last->image != image) {
        // The result landed in the source: bring it here.
        plat::math::Rectangle all(0, 0, width, height);
        plat::math::Vector2 origin(0, 0);
        image->copyPixels(last->image.get(), &all, &origin);
    }
    // Comes last, so that it marks the image this bitmap holds now, which may have been replaced
    // above.
    ImageDataUtil::markChanged(*image);
}

// Fills the bitmap with numbers from a generator that starts at the seed, so the same seed, range,
// options and size give the same pixels.
void BitmapData::noise(int32_t randomSeed, int32_t low, int32_t high, int32_t channelOptions, bool grayScale) {
    if (!usable(this)) return;
    int32_t s = randomSeed;
    auto draw = [&s]() {
        // The product is formed without a sign because it overflows on purpose; in signed
        // arithmetic that would be undefined.
        s = static_cast<int32_t>(static_cast<uint32_t>(s) * 1103515245u + 12345u);
        // Drops the low 16 bits and the sign and gives 0 to 32767. The one state whose upper part
        // is 32768 in size is brought to 0 by the remainder.
        return static_cast<int32_t>(std::trunc(std::fabs(s / 65536.0))) % 32768;
    };
    // The first number is thrown away. For seed 0 it would be 12345 / 65536 cut to 0. Leaving this
    // out would shift the sequence and change the picture for a given seed.
    draw();
    // Taken in double, since the difference of two 32-bit numbers can overflow 32 bits.
    const double range = double(high) - double(low);
    auto value = [&]() -> uint32_t {
        // A range of 0 or less gives low; every channel stays within a byte.
        const double v = range > 0 ? std::trunc(low + std::fmod(double(draw()), range)) : double(low);
        return static_cast<uint32_t>(std::clamp(v, 0.0, 255.0));
    };
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint32_t r = 0, g = 0, b = 0, a = 255;
            // Grey takes one number for each pixel and ignores the channel options, so the alpha
            // stays 255.
            if (grayScale) {
                r = g = b = value();
            } else {
                // Channels that are not chosen draw no number: a colour stays 0 and the alpha 255.
                // The order red, green, blue, alpha is part of the result, because each draw moves
                // the generator on.
                if (channelOptions & 1) r = value();
                if (channelOptions & 2) g = value();
                if (channelOptions & 4) b = value();
                if (channelOptions & 8) a = value();
            }
            setPixel32(x, y, static_cast<int32_t>(a << 24 | r << 16 | g << 8 | b));
        }
    }
}

// Hands the work to the noise generator, which writes into this bitmap. The unnamed flag and the
// unnamed array at the end are not read, so they have no influence on the picture.
void BitmapData::perlinNoise(double baseX, double baseY, int32_t numOctaves, int32_t randomSeed, bool stitch, bool,
                             int32_t channelOptions, bool grayScale, const rt::Array*) {
    if (!usable(this)) return;
    _internal::PerlinNoise noise(randomSeed, numOctaves, channelOptions, grayScale, 0.5, stitch, 0.15);
    noise.fill(this, baseX, baseY, 0);
}

}  // namespace kite::display
