/*
 * Draws a graphics command list on the GPU if it holds only solid rectangles and bitmap or shader
 * filled quads and triangles, and otherwise has cairo rasterise it. The GPU way goes over the
 * commands twice: buildBuffer writes the vertices of quads and triangles into arrays kept on the
 * graphics and uploads them, then a Drawing replays the list, tracking the fill in force and
 * drawing from those buffers. Each pass keeps its own running positions into the buffers. The
 * build is skipped while the geometry is unchanged. A mask is the same render with a static flag
 * raised that swaps in the mask shader.
 */
#include "kite/display/_internal/Context3DGraphics.h"

#include <algorithm>
#include <cmath>

#include "kite/Vector.h"
#include "kite/display/BitmapData.h"
#include "kite/display/CairoRenderer.h"
#include "plat/graphics/cairo/Cairo.h"
#include "kite/display/DisplayObject.h"
#include "kite/display/Graphics.h"
#include "kite/display/GraphicsShader.h"
#include "kite/display/ShaderInput.h"
#include "kite/display/_internal/CairoGraphics.h"
#include "kite/display/_internal/Context3DBuffer.h"
#include "kite/display/_internal/DrawCommandReader.h"
#include "kite/display/_internal/OpenGLRenderer.h"
#include "kite/display/_internal/ShaderBuffer.h"
#include "kite/display3D/Context3D.h"
#include "kite/display3D/Context3DBufferUsage.h"
#include "kite/display3D/Context3DTriangleFace.h"
#include "kite/display3D/Context3DVertexBufferFormat.h"
#include "kite/display3D/VertexBuffer3D.h"
#include "kite/geom/ColorTransform.h"
#include "plat/utils/ArrayBufferView.h"
#include "runtime/ClassBuilder.h"

namespace kite::display::_internal {

namespace {

using T = DrawCommandType;
using Format = display3D::Context3DVertexBufferFormat;
using Face = display3D::Context3DTriangleFace;
using plat::utils::Float32Array;

// The blank bitmap data of each context it served: its texture and quad are GL objects of that context.
struct Blank {
    // Weak, so that a blank does not keep its context alive.
    rt::WeakRef<display3D::Context3D> context;
    rt::Ref<BitmapData> data;
};
// Holds at most one entry per context, in the order the contexts first asked.
std::vector<Blank> blanks;
rt::Ref<BitmapData> unboundBlank;  // served by name before any context
// Scratch space: each drawn rectangle overwrites it, so a value read from it holds only until the
// next one.
geom::ColorTransform tempTransform;

// Entry i of a vector, 0 past either end or without a vector.
template <class V>
double at(const V& v, int64_t i) {
    return v && i >= 0 && i < v->get_length() ? static_cast<double>(v->get(static_cast<int32_t>(i))) : 0.0;
}
template <class V>
int32_t length(const V& v) {
    return v ? v->get_length() : 0;
}

// A vertex value the GPU can take: anything that is not a finite number is 0.
double finite(double v) { return std::isfinite(v) ? v : 0.0; }

// The array shares the slot's storage, so writes through it reach the graphics. Fetch it anew
// after growSlot, which may put another array in the slot.
Float32Array floats(const rt::Ref<rt::Object>& slot) {
    return Float32Array(rt::cast<plat::utils::ArrayBufferView>(slot));
}

// The bitmap a shader fill draws from: the input the shader buffer recorded for the sampler "bitmap".
// Building and drawing both read it here, so both find the same bitmap.
BitmapData* shaderFillBitmap(const ShaderBuffer* buffer) {
    if (!buffer) return nullptr;
    // The smallest of the three sizes bounds the search: with an input count of 3 but only 2
    // inputs, 2 are looked at, and a negative count means none.
    const size_t count =
        std::min({static_cast<size_t>(std::max(buffer->inputCount, 0)), buffer->inputs.size(), buffer->inputRefs.size()});
    for (size_t i = 0; i < count; ++i)
        if (buffer->inputRefs[i] && buffer->inputRefs[i]->name == "bitmap") return buffer->inputs[i].get();
    return nullptr;
}

// Quads in a drawQuads command: its indices, else a quarter of its rectangle values.
int32_t quadCount(const DrawQuadsView& v) {
    // Leftover values are ignored: 10 rectangle values make 2 quads.
    return v.get_indices() ? length(v.get_indices()) : length(v.get_rects()) / 4;
}

// How one triangle command lies in its buffer. Building and drawing both derive it from the
// command, so they agree on strides and offsets without storing them.
struct TriangleLayout {
    int32_t stored = 0;  // vertices stored: one per index, or one per vertex
    bool perspective = false;
    int32_t floatsPerVertex = 4;
};

TriangleLayout triangleLayout(const DrawTrianglesView& v) {
    TriangleLayout l;
    const int32_t n = length(v.get_vertices()) / 2;
    l.stored = v.get_indices() ? length(v.get_indices()) : n;
    // Three values per vertex mean u, v and t, fewer mean plain u and v. For 4 vertices, 12 values
    // select the perspective layout of 6 floats and 8 values the flat layout of 4.
    l.perspective = v.get_uvtData() && length(v.get_uvtData()) >= 3 * int64_t(n);
    l.floatsPerVertex = l.perspective ? 6 : 4;
    return l;
}

// Grows an array slot of the graphics to at least `size` elements, keeping its contents.
template <class Array>
void growSlot(rt::Ref<rt::Object>& slot, int32_t size) {
    Array array(rt::cast<plat::utils::ArrayBufferView>(slot));
    // An array that is large enough stays in place, so a slot does not shrink when a later build
    // needs less.
    if (array && array.get_length() >= size) return;
    Array grown(std::max(size, 0));
    for (int32_t i = 0, n = array.get_length(); i < n; ++i) grown.set(i, static_cast<double>(array.get(i)));
    slot = grown.view;
}

// Writes each quad as 16 floats, four corners of x, y, u and v, starting at the slot numbered
// first. Earlier slots belong to earlier commands and are left alone.
void writeQuads(const DrawQuadsView& v, Context3DBuffer& buffer, int32_t first, const BitmapData& bitmap) {
    const int32_t quads = quadCount(v);
    const auto rects = v.get_rects();
    const auto indices = v.get_indices();
    const auto transforms = v.get_transforms();
    const int64_t L = length(transforms);
    // The widest stride that the transform list can fill for all quads wins. For 2 quads, 12
    // values give full matrices, 8 give a, b, c and d, 4 give positions, and 3 give stride 0,
    // which leaves each quad at its rectangle's own x and y.
    const int stride = L >= 6 * int64_t(quads) ? 6 : L >= 4 * int64_t(quads) ? 4 : L >= 2 * int64_t(quads) ? 2 : 0;
    const double W = bitmap.width, H = bitmap.height;
    const Float32Array& data = buffer.vertexBufferData;
    for (int32_t i = 0; i < quads; ++i) {
        const int64_t base = int64_t(first + i) * 16;
        // The array may be shorter than asked for, since its size is capped, so the writing stops
        // at its end.
        if (base + 16 > data.get_length()) break;
        // The index picks the rectangle only; transforms go by the quad's place in the command, so
        // a rectangle used twice can have two transforms.
        const int64_t r = indices ? static_cast<int64_t>(at(indices, i)) : i;
        const double x = at(rects, 4 * r), y = at(rects, 4 * r + 1), w = at(rects, 4 * r + 2), h = at(rects, 4 * r + 3);
        // Negative indices and sizes that are 0, negative or not a number are skipped, but the
        // slot is kept so that later quads stay at 16 floats times their number.
        if (r < 0 || !(w > 0 && h > 0)) {
            // A skipped slot draws nothing rather than what an earlier build left there.
            for (int k = 0; k < 16; ++k) data.set(static_cast<int32_t>(base + k), 0.0);
            continue;
        }
        geom::Matrix m(1, 0, 0, 1, x, y);
        const int64_t t = int64_t(i) * stride;
        if (stride == 6)
            m.setTo(at(transforms, t), at(transforms, t + 1), at(transforms, t + 2), at(transforms, t + 3),
                    at(transforms, t + 4), at(transforms, t + 5));
        else if (stride == 4)
            m.setTo(at(transforms, t), at(transforms, t + 1), at(transforms, t + 2), at(transforms, t + 3), x, y);
        else if (stride == 2)
            m.setTo(1, 0, 0, 1, at(transforms, t), at(transforms, t + 1));
        // Texture coordinates are fractions of the bitmap: x 32 and width 16 in a bitmap 64 wide
        // give 0.5 to 0.75. An empty bitmap gives 0 instead of a division by 0.
        const double u0 = W > 0 ? x / W : 0, u1 = W > 0 ? (x + w) / W : 0;
        const double v0 = H > 0 ? y / H : 0, v1 = H > 0 ? (y + h) / H : 0;
        // Top left, top right, bottom left, bottom right. The context's quad index buffer joins
        // these corners into two triangles, so the order must suit its indices.
        const double corners[4][4] = {{0, 0, u0, v0}, {w, 0, u1, v0}, {0, h, u0, v1}, {w, h, u1, v1}};
        for (int c = 0; c < 4; ++c) {
            const double px = corners[c][0], py = corners[c][1];
            const int32_t o = static_cast<int32_t>(base + 4 * c);
            // The corner is relative to the rectangle's top left, and the matrix scales, turns and
            // moves it into the graphics' space.
            data.set(o, finite(m.a * px + m.c * py + m.tx));
            data.set(o + 1, finite(m.b * px + m.d * py + m.ty));
            data.set(o + 2, finite(corners[c][2]));
            data.set(o + 3, finite(corners[c][3]));
        }
    }
}

// Indexed vertices are written out in full, one per index, because the draw uses no index buffer:
// 4 vertices with 6 indices are stored as 6, the shared ones twice.
void writeTriangles(const DrawTrianglesView& v, const TriangleLayout& layout, const Float32Array& data, int32_t p) {
    const auto vertices = v.get_vertices();
    const auto indices = v.get_indices();
    const auto uvt = v.get_uvtData();
    const int stride = layout.perspective ? 3 : 2;
    for (int32_t j = 0; j < layout.stored; ++j, p += layout.floatsPerVertex) {
        // An index outside the vertex list is not an error: the lookups below return 0 for it,
        // which puts that corner at the origin.
        const int64_t k = indices ? static_cast<int64_t>(at(indices, j)) : j;
        const double x = at(vertices, 2 * k), y = at(vertices, 2 * k + 1);
        const double u = uvt ? at(uvt, k * stride) : 0, w = uvt ? at(uvt, k * stride + 1) : 0;
        if (layout.perspective) {
            // Position is stored as x/t, y/t, 0 and 1/t. The GPU divides by the last value, which
            // gives x and y back while u and v are interpolated in perspective: x 100 with t 0.5
            // is stored as 200 and 2, and 200 / 2 is 100 again. A t of 0 yields infinities, which
            // become 0.
            const double t = at(uvt, 3 * k + 2);
            data.set(p, finite(x / t));
            data.set(p + 1, finite(y / t));
            data.set(p + 2, 0.0);
            data.set(p + 3, finite(1 / t));
            data.set(p + 4, finite(u));
            data.set(p + 5, finite(w));
        } else {
            data.set(p, finite(x));
            data.set(p + 1, finite(y));
            data.set(p + 2, finite(u));
            data.set(p + 3, finite(w));
        }
    }
}

// Makes (or replaces, disposing the old one) a GPU buffer of the slot when the data outgrew it, then
// uploads the whole array.
void flushTriangles(display3D::Context3D& context, rt::Ref<rt::Object>& bufferSlot, int32_t& count,
                    const rt::Ref<rt::Object>& dataSlot, int32_t used, int32_t perVertex) {
    Float32Array data = floats(dataSlot);
    if (!data) return;
    auto buffer = rt::cast<display3D::VertexBuffer3D>(bufferSlot);
    // Both numbers are in floats. The count records the length of the array the buffer was made
    // for, so a build that needs no more than that reuses the buffer.
    if (!buffer || count < used) {
        if (buffer) buffer->dispose();
        buffer = context.createVertexBuffer(data.get_length() / perVertex, perVertex,
                                            display3D::Context3DBufferUsage::DYNAMIC_DRAW);
        bufferSlot = buffer;
        count = data.get_length();
    }
    buffer->uploadFromTypedArray(data.view.get());
}

}  // namespace

// Up only while renderMask runs. It is shared by all graphics, so a render started inside a mask
// render would draw as a mask too.
bool Context3DGraphics::maskRender = false;

rt::Ref<BitmapData> Context3DGraphics::blankBitmapData() {
    // With contexts known, the newest entry is served. Code that draws in a certain context should
    // use the other overload, as the texture belongs to one context.
    if (!blanks.empty()) return blanks.back().data;
    if (!unboundBlank) unboundBlank = rt::make<BitmapData>(1, 1, false, 0);
    return unboundBlank;
}

rt::Ref<BitmapData> Context3DGraphics::blankBitmapData(display3D::Context3D* context) {
    if (!context) return blankBitmapData();
    // A context that is gone or disposed took its GL objects with it (a lost context's are gone anyway).
    std::erase_if(blanks, [](const Blank& b) {
        display3D::Context3D* c = b.context.get_();
        return !c || !c->gl;
    });
    for (const Blank& b : blanks)
        if (b.context.get_() == context) return b.data;
    // One opaque black pixel. Rectangles depend on the black, since their colour comes from the
    // offsets added to it.
    blanks.push_back({rt::WeakRef<display3D::Context3D>(context), rt::make<BitmapData>(1, 1, false, 0)});
    return blanks.back().data;
}

geom::ColorTransform& Context3DGraphics::tempColorTransform() { return tempTransform; }

// Follows the fill through the list the way the drawing does, one kind in force at a time, and
// refuses at the first command the GPU way cannot draw. A solid fill with a rectangle passes; the
// same fill with quads fails, as they need a texture or shader. An empty list passes.
bool Context3DGraphics::isCompatible(const Graphics& graphics) {
    if (graphics.owner_ && graphics.owner_->worldScale9Grid_) return false;
    if (!graphics.commands_) return true;
    bool bitmapFill = false, colorFill = false, shaderFill = false;
    for (T type : graphics.commands_->types()) {
        switch (type) {
            case T::BEGIN_BITMAP_FILL: bitmapFill = true, colorFill = shaderFill = false; break;
            case T::BEGIN_FILL: colorFill = true, bitmapFill = shaderFill = false; break;
            case T::BEGIN_SHADER_FILL: shaderFill = true, bitmapFill = colorFill = false; break;
            case T::DRAW_QUADS:
            case T::DRAW_TRIANGLES:
                if (!bitmapFill && !shaderFill) return false;
                break;
            case T::DRAW_RECT:
                if (!colorFill) return false;
                break;
            case T::END_FILL: bitmapFill = colorFill = shaderFill = false; break;
            // These paint nothing themselves, so they do not force the software way.
            case T::MOVE_TO:
            case T::OVERRIDE_BLEND_MODE: break;
            default: return false;
        }
    }
    return true;
}

// Perspective and flat triangles have separate arrays, because their vertices differ in length.
void Context3DGraphics::resizeVertexBuffer(Graphics& graphics, bool hasUVTData, int32_t size) {
    growSlot<Float32Array>(hasUVTData ? graphics.vertexBufferDataUVT_ : graphics.vertexBufferData_, size);
}

// Quads need no indices of their own, as they are drawn through the context's quad index buffer.
void Context3DGraphics::resizeIndexBuffer(Graphics& graphics, bool isQuad, int32_t size) {
    if (!isQuad) growSlot<plat::utils::UInt16Array>(graphics.triangleIndexBufferData_, size);
}

void Context3DGraphics::buildBuffer(Graphics& graphics, OpenGLRenderer& renderer) {
    if (!graphics.commands_ || !renderer.context3D_) return;
    display3D::Context3D& context = *renderer.context3D_;
    // The reader moves only by reads and skips, so each pass of the loop must do one of them or
    // later commands would be read from the wrong place.
    DrawCommandReader r(*graphics.commands_);
    BitmapData* bitmap = nullptr;
    // The first counts quads, the other two count floats.
    int32_t quads = 0, position = 0, positionUVT = 0;
    for (T type : graphics.commands_->types()) {
        switch (type) {
            case T::BEGIN_BITMAP_FILL: bitmap = r.readBeginBitmapFill().get_bitmap().get(); break;
            case T::BEGIN_FILL:
            case T::END_FILL: r.skip(type), bitmap = nullptr; break;
            case T::BEGIN_SHADER_FILL: bitmap = shaderFillBitmap(r.readBeginShaderFill().get_shaderBuffer().get()); break;
            case T::DRAW_QUADS: {
                auto v = r.readDrawQuads();
                if (!bitmap) break;
                const int32_t count = quadCount(v);
                auto buffer = rt::cast<Context3DBuffer>(graphics.quadBuffer_);
                if (!buffer) {
                    buffer = rt::make<Context3DBuffer>(renderer.context3D_, Context3DElementType::QUADS, count, 4);
                    graphics.quadBuffer_ = buffer;
                } else {
                    // Sized for the quads of all commands so far: after one command of 3 quads, a
                    // second of 2 asks for 5 and the first 3 are kept.
                    buffer->resize(quads + count, 4);
                }
                writeQuads(v, *buffer, quads, *bitmap);
                quads += count;
                break;
            }
            case T::DRAW_TRIANGLES: {
                auto v = r.readDrawTriangles();
                const TriangleLayout layout = triangleLayout(v);
                int32_t& p = layout.perspective ? positionUVT : position;
                const int64_t end = int64_t(p) + int64_t(layout.stored) * layout.floatsPerVertex;
                // Beyond this many floats the size in bytes would pass a signed 32-bit integer.
                // The command is then left out and the position stays where it was.
                if (end > INT32_MAX / 4) break;
                resizeVertexBuffer(graphics, layout.perspective, static_cast<int32_t>(end));
                // The array is looked up after the resize, which may have replaced it.
                writeTriangles(v, layout, floats(layout.perspective ? graphics.vertexBufferDataUVT_
                                                                   : graphics.vertexBufferData_), p);
                p = static_cast<int32_t>(end);
                break;
            }
            default: r.skip(type); break;
        }
    }
    // Uploads wait until the whole list is written, so each buffer is sent once per build and at
    // its final size.
    if (quads > 0)
        if (auto buffer = rt::cast<Context3DBuffer>(graphics.quadBuffer_)) buffer->flushVertexBufferData();
    if (position > 0)
        flushTriangles(context, graphics.vertexBuffer_, graphics.vertexBufferCount_, graphics.vertexBufferData_,
                       position, 4);
    if (positionUVT > 0)
        flushTriangles(context, graphics.vertexBufferUVT_, graphics.vertexBufferCountUVT_,
                       graphics.vertexBufferDataUVT_, positionUVT, 6);
}

namespace {

// The state of one GPU draw of a command list.
struct Drawing {
    Drawing(Graphics& graphics, OpenGLRenderer& renderer, display3D::Context3D& context, DisplayObject& owner)
        : graphics(graphics), renderer(renderer), context(context), owner(owner) {}

    Graphics& graphics;
    OpenGLRenderer& renderer;
    display3D::Context3D& context;
    DisplayObject& owner;
    // The fill in force: a bitmap, a solid colour or a shader buffer, whose sampled bitmap is then
    // kept here as well. Each begin command clears what the previous kind left.
    rt::Ref<BitmapData> bitmap;
    std::optional<uint32_t> fillColor;
    rt::Ref<ShaderBuffer> shaderBuffer;
    bool repeat = false, smooth = false;
    // The units differ: quadPosition counts quads, bufferOffset counts vertices for the shader
    // buffer, and the last two count floats in their vertex buffers.
    int32_t quadPosition = 0, bufferOffset = 0, position = 0, positionUVT = 0;

    // False during a mask render, so a shader fill is then drawn with the mask shader like any
    // other fill.
    bool buffered() const { return shaderBuffer && !Context3DGraphics::maskRender; }

    // Shader set-up shared by quads and triangles.
    void setUp(bool triangles) {
        if (!buffered()) {
            rt::Ref<Shader> shader =
                Context3DGraphics::maskRender ? renderer.maskShader_ : renderer.initGraphicsShader_(nullptr);
            renderer.setShader(shader.get());
            renderer.applyMatrix(renderer.getMatrix_(owner.renderTransform_, PixelSnapping::AUTO));
            renderer.applyBitmapData(bitmap.get(), smooth, repeat);
            renderer.applyAlpha(owner.worldAlpha_);
            renderer.applyColorTransform(&owner.worldColorTransform_);
            renderer.updateShader();
            return;
        }
        // This way does not update the shader here: the caller does so through
        // updateShaderBuffer_, which needs the vertex offset and count of each draw.
        renderer.initShaderBuffer_(shaderBuffer.get());
        renderer.setShaderBuffer_(shaderBuffer.get());
        renderer.applyMatrix(renderer.getMatrix_(owner.renderTransform_, PixelSnapping::AUTO));
        renderer.applyBitmapData(bitmap.get(), false, repeat);
        renderer.applyAlpha(triangles ? 1 : owner.worldAlpha_);
        renderer.applyColorTransform(triangles ? nullptr : &owner.worldColorTransform_);
    }

    void drawQuads(const DrawQuadsView& v) {
        const int32_t end = quadPosition + quadCount(v);
        auto buffer = rt::cast<Context3DBuffer>(graphics.quadBuffer_);
        if (bitmap && buffer && buffer->vertexBuffer) {
            setUp(false);
            const int32_t perDraw = context.quadIndexBufferElements_;
            for (int32_t i = quadPosition; i < end;) {
                // One draw takes no more quads than the index buffer covers: if that were 100, a
                // command of 250 would go out as 100, 100 and 50. A limit of 0 ends the loop below
                // instead of hanging it.
                const int32_t n = std::min(end - i, perDraw);
                // Only quads inside what was uploaded are drawn.
                if (n < 1 || int64_t(i + n) * 16 > buffer->vertexCount) break;
                if (buffered()) renderer.updateShaderBuffer_(bufferOffset, 4 * n);
                // A negative index means there is no such attribute to bind.
                const int32_t pos = renderer.positionIndex_(), uv = renderer.textureCoordIndex_();
                // Offsets are in floats: quad 3 starts at 48 with its texture coordinates at 50.
                // Moving the buffer's start lets every batch use the index buffer from its
                // beginning.
                if (pos >= 0) context.setVertexBufferAt(pos, buffer->vertexBuffer, 16 * i, Format::FLOAT_2);
                if (uv >= 0) context.setVertexBufferAt(uv, buffer->vertexBuffer, 16 * i + 2, Format::FLOAT_2);
                context.drawTriangles(context.quadIndexBuffer_, 0, 2 * n);
                bufferOffset += 4 * n;
                i += n;
            }
            renderer.clearShader_();
        }
        quadPosition = end;
    }

    void drawRect(const DrawRectView& v) {
        if (!fillColor) return;
        const uint32_t c = *fillColor;
        // The rectangle's colour rides on the offsets over a black texel, so the world multipliers
        // must scale it there: offset = fill × multiplier + world offset.
        const geom::ColorTransform& world = owner.worldColorTransform_;
        geom::ColorTransform& ct = tempTransform;
        ct = world;
        // With a red of 200, a multiplier of 0.5 and a world offset of 10, the red offset is 110.
        // The alpha members keep the values copied from the world transform.
        ct.redOffset = ((c >> 16) & 0xFF) * world.redMultiplier + world.redOffset;
        ct.greenOffset = ((c >> 8) & 0xFF) * world.greenMultiplier + world.greenOffset;
        ct.blueOffset = (c & 0xFF) * world.blueMultiplier + world.blueOffset;
        // Stretches the quad of the 1 by 1 blank over the rectangle: for x 10, y 20, width 100 and
        // height 50, its corner (1, 1) goes to (110, 70). The owner's transform follows.
        geom::Matrix m(v.get_width(), 0, 0, v.get_height(), v.get_x(), v.get_y());
        m.concat(owner.renderTransform_);
        rt::Ref<Shader> shader =
            Context3DGraphics::maskRender ? renderer.maskShader_ : renderer.initGraphicsShader_(nullptr);
        renderer.setShader(shader.get());
        renderer.applyMatrix(renderer.getMatrix_(m, PixelSnapping::AUTO));
        rt::Ref<BitmapData> texture = Context3DGraphics::blankBitmapData(&context);
        renderer.applyBitmapData(texture.get(), true);
        // The alpha byte of the fill scales the owner's alpha: 0x80 at a world alpha of 0.5 gives
        // about 0.25.
        renderer.applyAlpha(((c >> 24) & 0xFF) / 255.0 * owner.worldAlpha_);
        renderer.applyColorTransform(&ct);
        renderer.updateShader();
        renderer.drawQuad_(*texture);
        bufferOffset += 4;
        renderer.clearShader_();
    }

    void drawTriangles(const DrawTrianglesView& v) {
        const TriangleLayout layout = triangleLayout(v);
        int32_t& p = layout.perspective ? positionUVT : position;
        auto buffer = rt::cast<display3D::VertexBuffer3D>(layout.perspective ? graphics.vertexBufferUVT_ : graphics.vertexBuffer_);
        const int32_t uploaded = layout.perspective ? graphics.vertexBufferCountUVT_ : graphics.vertexBufferCount_;
        const int64_t end = int64_t(p) + int64_t(layout.stored) * layout.floatsPerVertex;
        // The whole command must lie inside the uploaded floats, otherwise none of it is drawn.
        if (buffer && layout.stored > 0 && end <= uploaded) {
            setUp(true);
            if (buffered()) renderer.updateShaderBuffer_(bufferOffset, layout.stored);
            const int32_t pos = renderer.positionIndex_(), uv = renderer.textureCoordIndex_();
            // In perspective, the position takes four floats and the texture coordinates start at
            // the fifth; in the flat layout each takes two.
            if (pos >= 0) context.setVertexBufferAt(pos, buffer, p, layout.perspective ? Format::FLOAT_4 : Format::FLOAT_2);
            if (uv >= 0) context.setVertexBufferAt(uv, buffer, p + (layout.perspective ? 4 : 2), Format::FLOAT_2);
            if (auto culling = v.get_culling()) {
                // NEGATIVE culls back faces, POSITIVE front faces.
                if (*culling == 0) context.setCulling(Face::BACK);
                else if (*culling == 1) context.setCulling(Face::NONE);
                else if (*culling == 2) context.setCulling(Face::FRONT);
            }
            // Starts at vertex 0, because the attribute offsets above already point at this
            // command's first vertex.
            context.drawTriangles_(0, layout.stored);
            // Later draws of the frame find no culling in force.
            context.setCulling(Face::NONE);
            renderer.clearShader_();
        }
        // The positions move on even if nothing was drawn, so that later commands are not drawn
        // from this one's vertices.
        bufferOffset += layout.stored;
        p = static_cast<int32_t>(std::min<int64_t>(end, INT32_MAX));
    }

    void run() {
        DrawCommandReader r(*graphics.commands_);
        for (T type : graphics.commands_->types()) {
            switch (type) {
                case T::BEGIN_BITMAP_FILL: {
                    auto v = r.readBeginBitmapFill();
                    bitmap = v.get_bitmap();
                    repeat = v.get_repeat();
                    smooth = v.get_smooth();
                    fillColor.reset();
                    shaderBuffer = nullptr;
                    break;
                }
                case T::BEGIN_FILL: {
                    auto v = r.readBeginFill();
                    // A fill alpha outside 0..1 is clamped rather than wrapped into the colour byte.
                    const double alpha = std::clamp(std::isfinite(v.get_alpha()) ? v.get_alpha() : 0.0, 0.0, 1.0);
                    // Packed as alpha, red, green and blue: alpha 0.5 is cut to 127, so a red fill
                    // becomes 0x7FFF0000. An alpha that is not finite counts as 0.
                    fillColor = (static_cast<uint32_t>(alpha * 255) << 24) | (static_cast<uint32_t>(v.get_color()) & 0xFFFFFF);
                    bitmap = nullptr;
                    shaderBuffer = nullptr;
                    break;
                }
                case T::BEGIN_SHADER_FILL:
                    shaderBuffer = r.readBeginShaderFill().get_shaderBuffer();
                    bitmap = rt::Ref<BitmapData>(shaderFillBitmap(shaderBuffer.get()));
                    fillColor.reset();
                    break;
                case T::DRAW_QUADS: drawQuads(r.readDrawQuads()); break;
                case T::DRAW_RECT: drawRect(r.readDrawRect()); break;
                case T::DRAW_TRIANGLES: drawTriangles(r.readDrawTriangles()); break;
                case T::END_FILL:
                    r.skip(type);
                    bitmap = nullptr;
                    fillColor.reset();
                    shaderBuffer = nullptr;
                    context.setCulling(Face::NONE);
                    break;
                case T::OVERRIDE_BLEND_MODE: {
                    auto mode = r.readOverrideBlendMode().get_blendMode();
                    std::optional<BlendMode> value;
                    // A code outside the enumeration is passed on as no blend mode rather than
                    // cast to a value that does not exist.
                    if (mode && *mode >= 0 && *mode <= static_cast<int32_t>(BlendMode::SUBTRACT)) value = BlendMode(*mode);
                    renderer.setBlendMode_(value);
                    break;
                }
                default: r.skip(type); break;
            }
        }
    }
};

}  // namespace

void Context3DGraphics::render(Graphics& graphics, OpenGLRenderer& renderer) {
    if (!graphics.visible_ || !graphics.commands_ || graphics.commands_->get_length() == 0) return;
    rt::Ref<Graphics> keep(&graphics);
    // A raster that is still current is kept in use even if the list could go to the GPU; only a
    // dirty or not yet rasterised list is tried there.
    if ((graphics.bitmap_ && !graphics.dirty_) || !isCompatible(graphics)) {
        CairoRenderer& software = *renderer.softwareRenderer_;
        software.pixelRatio_ = renderer.pixelRatio_;
        const bool textField = graphics.owner_ && graphics.owner_->drawableType_ == DisplayObjectRenderer::TEXT_FIELD;
        CairoGraphics::Renderer raster;
        raster.allowSmoothing = renderer.allowSmoothing_;
        raster.worldAlpha = software.worldAlpha_;
        raster.pixelRatio = renderer.pixelRatio_;
        // Text fields are rasterised with the identity in place of the renderer's world transform.
        raster.worldTransform = textField ? &geom::Matrix::identity_ : renderer.worldTransform_;
        CairoGraphics::render(graphics, raster);
        return;
    }
    // Drops any old raster. If it stayed, the next render of the then clean list would take the
    // software way and keep a picture that is out of date.
    graphics.bitmap_ = nullptr;
    graphics.update_(renderer.worldTransform_, renderer.pixelRatio_);
    if (graphics.bounds_ && graphics.width_ >= 1 && graphics.height_ >= 1 && graphics.owner_ && renderer.context3D_) {
        // A list of rectangles alone leaves no buffers behind, so it comes here on each render,
        // but the build then only walks the commands.
        if (graphics.hardwareDirty_ || (!graphics.quadBuffer_ && !graphics.vertexBuffer_ && !graphics.vertexBufferUVT_))
            buildBuffer(graphics, renderer);
        // Drawing keeps plain references, so the owner is held here until the replay is done.
        rt::Ref<DisplayObject> owner(graphics.owner_);
        Drawing drawing(graphics, renderer, *renderer.context3D_, *owner);
        drawing.run();
    }
    // The flags are cleared even when the size test let nothing be drawn.
    graphics.hardwareDirty_ = false;
    graphics.set_dirty_(false);
}

void Context3DGraphics::renderMask(Graphics& graphics, OpenGLRenderer& renderer) {
    maskRender = true;
    // The destructor lowers the flag on every way out, an exception included, so that later
    // renders are not drawn as masks.
    struct Reset {
        ~Reset() { Context3DGraphics::maskRender = false; }
    } reset;
    render(graphics, renderer);
}

void Context3DGraphics::registerClass() {
    using C = Context3DGraphics;
    // These statics outlive a registry reset, so the hook releases their bitmaps and restores the
    // starting values.
    rt::Registry::addResetHook([] {
        C::maskRender = false;
        blanks.clear();
        unboundBlank = nullptr;
        tempTransform = geom::ColorTransform();
    });
    // The blank bitmap is registered through its overload without arguments, and the cast is what
    // selects it.
    rt::ClassBuilder<C>("kite.display._internal.Context3DGraphics")
        .staticField("maskRender", &C::maskRender)
        .staticProperty("blankBitmapData", static_cast<rt::Ref<BitmapData> (*)()>(&C::blankBitmapData))
        .staticMethod("isCompatible", &C::isCompatible)
        .staticMethod("buildBuffer", &C::buildBuffer)
        .staticMethod("render", &C::render)
        .staticMethod("renderMask", &C::renderMask)
        .staticMethod("resizeVertexBuffer", &C::resizeVertexBuffer)
        .staticMethod("resizeIndexBuffer", &C::resizeIndexBuffer);
}

}  // namespace kite::display::_internal
