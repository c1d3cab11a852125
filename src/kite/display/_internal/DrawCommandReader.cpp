/*
 * Fetches single values of the command a reader stands on and turns them into the typed properties
 * of the views. Each accessor adds an index to the reader's position in one array and gives a
 * default when the sum falls outside it; each view getter is an accessor with a fixed slot. The
 * slots must agree with the order in which the buffer's writers store values and with the counts
 * DrawCommandReader::advance skips, since nothing in the arrays marks where a command begins.
 */
#include "kite/display/_internal/DrawCommandReader.h"

#include "kite/Vector.h"
#include "kite/display/BitmapData.h"
#include "kite/display/_internal/ShaderBuffer.h"

namespace kite::display::_internal {

namespace {

// The element at pos + index, or null past the end (or before the start) of the array.
template <class V>
const V* at(const std::vector<V>& v, int32_t pos, int32_t index) {
    // The sum is made in 64 bits, so a large index cannot overflow int32_t, and a negative sum is
    // turned away before the cast to unsigned. With pos 4 and index 2 in an array of 6, k is 6 and
    // the result is null.
    int64_t k = static_cast<int64_t>(pos) + index;
    return k >= 0 && static_cast<uint64_t>(k) < v.size() ? &v[static_cast<size_t>(k)] : nullptr;
}

template <class T>
rt::Ref<T> as(const DrawValue& value) {
    // A null reference passes through dynamic_cast as null and an object of another class gives
    // null too, so a getter cannot tell these from an absent value. The cast needs T complete,
    // hence the includes above.
    if (auto* o = std::get_if<rt::Ref<rt::Object>>(&value)) return rt::Ref<T>(dynamic_cast<T*>(o->get()));
    return nullptr;
}

// obj() returns a reference, so its default needs storage that outlives the call.
const DrawValue nullValue;

}  // namespace

bool DrawCommandReader::bool_(int32_t index) const {
    auto* v = at(buffer->b(), bPos, index);
    return v && *v != 0;
}
int32_t DrawCommandReader::int_(int32_t index) const {
    auto* v = at(buffer->i(), iPos, index);
    return v ? *v : 0;
}
FloatArrayRef DrawCommandReader::fArr(int32_t index) const {
    auto* v = at(buffer->ff(), ffPos, index);
    return v ? *v : FloatArrayRef();
}
IntArrayRef DrawCommandReader::iArr(int32_t index) const {
    auto* v = at(buffer->ii(), iiPos, index);
    return v ? *v : IntArrayRef();
}
// The result may point into the buffer's object array, so it must not be kept across a write to
// the buffer, which can move the elements.
const DrawValue& DrawCommandReader::obj(int32_t index) const {
    auto* v = at(buffer->o(), oPos, index);
    return v ? *v : nullValue;
}

namespace view {

rt::Ref<BitmapData> BitmapFill::get_bitmap() const { return as<BitmapData>(r.obj(0)); }
MatrixRef BitmapFill::get_matrix() const { return as<rt::Boxed<geom::Matrix>>(r.obj(1)); }
bool BitmapFill::get_repeat() const { return r.bool_(0); }
bool BitmapFill::get_smooth() const { return r.bool_(1); }

int32_t Fill::get_color() const { return r.int_(0); }
double Fill::get_alpha() const { return r.float_(0); }

// Type, matrix, spread method and interpolation method are object slots 0 to 3, since each of them
// may be null. The colors and ratios are both int arrays, hence slots 0 and 1 of that list.
std::optional<int32_t> GradientFill::get_type() const { return codeOf(r.obj(0)); }
IntArrayRef GradientFill::get_colors() const { return r.iArr(0); }
FloatArrayRef GradientFill::get_alphas() const { return r.fArr(0); }
IntArrayRef GradientFill::get_ratios() const { return r.iArr(1); }
MatrixRef GradientFill::get_matrix() const { return as<rt::Boxed<geom::Matrix>>(r.obj(1)); }
std::optional<int32_t> GradientFill::get_spreadMethod() const { return codeOf(r.obj(2)); }
std::optional<int32_t> GradientFill::get_interpolationMethod() const { return codeOf(r.obj(3)); }
double GradientFill::get_focalPointRatio() const { return r.float_(0); }

rt::Ref<ShaderBuffer> ShaderFill::get_shaderBuffer() const { return as<ShaderBuffer>(r.obj(0)); }

double CubicCurveTo::get_controlX1() const { return r.float_(0); }
double CubicCurveTo::get_controlY1() const { return r.float_(1); }
double CubicCurveTo::get_controlX2() const { return r.float_(2); }
double CubicCurveTo::get_controlY2() const { return r.float_(3); }
double CubicCurveTo::get_anchorX() const { return r.float_(4); }
double CubicCurveTo::get_anchorY() const { return r.float_(5); }

double CurveTo::get_controlX() const { return r.float_(0); }
double CurveTo::get_controlY() const { return r.float_(1); }
double CurveTo::get_anchorX() const { return r.float_(2); }
double CurveTo::get_anchorY() const { return r.float_(3); }

double Circle::get_x() const { return r.float_(0); }
double Circle::get_y() const { return r.float_(1); }
double Circle::get_radius() const { return r.float_(2); }

double Rect::get_x() const { return r.float_(0); }
double Rect::get_y() const { return r.float_(1); }
double Rect::get_width() const { return r.float_(2); }
double Rect::get_height() const { return r.float_(3); }
double RoundRect::get_ellipseWidth() const { return r.float_(4); }
std::optional<double> RoundRect::get_ellipseHeight() const { return numberOf(r.obj(0)); }

FloatVectorRef Quads::get_rects() const { return as<_Vector::FloatVector>(r.obj(0)); }
IntVectorRef Quads::get_indices() const { return as<_Vector::IntVector>(r.obj(1)); }
FloatVectorRef Quads::get_transforms() const { return as<_Vector::FloatVector>(r.obj(2)); }

FloatVectorRef Triangles::get_vertices() const { return as<_Vector::FloatVector>(r.obj(0)); }
IntVectorRef Triangles::get_indices() const { return as<_Vector::IntVector>(r.obj(1)); }
FloatVectorRef Triangles::get_uvtData() const { return as<_Vector::FloatVector>(r.obj(2)); }
std::optional<int32_t> Triangles::get_culling() const { return codeOf(r.obj(3)); }

// Slots count per array, not per command: color is int 0, alpha and miter limit are doubles 0 and
// 1, and the nullable thickness comes first among the objects, ahead of the three codes.
std::optional<double> LineStyle::get_thickness() const { return numberOf(r.obj(0)); }
int32_t LineStyle::get_color() const { return r.int_(0); }
double LineStyle::get_alpha() const { return r.float_(0); }
bool LineStyle::get_pixelHinting() const { return r.bool_(0); }
std::optional<int32_t> LineStyle::get_scaleMode() const { return codeOf(r.obj(1)); }
std::optional<int32_t> LineStyle::get_caps() const { return codeOf(r.obj(2)); }
std::optional<int32_t> LineStyle::get_joints() const { return codeOf(r.obj(3)); }
double LineStyle::get_miterLimit() const { return r.float_(1); }


std::optional<int32_t> BlendMode::get_blendMode() const { return codeOf(r.obj(0)); }
MatrixRef OverrideMatrix::get_matrix() const { return as<rt::Boxed<geom::Matrix>>(r.obj(0)); }

}  // namespace view

}  // namespace kite::display::_internal
