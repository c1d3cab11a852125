// The pixel front ends of images: defaults, argument tests and clipping, then the pixel-operations library.
#include "plat/graphics/_internal/ImageDataUtil.h"
#include "plat/graphics/Image.h"

namespace plat::graphics {

using plat::graphics::_internal::ImageDataUtil;

namespace {

// True only with both a buffer and type DATA. The methods that take a rectangle to clip test the
// two apart instead, so for another type the caller's rectangle is still clipped although no pixel
// changes.
bool isData(const Image& image) { return image.buffer && image.type == ImageType::DATA; }

}  // namespace

// Cuts r in place to the image's area and answers r itself, or null when nothing is left. The
// caller's rectangle may already be changed when null comes back. In an image 10 wide, x -3 with
// width 8 becomes x 0 with width 5.
math::Rectangle* Image::clipRect_(math::Rectangle* r) const {
    if (!r) return nullptr;
    if (r->x < 0) {
        r->width += r->x;
        r->x = 0;
        if (r->width <= 0) return nullptr;
    }
    if (r->y < 0) {
        r->height += r->y;
        r->y = 0;
        if (r->height <= 0) return nullptr;
    }
    // Runs after the left edge is settled, so x is no longer negative. In an image 10 wide, x 7
    // with width 8 is cut to 3, while x 10 is cut to 0 and answers null.
    if (r->x + r->width >= width) {
        r->width = width - r->x;
        if (r->width <= 0) return nullptr;
    }
    if (r->y + r->height >= height) {
        r->height = height - r->y;
        if (r->height <= 0) return nullptr;
    }
    // NaN fails every test above and would pass through: it clips to nothing.
    if (!(r->width > 0) || !(r->height > 0) || !(r->x >= 0) || !(r->y >= 0)) return nullptr;
    return r;
}

void Image::colorTransform(math::Rectangle* rect, const math::ColorMatrix& colorMatrix) {
    // A null rect also comes back null from clipRect_, so the dereference below is reached only
    // with a rectangle that has an area.
    if (!buffer || !clipRect_(rect)) return;
    if (type == ImageType::DATA) ImageDataUtil::colorTransform(*this, *rect, colorMatrix);
}

void Image::copyChannel(Image* sourceImage, math::Rectangle* sourceRect, math::Vector2* destPoint,
                        ImageChannel sourceChannel, ImageChannel destChannel) {
    if (!buffer || !sourceImage || !destPoint || !clipRect_(sourceRect)) return;
    // A buffer without transparency takes no alpha, so a copy into its alpha channel does nothing.
    if (destChannel == ImageChannel::ALPHA && !buffer->transparent) return;
    if (sourceRect->width <= 0 || sourceRect->height <= 0) return;
    // The clip above measured against this image, so a smaller source needs its own cut: with a
    // source 4 wide, x 1 and width 8 become width 3.
    if (sourceRect->x + sourceRect->width > sourceImage->width) sourceRect->width = sourceImage->width - sourceRect->x;
    if (sourceRect->y + sourceRect->height > sourceImage->height)
        sourceRect->height = sourceImage->height - sourceRect->y;
    if (type == ImageType::DATA) {
        ImageDataUtil::copyChannel(*this, *sourceImage, *sourceRect, *destPoint, static_cast<int32_t>(sourceChannel),
                                   static_cast<int32_t>(destChannel));
    }
}

// Clips sourceRect and destPoint in place, first to the source and then to this image, and leaves
// the pixel work to ImageDataUtil. Callers that need their rectangle or point afterwards must pass
// copies, as scroll does with its locals.
void Image::copyPixels(Image* sourceImage, math::Rectangle* sourceRect, math::Vector2* destPoint, Image* alphaImage,
                       math::Vector2* alphaPoint, bool mergeAlpha) {
    if (!buffer || !sourceImage || !sourceRect || !destPoint) return;
    auto& r = *sourceRect;
    auto& p = *destPoint;
    // Written as negated comparisons so that a NaN width or height also ends the call.
    if (!(r.width > 0) || !(r.height > 0) || width < 1 || height < 1) return;
    if (r.x + r.width > sourceImage->width) r.width = sourceImage->width - r.x;
    if (r.y + r.height > sourceImage->height) r.height = sourceImage->height - r.y;
    if (r.x < 0) {
        r.width += r.x;
        r.x = 0;
    }
    if (r.y < 0) {
        r.height += r.y;
        r.y = 0;
    }
    // The far edge is cut before a negative destination is moved. In an image 10 wide, p.x -2 with
    // width 20 is cut to 12; the step for negative p.x then leaves width 10, starting 2 columns
    // further into the source.
    if (p.x + r.width > width) r.width = width - p.x;
    if (p.y + r.height > height) r.height = height - p.y;
    if (p.x < 0) {
        r.width += p.x;
        // Subtracting the negative p.x moves the source start to the right by the columns that are
        // lost, so this has to come before p.x is set to 0.
        r.x -= p.x;
        p.x = 0;
    }
    if (p.y < 0) {
        r.height += p.y;
        r.y -= p.y;
        p.y = 0;
    }
    // Holds a reference for the whole call, which also keeps the clone made below alive until the
    // copy is done.
    rt::Ref<Image> source(sourceImage);
    // A copy onto itself whose areas overlap reads from the pixels as they were.
    if (sourceImage == this && p.x < r.x + r.width && p.y < r.y + r.height) source = clone();
    // The source's own alpha already takes part in the copy. Used again as a mask at the same
    // place it would count twice: an alpha of 128 would become about 64.
    if (alphaImage == sourceImage && (!alphaPoint || (alphaPoint->x == 0 && alphaPoint->y == 0))) {
        alphaImage = nullptr;
        alphaPoint = nullptr;
    }
    if (type == ImageType::DATA) ImageDataUtil::copyPixels(*this, *source, r, p, alphaImage, alphaPoint, mergeAlpha);
}

void Image::fillRect(math::Rectangle* rect, int32_t color, PixelFormat format) {
    if (!buffer || !clipRect_(rect)) return;
    // A buffer whose data is empty has nothing to fill; the rectangle has been clipped by this
    // point all the same.
    if (buffer->data && buffer->data->byteLength == 0) return;
    if (type == ImageType::DATA) ImageDataUtil::fillRect(*this, *rect, color, format);
}

void Image::floodFill(int32_t fx, int32_t fy, int32_t color, PixelFormat format) {
    if (isData(*this)) ImageDataUtil::floodFill(*this, fx, fy, color, format);
}

std::optional<math::Rectangle> Image::getColorBoundsRect(int32_t mask, int32_t color, bool findColor,
                                                         PixelFormat format) {
    if (!buffer) return std::nullopt;
    if (type != ImageType::DATA) return std::nullopt;
    return ImageDataUtil::getColorBoundsRect(*this, mask, color, findColor, format);
}

int32_t Image::getPixel(int32_t px, int32_t py, PixelFormat format) const {
    // The bounds are the image's own, not the buffer's, because the offsets into the buffer are
    // added later. A position outside answers 0, which a caller cannot tell from a pixel whose
    // value is 0.
    if (!isData(*this) || px < 0 || py < 0 || px >= width || py >= height) return 0;
    return ImageDataUtil::getPixel(*this, px, py, format);
}

int32_t Image::getPixel32(int32_t px, int32_t py, PixelFormat format) const {
    if (!isData(*this) || px < 0 || py < 0 || px >= width || py >= height) return 0;
    return ImageDataUtil::getPixel32(*this, px, py, format);
}

rt::Ref<utils::Bytes> Image::getPixels(math::Rectangle* rect, PixelFormat format) {
    // The rectangle is not clipped here but goes to the library as given. Null means there was no
    // DATA image or no rectangle, so callers must test the result.
    if (!isData(*this) || !rect) return nullptr;
    return ImageDataUtil::getPixels(*this, *rect, format);
}

void Image::merge(Image* sourceImage, math::Rectangle* sourceRect, math::Vector2* destPoint, int32_t redMultiplier,
                  int32_t greenMultiplier, int32_t blueMultiplier, int32_t alphaMultiplier) {
    if (!isData(*this) || !sourceImage || !sourceRect || !destPoint) return;
    ImageDataUtil::merge(*this, *sourceImage, *sourceRect, *destPoint, redMultiplier, greenMultiplier, blueMultiplier,
                         alphaMultiplier);
}

// ImageDataUtil::resize is called while the image and buffer still carry the old size and offsets;
// they are overwritten afterwards. For another image type only the recorded sizes change. The
// buffer's size changes too, so another image over the same buffer is affected.
void Image::resize(int32_t newWidth, int32_t newHeight) {
    if (!buffer) return;
    if (type == ImageType::DATA) ImageDataUtil::resize(*this, newWidth, newHeight);
    buffer->width = newWidth;
    buffer->height = newHeight;
    width = newWidth;
    height = newHeight;
    // The new size is that of the buffer, so the image has to start at the buffer's first pixel
    // again.
    offsetX = 0;
    offsetY = 0;
}

// Copies the image onto itself at (sx, sy) and lets copyPixels do the clipping. With a rectangle
// of 10 columns from 0 and sx 3, 7 columns land at x 3, and columns 0 to 2 keep their old pixels.
void Image::scroll(int32_t sx, int32_t sy) {
    if (!isData(*this)) return;
    math::Rectangle r = get_rect();
    math::Vector2 p(sx, sy);
    copyPixels(this, &r, &p);
}

void Image::setPixel(int32_t px, int32_t py, int32_t color, PixelFormat format) {
    if (!isData(*this) || px < 0 || py < 0 || px >= width || py >= height) return;
    ImageDataUtil::setPixel(*this, px, py, color, format);
}

void Image::setPixel32(int32_t px, int32_t py, int32_t color, PixelFormat format) {
    if (!isData(*this) || px < 0 || py < 0 || px >= width || py >= height) return;
    ImageDataUtil::setPixel32(*this, px, py, color, format);
}

void Image::setPixels(math::Rectangle* rect, const utils::BytePointerData* bytePointer, PixelFormat format,
                      int32_t endian) {
    if (!buffer || !clipRect_(rect)) return;
    // Without a byte pointer, or with one that has no bytes, the library is still called, with an
    // empty span and offset 0.
    std::span<const uint8_t> bytes;
    int64_t offset = 0;
    if (bytePointer && bytePointer->bytes) {
        bytes = bytePointer->bytes->span();
        offset = bytePointer->offset;
    }
    // Only the value BIG selects big-endian reading; every other number counts as little.
    if (type == ImageType::DATA) ImageDataUtil::setPixels(*this, *rect, bytes, offset, format, endian == system::Endian::BIG);
}

int32_t Image::threshold(Image* sourceImage, math::Rectangle* sourceRect, math::Vector2* destPoint,
                         const rt::String& operation, int32_t thresholdValue, int32_t color, int32_t mask,
                         bool copySource, PixelFormat format) {
    // A missing argument answers 0 and changes nothing.
    if (!isData(*this) || !sourceImage || !sourceRect || !destPoint) return 0;
    return ImageDataUtil::threshold(*this, *sourceImage, *sourceRect, *destPoint, operation, thresholdValue, color,
                                    mask, copySource, format);
}

}  // namespace plat::graphics
