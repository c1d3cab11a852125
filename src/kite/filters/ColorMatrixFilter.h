#pragma once
// Recolours each pixel on its own: every output channel a weighted sum of the straight input red, green,
// blue and alpha plus an offset, from a 4 × 5 matrix read in rows of five (red, green, blue, alpha out).
// Entries past the list's end count as 0. The filter keeps the list itself: changing an entry of it
// changes the filter and its clones, and setting the matrix raises no flag.
#include "kite/filters/BitmapFilter.h"
#include "runtime/Array.h"

namespace kite::filters {

class ColorMatrixFilter : public BitmapFilter {
public:
    explicit ColorMatrixFilter(rt::Ref<rt::Array> matrix = nullptr);

    rt::Ref<rt::Array> matrix_;  // never null

    const rt::Ref<rt::Array>& get_matrix() const { return matrix_; }
    // Null stores a new identity matrix.
    rt::Ref<rt::Array> set_matrix(rt::Ref<rt::Array> value);

    rt::Ref<BitmapFilter> clone() const override;
    // Works in place when destination and source are one bitmap; the rectangle is clipped to the
    // source and, moved to the point, to the destination.
    rt::Ref<display::BitmapData> applyFilter_(const rt::Ref<display::BitmapData>& destBitmapData,
                                              const rt::Ref<display::BitmapData>& sourceBitmapData,
                                              const geom::Rectangle& sourceRect,
                                              const geom::Point& destPoint) override;
    rt::Ref<display::Shader> initShader_(rt::Object* renderer, int32_t pass,
                                         const rt::Ref<display::BitmapData>& sourceBitmapData) override;

    // The pixel loop over two images, with the 20 entries of the matrix.
    static void applyMatrix(plat::graphics::Image& dest, const plat::graphics::Image& source,
                            const geom::Rectangle& sourceRect, const geom::Point& destPoint, const double (&m)[20]);

    static display::Shader& colorMatrixShader();
    static void registerClass();
};

}  // namespace kite::filters
