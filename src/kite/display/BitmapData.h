#pragma once
// A pixel surface: one platform image of width × height premultiplied BGRA pixels, with a cairo surface
// over those very bytes (made on first use) and a GPU texture with quad or scale-9 geometry (made per
// render context). The pixel API takes and gives 32-bit ARGB colours (0xAARRGGBB) that are not
// premultiplied.
//
// States: empty (no image, invalid), readable (image, readable, valid), unreadable with its image kept
// (after disposeImage, until the next upload drops it), texture-only (no image, valid) and disposed.
// CPU pixel operations act only while readable; getTexture needs only validity.
//
// The cairo surface aliases the image buffer's bytes and holds a reference to them, so a cairo context
// made on it never outlives the memory it draws into. Whoever draws through the surface flushes it and
// raises the image version (surfaceChanged_); the surface notices image writes by that version.
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>

#include "kite/display/BlendMode.h"
#include "kite/display/IBitmapDrawable.h"
#include "kite/display/StageQuality.h"
#include "kite/geom/ColorTransform.h"
#include "kite/geom/Matrix.h"
#include "kite/geom/Point.h"
#include "kite/geom/Rectangle.h"
#include "kite/utils/ByteArray.h"
#include "kite/Vector.h"
#include "plat/_internal/backend/native/CairoSurface.h"
#include "plat/graphics/Image.h"
#include "plat/utils/LayoutField.h"
#include "plat/utils/TypedArray.h"
#include "runtime/Object.h"

namespace plat::app {
class Future;
}
namespace plat::graphics {
class RenderContext;
}
namespace plat::graphics::cairo {
class Cairo;
}
namespace kite::filters {
class BitmapFilter;
}
namespace kite::display3D {
class Context3D;
class IndexBuffer3D;
class VertexBuffer3D;
namespace textures {
class TextureBase;
}
}  // namespace kite::display3D

namespace kite::display {

class DisplayObject;
class OpenGLRenderer;

// What `draw` hands a renderer: the source's placement and the renderer fields it sets.
struct BitmapDrawState {
    geom::Matrix worldTransform;
    double worldAlpha = 1;
    geom::ColorTransform worldColorTransform;
    std::optional<BlendMode> overrideBlendMode;
    bool allowSmoothing = false;
    // A clip in the target's pixels, or null; clipMatrix (the inverse of worldTransform) places it when it is
    // pushed as a mask rectangle under worldTransform.
    const geom::Rectangle* clipRect = nullptr;
    const geom::Matrix* clipMatrix = nullptr;
};

class BitmapData : public rt::Object, public IBitmapDrawable {
public:
    using Image = plat::graphics::Image;
    using Surface = plat::_internal::backend::native::CairoSurfaceHandle;
    using ByteArrayRef = utils::ByteArray::Ref;
    using TextureRef = rt::Ref<display3D::textures::TextureBase>;
    using ContextRef = rt::Ref<plat::graphics::RenderContext>;

    static constexpr int32_t VERTEX_BUFFER_STRIDE = 14;

    using DrawState = BitmapDrawState;

    // A bitmap of at least 1 × 1 gets an image filled with the colour (opaque when not transparent); a
    // smaller one has no image. A size past the image limits throws the typed-array message before
    // allocating.
    BitmapData(int32_t width, int32_t height, bool transparent = true, int32_t fillColor = -1);
    ~BitmapData() override;

    // Whether the constructor makes pixels of the size rather than refusing it: no side past 16384 and
    // no more than 2^26 pixels in all (the image limits). The one bound for everything that sizes a
    // bitmap from outside data: renderers ask before they make a raster, the player before it takes a
    // design size.
    static bool sizeAllowed_(int64_t width, int64_t height);

    int32_t height = 0;
    rt::Ref<Image> image;
    bool readable = false;
    std::optional<geom::Rectangle> rect;  // (0, 0, width, height); none after dispose
    bool transparent = true;
    int32_t width = 0;

    // Drawable protocol (a bitmap data is never a mask and has no scroll rectangle or own transform).
    std::optional<BlendMode> blendMode_;
    int32_t drawableType_ = 0;
    bool isMask_ = false;
    bool isValid_ = false;
    bool renderable_ = true;
    geom::Matrix renderTransform_;
    double worldAlpha_ = 1;
    geom::ColorTransform worldColorTransform_;
    geom::Matrix worldTransform_;

    // GPU side, per render context.
    uint32_t framebuffer_ = 0;
    ContextRef framebufferContext_;
    uint32_t stencilBuffer_ = 0;
    TextureRef texture_;
    ContextRef textureContext_;
    int32_t textureHeight_ = 0;
    int32_t textureVersion_ = 0;
    int32_t textureWidth_ = 0;
    std::optional<geom::Rectangle> uvRect_;
    rt::Ref<display3D::VertexBuffer3D> vertexBuffer_;
    ContextRef vertexBufferContext_;
    plat::utils::Float32Array vertexBufferData_;
    std::optional<geom::Rectangle> vertexBufferGrid_;
    double vertexBufferHeight_ = 0;
    double vertexBufferScaleX_ = 0;
    double vertexBufferScaleY_ = 0;
    double vertexBufferWidth_ = 0;
    rt::Ref<display3D::IndexBuffer3D> indexBuffer_;
    ContextRef indexBufferContext_;
    plat::utils::UInt16Array indexBufferData_;
    std::optional<geom::Rectangle> indexBufferGrid_;

    // ---- Construction, adoption, copies, release
    static rt::Ref<BitmapData> fromImage(const rt::Ref<Image>& image, bool transparent = true);
    static rt::Ref<BitmapData> fromTexture(const TextureRef& texture);
    // Adopts the image as this bitmap's pixels (converted to premultiplied BGRA); readable afterwards.
    void fromImage_(const rt::Ref<Image>& image);
    // Replaces each pixel's alpha from a plane of one byte a pixel, read from the array's position.
    void applyAlpha_(const ByteArrayRef& alpha);
    rt::Ref<BitmapData> clone();
    void dispose();
    void disposeImage() { readable = false; }
    void lock() {}
    void unlock(const geom::Rectangle* = nullptr) {}
    void resize_(int32_t width, int32_t height);

    // ---- The cairo surface over the image's bytes: empty unless readable (or cairo refuses the size).
    const Surface& getSurface();
    // After drawing through the surface: flushes it and raises the image version.
    void surfaceChanged_();

    // ---- Pixel operations. getPixel32 and setPixel32 on a readable bitmap over a whole premultiplied
    // BGRA buffer (every image this class makes) work inline, with the platform image's arithmetic; any
    // other case goes through the image. The inline path keeps the pixel address it resolved through the
    // image, its buffer, view and storage, with the layout epoch it saw (plat/utils/LayoutField.h): a
    // call checks the image, readability and the epoch, and resolves again after any layout write.
    int32_t getPixel(int32_t x, int32_t y) const;
    int32_t getPixel32(int32_t x, int32_t y) const;
    void setPixel(int32_t x, int32_t y, int32_t color);
    void setPixel32(int32_t x, int32_t y, int32_t color);
    ByteArrayRef getPixels(const geom::Rectangle* rect);
    void setPixels(const geom::Rectangle* rect, const ByteArrayRef& bytes);
    Vector<int32_t> getVector(const geom::Rectangle* rect);
    void setVector(const geom::Rectangle* rect, const Vector<int32_t>& vector);
    void copyPixels(BitmapData* source, const geom::Rectangle* sourceRect, const geom::Point* destPoint,
                    BitmapData* alphaBitmapData = nullptr, const geom::Point* alphaPoint = nullptr,
                    bool mergeAlpha = false);
    void copyChannel(BitmapData* source, const geom::Rectangle* sourceRect, const geom::Point* destPoint,
                     int32_t sourceChannel, int32_t destChannel);
    void fillRect(const geom::Rectangle* rect, int32_t color) { fillRect_(rect, color, true); }
    void fillRect_(const geom::Rectangle* rect, int32_t color, bool allowFramebuffer);
    void floodFill(int32_t x, int32_t y, int32_t color);
    void colorTransform(const geom::Rectangle* rect, const geom::ColorTransform* colorTransform);
    void merge(BitmapData* source, const geom::Rectangle* sourceRect, const geom::Point* destPoint,
               int32_t redMultiplier, int32_t greenMultiplier, int32_t blueMultiplier, int32_t alphaMultiplier);
    void scroll(int32_t x, int32_t y);
    int32_t threshold(BitmapData* source, const geom::Rectangle* sourceRect, const geom::Point* destPoint,
                      const rt::String& operation, int32_t threshold, int32_t color = 0, int32_t mask = -1,
                      bool copySource = false);
    geom::Rectangle getColorBoundsRect(int32_t mask, int32_t color, bool findColor = true);
    std::optional<geom::Rectangle> generateFilterRect(const geom::Rectangle* sourceRect, filters::BitmapFilter*) const;
    // Four arrays of 256 counts: alpha, red, green, blue.
    std::vector<std::vector<double>> histogram(const geom::Rectangle* rect = nullptr);
    // 0 (equal), -1 (null), -2 (unreadable), -3 (widths differ), -4 (heights differ) or the difference bitmap.
    rt::Dynamic compare(BitmapData* other);
    // The second object is a Point, Rectangle, Bitmap or BitmapData.
    bool hitTest(const geom::Point& firstPoint, int32_t firstAlphaThreshold, const rt::Dynamic& secondObject,
                 const geom::Point* secondBitmapDataPoint = nullptr, int32_t secondAlphaThreshold = 1);
    void paletteMap(BitmapData* source, const geom::Rectangle* sourceRect, const geom::Point* destPoint,
                    const rt::Array* redArray = nullptr, const rt::Array* greenArray = nullptr,
                    const rt::Array* blueArray = nullptr, const rt::Array* alphaArray = nullptr);
    void applyFilter(BitmapData* source, const geom::Rectangle& sourceRect, const geom::Point& destPoint,
                     filters::BitmapFilter* filter);
    void noise(int32_t randomSeed, int32_t low = 0, int32_t high = 255, int32_t channelOptions = 7,
               bool grayScale = false);
    void perlinNoise(double baseX, double baseY, int32_t numOctaves, int32_t randomSeed, bool stitch,
                     bool fractalNoise, int32_t channelOptions = 7, bool grayScale = false,
                     const rt::Array* offsets = nullptr);

    // ---- GPU side
    TextureRef getTexture(display3D::Context3D* context);
    rt::Ref<display3D::VertexBuffer3D> getVertexBuffer(display3D::Context3D* context,
                                                       const geom::Rectangle* scale9Grid = nullptr,
                                                       DisplayObject* targetObject = nullptr);
    rt::Ref<display3D::IndexBuffer3D> getIndexBuffer(display3D::Context3D* context,
                                                     const geom::Rectangle* scale9Grid = nullptr);
    void setUVRect_(display3D::Context3D* context, double x, double y, double width, double height);
    // Renders the source into this bitmap's texture through the renderer; the image is not touched.
    void drawGL_(IBitmapDrawable* source, OpenGLRenderer* renderer, const DrawState& state = DrawState());

    // ---- Drawing, encoding, loading
    void draw(IBitmapDrawable* source, const geom::Matrix* matrix = nullptr,
              const geom::ColorTransform* colorTransform = nullptr, std::optional<BlendMode> blendMode = std::nullopt,
              const geom::Rectangle* clipRect = nullptr, bool smoothing = false);
    void drawWithQuality(IBitmapDrawable* source, const geom::Matrix* matrix = nullptr,
                         const geom::ColorTransform* colorTransform = nullptr,
                         std::optional<BlendMode> blendMode = std::nullopt, const geom::Rectangle* clipRect = nullptr,
                         bool smoothing = false, std::optional<StageQuality> quality = std::nullopt);
    // `compressor` is a PNG or JPEG encoder options object; anything else gives null.
    ByteArrayRef encode(const geom::Rectangle* rect, const rt::Dynamic& compressor, ByteArrayRef byteArray = nullptr);
    // Appends the rectangle encoded in the format at the array's position (a new array when null); null
    // when unreadable, for a non-finite or refused rectangle, or when the encoder gives nothing.
    ByteArrayRef encode_(const geom::Rectangle* rect, plat::graphics::ImageFileFormat format, int32_t quality,
                         ByteArrayRef byteArray = nullptr);

    static rt::Ref<BitmapData> fromBase64(const rt::String& base64, const rt::String& type);
    static rt::Ref<BitmapData> fromBytes(const ByteArrayRef& bytes, const ByteArrayRef& rawAlpha = nullptr);
    static rt::Ref<BitmapData> fromFile(const rt::String& path);
    static rt::Ref<plat::app::Future> loadFromBase64(const rt::String& base64, const rt::String& type);
    static rt::Ref<plat::app::Future> loadFromBytes(const ByteArrayRef& bytes, const ByteArrayRef& rawAlpha = nullptr);
    static rt::Ref<plat::app::Future> loadFromFile(const rt::String& path);
    void fromBase64_(const rt::String& base64, const rt::String& type);
    void fromBytes_(const ByteArrayRef& bytes, const ByteArrayRef& rawAlpha = nullptr);
    void fromFile_(const rt::String& path);
    rt::Ref<plat::app::Future> loadFromBase64_(const rt::String& base64, const rt::String& type);
    rt::Ref<plat::app::Future> loadFromBytes_(const ByteArrayRef& bytes, const ByteArrayRef& rawAlpha = nullptr);
    rt::Ref<plat::app::Future> loadFromFile_(const rt::String& path);

    // ---- Drawable protocol
    void getBounds_(geom::Rectangle& rect, const geom::Matrix& matrix) override;
    void update_(bool transformOnly, bool updateChildren) override;
    void updateTransforms_(const geom::Matrix* overrideTransform) override;

    // ---- Seams the renderers fill.
    // Software drawing of any drawable through a cairo renderer over `cairo`; when unset, only bitmap data
    // sources are drawn (straight through cairo).
    static std::function<void(plat::graphics::cairo::Cairo& cairo, IBitmapDrawable& source, const DrawState& state)>
        cairoDraw_;
    // A hardware renderer drawing into `target` through `context`; the GPU path of `draw` does nothing
    // without it.
    static std::function<rt::Ref<OpenGLRenderer>(display3D::Context3D& context, BitmapData& target)>
        makeOpenGLRenderer_;
    // The stage's GPU context when the stage draws through OpenGL, else null; by default the stage of the
    // root clip's context.
    static std::function<rt::Ref<display3D::Context3D>()> stageContext3D_;
    static rt::Ref<display3D::Context3D> defaultStageContext3D_();

    static void registerClass();

private:
    // The four bytes of pixel (x, y) when the inline pixel path applies to it, else null.
    uint8_t* pixelAt_(int32_t x, int32_t y) const noexcept;
    // Resolves the inline pixel path for the current image and layout into pixels_.
    void resolvePixels_() const noexcept;

    // What the inline pixel path resolved: for `image` at layout `epoch`, the first pixel of a whole
    // premultiplied BGRA buffer of width × height (0 × 0 when the path does not apply), and whether the
    // buffer is opaque. Only the epoch and the image are checked before it is used.
    struct PixelPath {
        const Image* image = nullptr;
        uint64_t epoch = 0;
        uint8_t* first = nullptr;
        uint32_t width = 0;
        uint32_t height = 0;
        bool opaque = false;
    };
    mutable PixelPath pixels_;
    int32_t imageGetPixel32_(int32_t x, int32_t y) const;
    void imageSetPixel32_(int32_t x, int32_t y, int32_t color);

    void dropSurface();
    void drawCairo(IBitmapDrawable& source, plat::graphics::cairo::Cairo& cairo, const DrawState& state);
    void clearGPU(const geom::Rectangle& rect, int32_t color, display3D::Context3D& context);
    void buildVertices(const geom::Rectangle* grid, DisplayObject* target);
    void buildIndices(const geom::Rectangle* grid);

    Surface surface_;
    const uint8_t* surfacePixels_ = nullptr;  // the bytes the surface was made over
    int32_t surfaceVersion_ = 0;              // image version when cairo last learned of a write
};

inline uint8_t* BitmapData::pixelAt_(int32_t x, int32_t y) const noexcept {
    if (!readable) return nullptr;
    if (image.get() != pixels_.image || plat::utils::LayoutEpoch::get() != pixels_.epoch) [[unlikely]]
        resolvePixels_();
    const PixelPath& p = pixels_;
    if (static_cast<uint32_t>(x) >= p.width || static_cast<uint32_t>(y) >= p.height) return nullptr;
    return p.first + (static_cast<size_t>(y) * p.width + static_cast<uint32_t>(x)) * 4;
}

namespace _internal {
// The unpremultiplied channel for alpha × 256 + premultiplied channel: c × (255.0 / alpha) + 0.5
// truncated, capped at 255, as the platform image reads (alpha 0 and 255 keep the channel).
extern const std::array<uint8_t, 65536> kUnmultiplied;
}  // namespace _internal

// The premultiplied BGRA bytes read as 0xAARRGGBB (little-endian), each colour channel unpremultiplied.
inline int32_t BitmapData::getPixel32(int32_t x, int32_t y) const {
    const uint8_t* p = pixelAt_(x, y);
    if (!p) return imageGetPixel32_(x, y);
    uint32_t v;
    std::memcpy(&v, p, 4);
    const uint8_t* row = _internal::kUnmultiplied.data() + (v >> 24 << 8);
    return static_cast<int32_t>((v & 0xFF000000u) | uint32_t{row[v >> 16 & 0xFF]} << 16 |
                                uint32_t{row[v >> 8 & 0xFF]} << 8 | row[v & 0xFF]);
}

// Premultiplies (c × alpha16_[a] >> 16; alpha 0 clears) and stores BGRA; an opaque buffer stores alpha 255.
// Raises the image version, as every pixel write does.
inline void BitmapData::setPixel32(int32_t x, int32_t y, int32_t color) {
    uint8_t* p = pixelAt_(x, y);
    if (!p) return imageSetPixel32_(x, y, color);
    Image* const i = image.get();  // read before the pixel store, which may alias anything
    const auto c = static_cast<uint32_t>(color);
    const uint32_t a = pixels_.opaque ? 255 : c >> 24;
    uint32_t v = 0;
    if (a == 255) {
        v = c | 0xFF000000u;
    } else if (a != 0) {
        const uint32_t f = plat::math::RGBA::alpha16_[a];
        v = a << 24 | ((c >> 16 & 0xFF) * f >> 16) << 16 | ((c >> 8 & 0xFF) * f >> 16) << 8 | ((c & 0xFF) * f >> 16);
    }
    std::memcpy(p, &v, 4);
    i->dirty = true;
    i->version = static_cast<int32_t>(static_cast<uint32_t>(i->version) + 1);
}

// The least of the hardware renderer that bitmap drawing uses: its type ("opengl"), its context, drawing a
// source and sizing its target.
class OpenGLRenderer : public rt::Object {
public:
    virtual rt::String type_() const { return "opengl"; }
    virtual display3D::Context3D* context3D_() const = 0;
    virtual void render_(IBitmapDrawable& source, const BitmapData::DrawState& state) = 0;
    virtual void resize_(int32_t width, int32_t height) = 0;
};

}  // namespace kite::display
