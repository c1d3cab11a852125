/*
 * Makes, adopts, copies and releases the pixels behind a bitmap, lends them to cairo and registers
 * the class with the runtime. Pixels enter through the constructor or fromImage_, and both leave a
 * premultiplied BGRA image that is readable and valid; fromTexture instead leaves a valid bitmap
 * with no image. getSurface lays a cairo surface over the image's bytes on demand, and whoever
 * draws through it must then call surfaceChanged_. The image's version ties the two sides
 * together: surfaceVersion_ records the version cairo last knew, and a mismatch means the bytes
 * were written some other way.
 */
#include "kite/display/BitmapData.h"

#include <algorithm>
#include <bit>

#include "kite/display3D/IndexBuffer3D.h"
#include "kite/display3D/VertexBuffer3D.h"
#include "kite/display3D/textures/TextureBase.h"
#include "kite/filters/BitmapFilter.h"
#include "plat/graphics/ImageBuffer.h"
#include "plat/graphics/RenderContext.h"
#include "plat/graphics/_internal/ImageDataUtil.h"
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Thrown.h"

namespace kite::display {

// Premultiplied BGRA bytes are cairo's native-endian ARGB32 words only on a little-endian host.
static_assert(std::endian::native == std::endian::little, "BGRA bytes are cairo ARGB32 words on little-endian hosts");

namespace native = plat::_internal::backend::native;
using plat::graphics::ImageBuffer;
using plat::graphics::PixelFormat;
using plat::graphics::_internal::ImageDataUtil;

// Negative sides are clamped to 0 first, so every later size test and the rectangle see the
// clamped members, not the arguments. Sizes are checked before the pixel array is made, and the
// flags are raised last, once the image exists.
BitmapData::BitmapData(int32_t width, int32_t height, bool transparent, int32_t fillColor)
    : height(std::max(height, 0)), transparent(transparent), width(std::max(width, 0)) {
    rect = geom::Rectangle(0, 0, this->width, this->height);
    textureWidth_ = this->width;
    textureHeight_ = this->height;
    // Leaves isValid_ and readable false and image null. fromImage and clone rely on this: they
    // make a 0 × 0 bitmap as an empty shell and fill in its state themselves.
    if (this->width < 1 || this->height < 1) return;
    // The byte count is 64-bit; a size past the image limits is refused before anything is allocated.
    if (!sizeAllowed_(this->width, this->height))
        rt::throwValue(rt::String("Invalid constructor arguments for UInt8Array"));
    // Unsigned, so that shifting right by 24 yields the alpha alone; the default -1 gives 255
    // here, where a signed shift would give -1.
    auto color = static_cast<uint32_t>(fillColor);
    if (transparent) {
        // A fully transparent premultiplied pixel has no colour, so 0x00FF0000 becomes 0 and the
        // fill below is skipped.
        if ((color >> 24) == 0) color = 0;
    } else {
        // The alpha passed in is overridden: 0x00336699 becomes 0xFF336699. The value is therefore
        // never 0 for an opaque bitmap, and the fill below always runs.
        color |= 0xFF000000u;
    }
    // Rotates ARGB into the RGBA order named in the fillRect call: 0x80FF0000 becomes 0xFF000080.
    const uint32_t rgba = (color << 8) | (color >> 24);
    // The product is computed in 32 bits, which holds only because the size check came first: at
    // the limit of 2^26 pixels it is 2^28 bytes.
    plat::utils::UInt8Array bytes(this->width * this->height * 4);
    auto buffer = rt::make<ImageBuffer>(bytes, this->width, this->height, 32, PixelFormat::BGRA32);
    // getSurface refuses a buffer without this flag, since cairo's ARGB32 format expects
    // premultiplied colour.
    buffer->premultiplied = true;
    image = rt::make<Image>(buffer, 0, 0, this->width, this->height);
    // A zero colour needs no fill, as the new array already holds zero bytes.
    if (rgba != 0) {
        plat::math::Rectangle all = image->get_rect();
        image->fillRect(&all, static_cast<int32_t>(rgba), PixelFormat::RGBA32);
    }
    image->set_transparent(transparent);
    isValid_ = true;
    readable = true;
}

// Defined here rather than in the header, where the buffer, texture and render context types held
// by reference are only forward-declared; this file includes their definitions.
BitmapData::~BitmapData() = default;

bool BitmapData::sizeAllowed_(int64_t width, int64_t height) { return ImageDataUtil::sizeAllowed(width, height); }

// The image is shared, not copied: the caller's object itself is converted to premultiplied BGRA
// and given the transparency, and later pixel writes show through both. A caller that wants to
// keep its image apart passes a clone, as clone() does. Null comes back for a missing image or one
// without a buffer.
rt::Ref<BitmapData> BitmapData::fromImage(const rt::Ref<Image>& image, bool transparent) {
    if (!image || !image->buffer) return nullptr;
    auto bitmap = rt::make<BitmapData>(0, 0, transparent, 0);
    bitmap->fromImage_(image);
    image->set_transparent(transparent);
    return bitmap->image ? bitmap : nullptr;
}

rt::Ref<BitmapData> BitmapData::fromTexture(const TextureRef& texture) {
    if (!texture) return nullptr;
    // The constructor is used for its size, rectangle and validity; the image it makes is dropped
    // a few lines below. A texture of at least 1 × 1 thus gives a valid bitmap, while one past the
    // image limits throws.
    auto bitmap = rt::make<BitmapData>(texture->width_, texture->height_, true, 0);
    // With readable false and no image, getSurface returns an empty surface, and clone takes the
    // branch that shares the texture.
    bitmap->readable = false;
    bitmap->texture_ = texture;
    bitmap->textureContext_ = texture->textureContext_;
    bitmap->image = nullptr;
    bitmap->dropSurface();
    return bitmap;
}

// Takes over the reference and sets every size from the new image, so the previous width, height
// and rectangle do not matter. The transparent flag is left as it was; fromImage sets it through
// the constructor. An image without a buffer changes nothing, not even the flags.
void BitmapData::fromImage_(const rt::Ref<Image>& newImage) {
    if (!newImage || !newImage->buffer) return;
    // Another picture must reach the GPU even when its version is not past the last upload.
    if (newImage != image) {
        // The surface aliases the old image's bytes, so it goes before the image is replaced.
        // Adopting the same image again keeps it, and getSurface still compares the byte pointer
        // on its next call.
        dropSurface();
        textureVersion_ = -1;
    }
    image = newImage;
    width = image->width;
    height = image->height;
    rect = geom::Rectangle(0, 0, width, height);
    textureWidth_ = width;
    textureHeight_ = height;
    image->set_format(PixelFormat::BGRA32);
    image->set_premultiplied(true);
    // Also makes a bitmap readable again after disposeImage or dispose, since both flags are set
    // whatever they were.
    readable = true;
    isValid_ = true;
}

// Walks the buffer from its first byte as one unbroken run of 4-byte pixels, pairing each with the
// next byte of the plane. Reading moves the plane's position on by the number of pixels changed.
void BitmapData::applyAlpha_(const ByteArrayRef& alpha) {
    if (!image || !image->buffer || !alpha) return;
    const plat::utils::UInt8Array& data = image->buffer->data;
    if (!data) return;
    // The smallest of three bounds wins: whole pixels in the byte array, pixels in the buffer's
    // dimensions and, on the next line, alpha bytes left. A 2 × 2 image with 3 bytes left changes
    // three pixels and keeps the fourth. The product is 64-bit so large dimensions cannot overflow
    // it.
    const int64_t pixels = std::min<int64_t>(data->byteLength / 4, int64_t{image->buffer->width} * image->buffer->height);
    const int64_t count = std::min<int64_t>(pixels, alpha->get_bytesAvailable());
    uint8_t* p = data->data();
    for (int64_t i = 0; i < count; ++i, p += 4) {
        // With alpha 128, the bytes B 200, G 100, R 50, A 255 become 128, 100, 50, 128: colours
        // are capped, not rescaled.
        const auto a = static_cast<uint8_t>(alpha->readUnsignedByte());
        // The colour bytes are kept (premultiplied already), but none may stand above its alpha.
        p[0] = std::min(p[0], a);
        p[1] = std::min(p[1], a);
        p[2] = std::min(p[2], a);
        p[3] = a;
    }
    // The bytes were written directly, so the image has to be told; otherwise a cairo surface
    // already made would not be marked dirty.
    ImageDataUtil::markChanged(*image);
}

// Chooses by state: an invalid bitmap gives a new one of the same size, a texture-only one gives a
// second holder of the same texture, and one with an image gets its own copy of the pixels. The
// transforms are carried over in every case.
rt::Ref<BitmapData> BitmapData::clone() {
    rt::Ref<BitmapData> copy;
    if (!isValid_) {
        copy = rt::make<BitmapData>(width, height, transparent, 0);
    } else if (!readable && !image) {
        // Made at 0 × 0 so that no pixels are allocated for a bitmap that has none; the real size
        // is then written into the fields directly.
        copy = rt::make<BitmapData>(0, 0, transparent, 0);
        copy->width = width;
        copy->height = height;
        copy->textureWidth_ = textureWidth_;
        copy->textureHeight_ = textureHeight_;
        copy->rect = rect;
        copy->framebuffer_ = framebuffer_;
        copy->framebufferContext_ = framebufferContext_;
        // Both bitmaps now refer to one texture, so GPU drawing into it through either appears in
        // both.
        copy->texture_ = texture_;
        copy->textureContext_ = textureContext_;
        copy->isValid_ = true;
    } else {
        // Cloning first matters, because fromImage adopts what it is given. The copy comes out
        // readable even when this bitmap had been through disposeImage.
        copy = fromImage(image->clone(), transparent);
        if (!copy) copy = rt::make<BitmapData>(0, 0, transparent, 0);
    }
    copy->worldTransform_ = worldTransform_;
    copy->renderTransform_ = renderTransform_;
    return copy;
}

// Drops this object's own references; an image or texture that something else still holds lives
// on. Afterwards the bitmap is invalid and has no rectangle, which is why resize_ and getBounds_
// test rect before using it. A second call changes nothing.
void BitmapData::dispose() {
    dropSurface();
    image = nullptr;
    width = height = 0;
    rect.reset();
    isValid_ = false;
    readable = false;
    vertexBuffer_ = nullptr;
    framebuffer_ = 0;
    framebufferContext_ = nullptr;
    texture_ = nullptr;
    textureContext_ = nullptr;
}

// Changes the recorded sizes only: the image, its bytes and the texture stay as they are.
void BitmapData::resize_(int32_t newWidth, int32_t newHeight) {
    width = newWidth;
    height = newHeight;
    // A disposed bitmap has no rectangle and does not gain one here.
    if (rect) rect->width = newWidth, rect->height = newHeight;
    textureWidth_ = newWidth;
    textureHeight_ = newHeight;
}

// Returns a reference to the member, which a later call or dropSurface may empty or replace. An
// empty handle is a normal result that callers must test for: it means the bitmap is unreadable,
// has no bytes, has an unsuitable buffer or was refused by cairo.
const BitmapData::Surface& BitmapData::getSurface() {
    // Both are tested because disposeImage clears readable but keeps the image.
    const ImageBuffer* buffer = readable && image ? image->buffer.get() : nullptr;
    const uint8_t* pixels = buffer && buffer->data ? buffer->data->data() : nullptr;
    // A surface over other bytes than the image's current ones would write freed memory: it goes.
    if (!pixels || pixels != surfacePixels_) dropSurface();
    if (!pixels) return surface_;
    if (!surface_) {
        const int64_t stride = buffer->get_stride();
        // The bytes must already be in cairo's layout, since nothing is converted here. The length
        // test stops cairo from running past the array: a stride of 400 and a height of 50 need
        // 20000 bytes.
        if (buffer->format != PixelFormat::BGRA32 || !buffer->premultiplied || buffer->bitsPerPixel != 32 ||
            int64_t{buffer->data->byteLength} < stride * buffer->height)
            return surface_;
        // The surface holds the bytes' storage, so it outlives neither them nor they it.
        rt::Ref<plat::utils::BytesData> storage = buffer->data->buffer->b;
        surface_ = native::plat_cairo_image_surface_create_for_data(const_cast<uint8_t*>(pixels), buffer->width,
                                                                    buffer->height, static_cast<int>(stride),
                                                                    [storage] {});
        // surfacePixels_ stays null on failure, so the next call tries again.
        if (!surface_) return surface_;
        surfacePixels_ = pixels;
        surfaceVersion_ = image->version;
    } else if (surfaceVersion_ != image->version) {
        // Cairo may hold cached state about the surface and must hear of writes made behind it.
        // Two setPixel32 calls that take the image version from 5 to 7 cause one mark here, after
        // which surfaceVersion_ is 7.
        native::plat_cairo_surface_mark_dirty(surface_);
        surfaceVersion_ = image->version;
    }
    return surface_;
}

// Call after drawing through the surface and before anything else reads the bytes. Without a
// surface or an image it does nothing.
void BitmapData::surfaceChanged_() {
    if (!surface_ || !image) return;
    // Comes first, so that pending cairo drawing is in the bytes before the image is announced as
    // changed.
    native::plat_cairo_surface_flush(surface_);
    ImageDataUtil::markChanged(*image);
    // Records cairo's own drawing as known; otherwise the next getSurface would take it for an
    // outside write and mark the surface dirty.
    surfaceVersion_ = image->version;
}

// Clearing the pointer along with the handle makes the next getSurface build anew. surfaceVersion_
// can stay stale, because it is set again whenever a surface is made.
void BitmapData::dropSurface() {
    surface_.reset();
    surfacePixels_ = nullptr;
}

// The box is worked out apart and then handed to the target's expand_, so a caller can gather the
// bounds of several drawables in one rectangle. A disposed bitmap contributes a default rectangle
// under the same matrix.
void BitmapData::getBounds_(geom::Rectangle& target, const geom::Matrix& matrix) {
    geom::Rectangle box;
    (rect ? *rect : geom::Rectangle()).transform_(box, matrix);
    target.expand_(box.x, box.y, box.width, box.height);
}

// Both flags are ignored: a bitmap has no children, and its transforms simply go back to identity.
void BitmapData::update_(bool, bool) { updateTransforms_(nullptr); }

// A bitmap has no transform of its own, so the world transform is the override or identity, never
// a product with the old value. The render transform always equals it.
void BitmapData::updateTransforms_(const geom::Matrix* overrideTransform) {
    if (overrideTransform) worldTransform_ = *overrideTransform;
    else worldTransform_.identity();
    renderTransform_ = worldTransform_;
}

}  // namespace kite::display

namespace kite::display {

void BitmapData::registerClass() {
    using B = BitmapData;
    // stageContext3D_ is a replaceable static, so a runtime reset has to put the default back or a
    // replacement would survive into the next run.
    rt::Registry::addResetHook([] { stageContext3D_ = defaultStageContext3D_; });
    // The strings are the names the runtime sees, with a leading double underscore where C++ has a
    // trailing one. Each defaults list covers the last parameters and repeats the header's default
    // arguments, so the two must change together. The constructor's two defaults leave width and
    // height required and give a transparent bitmap filled with -1, opaque white.
    rt::ClassBuilder<B>("kite.display.BitmapData")
        .constructor<int32_t, int32_t, bool, int32_t>(rt::defaults(true, -1))
        .field("height", &B::height)
        .field("image", &B::image)
        .field("readable", &B::readable)
        .field("rect", &B::rect)
        .field("transparent", &B::transparent)
        .field("width", &B::width)
        .field("__blendMode", &B::blendMode_)
        .field("__drawableType", &B::drawableType_)
        .field("__isMask", &B::isMask_)
        .field("__isValid", &B::isValid_)
        .field("__renderable", &B::renderable_)
        .field("__renderTransform", &B::renderTransform_)
        .field("__textureHeight", &B::textureHeight_)
        .field("__textureVersion", &B::textureVersion_)
        .field("__textureWidth", &B::textureWidth_)
        .field("__texture", &B::texture_)
        .field("__uvRect", &B::uvRect_)
        .field("__vertexBufferGrid", &B::vertexBufferGrid_)
        .field("__vertexBufferHeight", &B::vertexBufferHeight_)
        .field("__vertexBufferScaleX", &B::vertexBufferScaleX_)
        .field("__vertexBufferScaleY", &B::vertexBufferScaleY_)
        .field("__vertexBufferWidth", &B::vertexBufferWidth_)
        .field("__indexBufferGrid", &B::indexBufferGrid_)
        .field("__framebuffer", &B::framebuffer_)
        .field("__framebufferContext", &B::framebufferContext_)
        .field("__stencilBuffer", &B::stencilBuffer_)
        .field("__textureContext", &B::textureContext_)
        .field("__vertexBuffer", &B::vertexBuffer_)
        .field("__vertexBufferContext", &B::vertexBufferContext_)
        .field("__vertexBufferData", &B::vertexBufferData_)
        .field("__indexBuffer", &B::indexBuffer_)
        .field("__indexBufferContext", &B::indexBufferContext_)
        .field("__indexBufferData", &B::indexBufferData_)
        .field("__worldAlpha", &B::worldAlpha_)
        .field("__worldColorTransform", &B::worldColorTransform_)
        .field("__worldTransform", &B::worldTransform_)
        .staticConstant("VERTEX_BUFFER_STRIDE", VERTEX_BUFFER_STRIDE)
        .staticMethod("fromImage", &B::fromImage, rt::defaults(true))
        .staticMethod("fromTexture", &B::fromTexture)
        .method("__fromImage", &B::fromImage_)
        .method("__applyAlpha", &B::applyAlpha_)
        .method("clone", &B::clone)
        .method("dispose", &B::dispose)
        .method("disposeImage", &B::disposeImage)
        .method("lock", &B::lock)
        .method("unlock", &B::unlock, rt::defaults(static_cast<const geom::Rectangle*>(nullptr)))
        .method("__sync", [](B&) {})
        .method("__resize", &B::resize_)
        .method("getPixel", &B::getPixel)
        .method("getPixel32", &B::getPixel32)
        .method("setPixel", &B::setPixel, rt::wrapInts)
        .method("setPixel32", &B::setPixel32, rt::wrapInts)
        .method("getPixels", &B::getPixels)
        .method("setPixels", &B::setPixels)
        .method("getVector", &B::getVector)
        .method("setVector", &B::setVector)
        .method("copyPixels", &B::copyPixels, rt::defaults(static_cast<B*>(nullptr), static_cast<const geom::Point*>(nullptr), false))
        .method("copyChannel", &B::copyChannel)
        .method("fillRect", &B::fillRect, rt::wrapInts)
        .method("__fillRect", &B::fillRect_, rt::wrapInts)
        .method("floodFill", &B::floodFill, rt::wrapInts)
        .method("colorTransform", &B::colorTransform)
        .method("merge", &B::merge)
        .method("scroll", &B::scroll)
        .method("threshold", &B::threshold, rt::defaults(0, -1, false), rt::wrapInts)
        .method("getColorBoundsRect", &B::getColorBoundsRect, rt::defaults(true), rt::wrapInts)
        .method("generateFilterRect", &B::generateFilterRect)
        .method("histogram", [](B& self, const geom::Rectangle* rect) {
            // Wraps the C++ result, nested vectors of doubles, in runtime arrays, keeping the
            // channel order of alpha, red, green, blue.
            auto counts = self.histogram(rect);
            auto result = rt::make<rt::Array>();
            for (auto& channel : counts) {
                auto list = rt::make<rt::Array>();
                // Counts leave as integers, so a bin of 12.0 reaches the runtime as 12.
                for (double n : channel) list->push(rt::Dynamic(static_cast<int32_t>(n)));
                result->push(rt::Dynamic(list));
            }
            return result;
        }, rt::defaults(static_cast<const geom::Rectangle*>(nullptr)))
        .method("compare", &B::compare)
        .method("hitTest", &B::hitTest, rt::defaults(static_cast<const geom::Point*>(nullptr), 1),
                rt::skipsMissing)  // a missing first point: false
        .method("paletteMap", &B::paletteMap,
                rt::defaults(static_cast<const rt::Array*>(nullptr), static_cast<const rt::Array*>(nullptr),
                             static_cast<const rt::Array*>(nullptr), static_cast<const rt::Array*>(nullptr)))
        .method("applyFilter", &B::applyFilter, rt::skipsMissing)  // a missing rectangle or point: nothing
        .method("noise", &B::noise, rt::defaults(0, 255, 7, false))
        .method("perlinNoise", &B::perlinNoise, rt::defaults(7, false, static_cast<const rt::Array*>(nullptr)))
        .method("getTexture", &B::getTexture)
        .method("getVertexBuffer", &B::getVertexBuffer,
                rt::defaults(static_cast<const geom::Rectangle*>(nullptr), static_cast<DisplayObject*>(nullptr)))
        .method("getIndexBuffer", &B::getIndexBuffer, rt::defaults(static_cast<const geom::Rectangle*>(nullptr)))
        .method("__setUVRect", &B::setUVRect_)
        .method("__drawGL", [](B& self, IBitmapDrawable* source, OpenGLRenderer* renderer) { self.drawGL_(source, renderer); })
        .method("draw", &B::draw,
                rt::defaults(static_cast<const geom::Matrix*>(nullptr), static_cast<const geom::ColorTransform*>(nullptr),
                             std::optional<BlendMode>(), static_cast<const geom::Rectangle*>(nullptr), false))
        .method("drawWithQuality", &B::drawWithQuality,
                rt::defaults(static_cast<const geom::Matrix*>(nullptr), static_cast<const geom::ColorTransform*>(nullptr),
                             std::optional<BlendMode>(), static_cast<const geom::Rectangle*>(nullptr), false,
                             std::optional<StageQuality>()))
        .method("encode", &B::encode, rt::defaults(ByteArrayRef()))
        .staticMethod("fromBase64", &B::fromBase64)
        .staticMethod("fromBytes", &B::fromBytes, rt::defaults(ByteArrayRef()))
        .staticMethod("fromFile", &B::fromFile)
        .staticMethod("loadFromBase64", &B::loadFromBase64)
        .staticMethod("loadFromBytes", &B::loadFromBytes, rt::defaults(ByteArrayRef()))
        .staticMethod("loadFromFile", &B::loadFromFile)
        .method("__fromBase64", &B::fromBase64_)
        .method("__fromBytes", &B::fromBytes_, rt::defaults(ByteArrayRef()))
        .method("__fromFile", &B::fromFile_)
        .method("__loadFromBase64", &B::loadFromBase64_)
        .method("__loadFromBytes", &B::loadFromBytes_, rt::defaults(ByteArrayRef()))
        .method("__loadFromFile", &B::loadFromFile_)
        .method("__getBounds", &B::getBounds_)
        .method("__update", &B::update_)
        .method("__updateTransforms", &B::updateTransforms_, rt::defaults(static_cast<const geom::Matrix*>(nullptr)));
}

}  // namespace kite::display
