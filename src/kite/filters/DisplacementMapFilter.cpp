/*
 * Shifts pixels by the red and green values of a map bitmap, on the CPU or in one GPU pass. The
 * setters store parameters and raise the dirty flag on a change; updateMapMatrix_ then turns the
 * components, scales and map size into a 16-entry matrix that both forms read. That matrix, the
 * offsets and the shader are shared by all filters of this class, so each form rebuilds the matrix
 * just before using it. Without a usable map the CPU form returns the source and the GPU form gets
 * zero displacements and no map texture.
 */
#include "kite/filters/DisplacementMapFilter.h"

#include "kite/filters/_internal/FilterMath.h"
#include "kite/filters/_internal/FilterShaders.h"
#include "plat/graphics/_internal/ImageDataUtil.h"
#include "runtime/ClassBuilder.h"

namespace kite::filters {

using namespace _internal;

namespace {
rt::Ref<DisplacementMapShader> gShader;
// Shared scratch space, not per-filter state: its contents belong to whichever filter last called
// updateMapMatrix_.
rt::Ref<rt::Array> gMatrixData;
rt::Ref<rt::Array> gOffset;

// The list behind a class-wide slot, made with its values on first use; a reset drops it.
rt::Array& classList(rt::Ref<rt::Array>& slot, std::initializer_list<double> values) {
    // The values count only when the list is made; later calls ignore them and return the list
    // with whatever was written into it since.
    if (!slot) slot = numberList(values);
    return *slot;
}

// Entry of the x row for a channel code (0 red, 1 green); -1 for channels that move nothing.
int32_t channelIndex(int32_t code) { return code == 1 ? 0 : code == 2 ? 1 : -1; }

// The caller decides what counts as a change, since numbers, points and bitmaps are compared
// differently. The value is stored either way, and the flag is only raised here, never cleared.
template <class T>
T storeIf(T& field, T value, bool differs, bool& dirty) {
    if (differs) dirty = true;
    field = std::move(value);
    return field;
}
}  // namespace

display::Shader& DisplacementMapFilter::displacementMapShader() { return classWide(gShader); }
rt::Array& DisplacementMapFilter::matrixData() {
    return classList(gMatrixData, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
}
rt::Array& DisplacementMapFilter::offset() { return classList(gOffset, {0.5, 0.5, 0, 0}); }

// A missing point becomes (0, 0) and a null mode becomes "wrap". Only the constructor does this:
// set_mapPoint can store an empty point, which is why the readers use value_or.
DisplacementMapFilter::DisplacementMapFilter(rt::Ref<display::BitmapData> mapBitmap,
                                             std::optional<geom::Point> mapPoint, int32_t componentX,
                                             int32_t componentY, double scaleX, double scaleY, rt::String mode,
                                             int32_t color, double alpha)
    : alpha_(alpha), color_(color), componentX_(componentX), componentY_(componentY),
      mapBitmap_(std::move(mapBitmap)), mapPoint_(mapPoint ? *mapPoint : geom::Point(0, 0)),
      mode_(mode.isNull() ? rt::String("wrap") : mode), scaleX_(scaleX), scaleY_(scaleY) {
    needSecondBitmapData_ = true;
    preserveObject_ = false;
    renderDirty_ = true;
    numShaderPasses_ = 1;
}

double DisplacementMapFilter::set_alpha(double v) { return storeIf(alpha_, v, changed(alpha_, v), renderDirty_); }
int32_t DisplacementMapFilter::set_color(int32_t v) { return storeIf(color_, v, v != color_, renderDirty_); }
int32_t DisplacementMapFilter::set_componentX(int32_t v) {
    return storeIf(componentX_, v, v != componentX_, renderDirty_);
}
int32_t DisplacementMapFilter::set_componentY(int32_t v) {
    return storeIf(componentY_, v, v != componentY_, renderDirty_);
}
rt::Ref<display::BitmapData> DisplacementMapFilter::set_mapBitmap(rt::Ref<display::BitmapData> v) {
    // Has to be worked out before v is moved from. It compares references, so drawing into the
    // bitmap already set raises no flag.
    const bool differs = v != mapBitmap_;
    return storeIf(mapBitmap_, std::move(v), differs, renderDirty_);
}
std::optional<geom::Point> DisplacementMapFilter::set_mapPoint(std::optional<geom::Point> v) {
    // When only one side holds a point, the first test is already true and the empty mapPoint_ is
    // never dereferenced. Two empty points count as equal.
    const bool differs = v.has_value() != mapPoint_.has_value() || (v && !v->equals(&*mapPoint_));
    return storeIf(mapPoint_, v, differs, renderDirty_);
}
rt::String DisplacementMapFilter::set_mode(rt::String v) { return storeIf(mode_, v, !(v == mode_), renderDirty_); }
double DisplacementMapFilter::set_scaleX(double v) { return storeIf(scaleX_, v, changed(scaleX_, v), renderDirty_); }
double DisplacementMapFilter::set_scaleY(double v) { return storeIf(scaleY_, v, changed(scaleY_, v), renderDirty_); }

// Requiring a width and height above 0 also protects the divisions by the map's size in
// updateMapMatrix_ and initShader_.
bool DisplacementMapFilter::mapUsable() const {
    return mapBitmap_ && mapBitmap_->readable && mapBitmap_->image && mapBitmap_->width > 0 && mapBitmap_->height > 0;
}

void DisplacementMapFilter::updateMapMatrix_() {
    auto& m = matrixData();
    // Clears every entry first, because another filter or an earlier component choice may have
    // filled a different channel. With no usable map the zeros remain and nothing moves.
    for (int32_t i = 0; i < 16; ++i) m.set(i, rt::Dynamic(0.0));
    if (!mapUsable()) return;
    // Row 0 drives x and row 1 drives y, as fractions of the map's size. componentX 1 with scaleX
    // 20 on a map 100 wide sets entry 0 to 0.2; componentY 2 with scaleY 30 on a height of 60 sets
    // entry 5 to 0.5.
    if (int32_t i = channelIndex(componentX_); i >= 0) m.set(i, rt::Dynamic(scaleX_ / mapBitmap_->width));
    if (int32_t i = channelIndex(componentY_); i >= 0) m.set(4 + i, rt::Dynamic(scaleY_ / mapBitmap_->height));
}

rt::Ref<BitmapFilter> DisplacementMapFilter::clone() const {
    // The clone shares the map bitmap. An empty point turns into (0, 0) in the clone, which reads
    // the same.
    return rt::make<DisplacementMapFilter>(mapBitmap_, mapPoint_, componentX_, componentY_, scaleX_, scaleY_, mode_,
                                           color_, alpha_);
}

rt::Ref<display::BitmapData> DisplacementMapFilter::applyFilter_(const rt::Ref<display::BitmapData>& dest,
                                                                 const rt::Ref<display::BitmapData>& source,
                                                                 const geom::Rectangle&, const geom::Point&) {
    // Runs before the guard, so the shared matrix is rewritten even when the source is returned.
    // The rectangle and destination point are ignored.
    updateMapMatrix_();
    if (!mapUsable() || !dest || !dest->image || !source || !source->image) return source;
    const auto& m = matrixData();
    auto e = [&m](int32_t i) { return m.get(i).toNumber(); };
    const geom::Point at = mapPoint_.value_or(geom::Point(0, 0));
    // The two vectors are the matrix's red and green columns, each listing that channel's weight
    // on x and then on y. With entry 0 at 0.2 and entry 5 at 0.5 they are (0.2, 0, 0, 0) and (0,
    // 0.5, 0, 0). The other columns are left out because updateMapMatrix_ fills only these two.
    plat::graphics::_internal::ImageDataUtil::displaceMap(
        *dest->image, *source->image, *mapBitmap_->image, plat::math::Vector2(at.x, at.y),
        plat::math::Vector4(e(0), e(4), e(8), e(12)), plat::math::Vector4(e(1), e(5), e(9), e(13)), smooth_);
    return dest;
}

rt::Ref<display::Shader> DisplacementMapFilter::initShader_(rt::Object*, int32_t,
                                                            const rt::Ref<display::BitmapData>&) {
    // Must come before the uniforms are copied, or the shader would get the matrix of the filter
    // that ran last.
    updateMapMatrix_();
    auto& shader = displacementMapShader();
    shader.floatParameter("uOffsets")->value = floatValues(&offset());
    shader.floatParameter("uDisplacements")->value = floatValues(&matrixData());
    const bool usable = mapUsable();
    const geom::Point at = mapPoint_.value_or(geom::Point(0, 0));
    // The map point becomes a fraction of the map: x = 25 on a width of 100 gives 0.25. The test
    // on usable comes first because mapBitmap_ may be null.
    shader.floatParameter("mapTextureCoordsOffset")->setValues(
        {usable ? at.x / mapBitmap_->width : 0.0, usable ? at.y / mapBitmap_->height : 0.0});
    // Setting null matters too: it removes the map that an earlier filter left in the shared
    // shader.
    shader.input("mapTexture")->input = usable ? mapBitmap_ : nullptr;
    return rt::Ref<display::Shader>(&shader);
}

void DisplacementMapFilter::registerClass() {
    // All three class-wide slots are handed over together, so a reset leaves no list or shader
    // from before it.
    dropOnReset(gShader, gMatrixData, gOffset);
    using D = DisplacementMapFilter;
    rt::ClassBuilder<D, BitmapFilter>("kite.filters.DisplacementMapFilter")
        .constructor<rt::Ref<display::BitmapData>, std::optional<geom::Point>, int32_t, int32_t, double, double,
                     rt::String, int32_t, double>(rt::defaults(rt::Ref<display::BitmapData>(),
                                                               std::optional<geom::Point>(), 0, 0, 0.0, 0.0,
                                                               rt::String(), 0, 0.0))
        .field("__alpha", &D::alpha_)
        .field("__color", &D::color_)
        .field("__componentX", &D::componentX_)
        .field("__componentY", &D::componentY_)
        .field("__mapBitmap", &D::mapBitmap_)
        .field("__mapPoint", &D::mapPoint_)
        .field("__mode", &D::mode_)
        .field("__scaleX", &D::scaleX_)
        .field("__scaleY", &D::scaleY_)
        .property("alpha", &D::get_alpha, &D::set_alpha, rt::accessors)
        .property("color", &D::get_color, &D::set_color, rt::accessors)
        .property("componentX", &D::get_componentX, &D::set_componentX, rt::accessors)
        .property("componentY", &D::get_componentY, &D::set_componentY, rt::accessors)
        .property("mapBitmap", &D::get_mapBitmap, &D::set_mapBitmap, rt::accessors)
        .property("mapPoint", &D::get_mapPoint, &D::set_mapPoint, rt::accessors)
        .property("mode", &D::get_mode, &D::set_mode, rt::accessors)
        .property("scaleX", &D::get_scaleX, &D::set_scaleX, rt::accessors)
        .property("scaleY", &D::get_scaleY, &D::set_scaleY, rt::accessors)
        .method("__updateMapMatrix", &D::updateMapMatrix_)
        .staticProperty("__displacementMapShader", &displacementMapShader)
        .staticProperty("__matrixData", &matrixData)
        .staticProperty("__offset", &offset);
}

}  // namespace kite::filters
