/*
 * Applies a 4 × 5 colour matrix to each pixel, in a CPU loop or through one shared shader.
 * applyFilter_ copies the matrix list into a plain array and passes it to applyMatrix, which clips
 * the rectangle and does the pixel work; initShader_ gives the same list to the shader. Both read
 * the list afresh on every call, so entries changed in place take effect without the setter.
 */
#include "kite/filters/ColorMatrixFilter.h"

#include <algorithm>
#include <cmath>

#include "kite/filters/_internal/FilterMath.h"
#include "kite/filters/_internal/FilterShaders.h"
#include "plat/graphics/_internal/ImageDataView.h"
#include "plat/math/RGBA.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"

namespace kite::filters {

using namespace _internal;
using plat::math::RGBA;

namespace {
rt::Ref<ColorMatrixShader> gColorMatrixShader;

// A channel value held to 0–255 and truncated; NaN gives 0.
inline uint32_t toChannel(double v) { return v >= 255 ? 255u : (v > 0 ? static_cast<uint32_t>(v) : 0u); }
}  // namespace

display::Shader& ColorMatrixFilter::colorMatrixShader() { return classWide(gColorMatrixShader); }

ColorMatrixFilter::ColorMatrixFilter(rt::Ref<rt::Array> matrix) {
    // Going through the setter turns a null matrix into the identity, which keeps matrix_ non-null
    // from the start.
    set_matrix(std::move(matrix));
    numShaderPasses_ = 1;
    needSecondBitmapData_ = false;
}

rt::Ref<rt::Array> ColorMatrixFilter::set_matrix(rt::Ref<rt::Array> value) {
    // The ones stand at entries 0, 6, 12 and 18: each row of five takes its own channel once and
    // adds an offset of 0.
    if (!value) value = numberList({1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0});
    matrix_ = value;
    return value;
}

rt::Ref<BitmapFilter> ColorMatrixFilter::clone() const { return rt::make<ColorMatrixFilter>(matrix_); }

void ColorMatrixFilter::applyMatrix(plat::graphics::Image& dest, const plat::graphics::Image& source,
                                    const geom::Rectangle& r, const geom::Point& p, const double (&m)[20]) {
    using plat::graphics::_internal::ImageDataView;
    // The clipping below checks only against each window's width and height, so a window reaching
    // outside its buffer would let the raw pointers run past the data.
    if (!ImageDataView::windowInside(source) || !ImageDataView::windowInside(dest)) return;
    // Positions in each image's window; the visited rectangle keeps the source's row-by-row order, clipped
    // so that every read lies in the source and every write in the destination.
    const int64_t ox = rt::num::truncToInt32(p.x - r.x), oy = rt::num::truncToInt32(p.y - r.y);
    // The values are held in 64 bits so that sums such as rx + rw cannot overflow when the
    // rectangle is very large.
    const int64_t rx = rt::num::truncToInt32(r.x), ry = rt::num::truncToInt32(r.y);
    const int64_t rw = rt::num::truncToInt32(r.width), rh = rt::num::truncToInt32(r.height);
    // The source column x lands on destination column x + ox, so -ox is the first column that
    // fits. With rx = -2, rw = 10, ox = 5, a source 6 wide and a destination 9 wide, x runs from 0
    // to 3 and fills columns 5–8. An empty overlap gives x1 <= x0 and no work.
    const int64_t x0 = std::max({rx, int64_t{0}, -ox}), y0 = std::max({ry, int64_t{0}, -oy});
    const int64_t x1 = std::min({rx + rw, int64_t{source.width}, int64_t{dest.width} - ox});
    const int64_t y1 = std::min({ry + rh, int64_t{source.height}, int64_t{dest.height} - oy});

    const auto& sb = *source.buffer;
    auto& db = *dest.buffer;
    const uint8_t* sd = sb.data->data();
    uint8_t* dd = db.data->data();
    // Each buffer has its own stride, format and premultiplied flag, so the two images may differ
    // in layout.
    const int64_t sStride = sb.get_stride(), dStride = db.get_stride();
    for (int64_t y = y0; y < y1; ++y) {
        const int64_t sRow = (source.offsetY + y) * sStride, dRow = (dest.offsetY + y + oy) * dStride;
        for (int64_t x = x0; x < x1; ++x) {
            RGBA c;
            c.readUInt8(sd, static_cast<size_t>(sRow + (source.offsetX + x) * 4), sb.format, sb.premultiplied);
            const double in[4] = {double(c.get_r()), double(c.get_g()), double(c.get_b()), double(c.get_a())};
            RGBA out(0);
            // A fully transparent pixel stays 0 whatever the matrix says, so an alpha offset
            // cannot make empty areas visible.
            if (in[3] != 0) {
                uint32_t ch[4];
                for (int k = 0; k < 4; ++k) {
                    const double* row = m + 5 * k;
                    // Offsets are in 0–255 units: a row of 0.5, 0, 0, 0, 20 turns red 200 into 100
                    // + 20 = 120.
                    ch[k] = toChannel(row[0] * in[0] + row[1] * in[1] + row[2] * in[2] + row[3] * in[3] + row[4]);
                }
                // Packs red into the highest byte and alpha into the lowest. toChannel has already
                // held each value to one byte, so no channel spills into its neighbour.
                out = RGBA((ch[0] << 24) | (ch[1] << 16) | (ch[2] << 8) | ch[3]);
            }
            // The pixel is read completely before it is written, so filtering one bitmap onto
            // itself without a shift never reads a filtered value.
            out.writeUInt8(dd, static_cast<size_t>(dRow + (dest.offsetX + x + ox) * 4), db.format, db.premultiplied);
        }
    }
    dest.dirty = true;
}

rt::Ref<display::BitmapData> ColorMatrixFilter::applyFilter_(const rt::Ref<display::BitmapData>& dest,
                                                             const rt::Ref<display::BitmapData>& source,
                                                             const geom::Rectangle& sourceRect,
                                                             const geom::Point& destPoint) {
    if (!dest || !dest->image || !source || !source->image) return dest;
    double m[20];
    for (int32_t i = 0; i < 20; ++i) m[i] = entry(matrix_.get(), i);
    applyMatrix(*dest->image, *source->image, sourceRect, destPoint, m);
    return dest;
}

rt::Ref<display::Shader> ColorMatrixFilter::initShader_(rt::Object*, int32_t, const rt::Ref<display::BitmapData>&) {
    auto& shader = static_cast<ColorMatrixShader&>(colorMatrixShader());
    // The cast holds because the slot behind colorMatrixShader() is typed as ColorMatrixShader.
    shader.init(matrix_.get());
    return rt::Ref<display::Shader>(&shader);
}

void ColorMatrixFilter::registerClass() {
    dropOnReset(gColorMatrixShader);
    rt::ClassBuilder<ColorMatrixFilter, BitmapFilter>("kite.filters.ColorMatrixFilter")
        .constructor<rt::Ref<rt::Array>>(rt::defaults(rt::Ref<rt::Array>()))
        .field("__matrix", &ColorMatrixFilter::matrix_)
        .property("matrix", &ColorMatrixFilter::get_matrix, &ColorMatrixFilter::set_matrix, rt::accessors)
        .staticProperty("__colorMatrixShader", &colorMatrixShader);
}

}  // namespace kite::filters
