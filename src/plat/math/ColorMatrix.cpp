/*
 * Holds a colour transform in 20 floats, four rows of five, and turns it into lookup tables and
 * packed colours. Combining and table building use only the multipliers at 0, 6, 12 and 18 and the
 * offsets at 4, 9, 14 and 19; the other elements are just stored and copied. A matrix works on the
 * array it was given, which is how calls by name change the caller's data. The four lookup tables
 * are shared by all matrices.
 */
#include "plat/math/ColorMatrix.h"

#include <cmath>

#include "plat/utils/Log.h"
#include "plat/utils/ArrayBufferView.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"
#include "runtime/Registry.h"

namespace plat::math {

namespace {

constexpr int32_t kSize = 20;

// The four shared tables, made on first request; main thread only, dropped at the reset point.
utils::UInt8Array tables[4];

// Maps each byte i to floor(i × m + o × 255), held within 0 to 255: with m 0.5 and o 0.1, 100
// becomes floor(75.5) = 75. The channel's one array is refilled on each call, so a table got
// earlier, even from another matrix, changes with it.
const utils::UInt8Array& fill(int channel, double m, double o, int32_t first) {
    utils::UInt8Array& t = tables[channel];
    if (!t) t = utils::UInt8Array(256);
    uint8_t* e = t->data();
    // Starting at 1 pins entry 0 to 0, whatever the offset.
    if (first > 0) e[0] = 0;
    for (int32_t i = first; i < 256; ++i) {
        double v = std::floor(i * m + o * 255);
        e[i] = v < 0 ? 0 : v <= 255 ? static_cast<uint8_t>(v) : 255;  // NaN falls to 255
    }
    return t;
}

utils::Float32Array identityColors() {
    utils::Float32Array s(kSize);
    for (int32_t i : {0, 6, 12, 18}) s.set(i, 1);
    return s;
}

}  // namespace

// A view of another element kind is not a colour matrix, even at 20 elements: reading it as floats
// would run past its bytes.
ColorMatrix::ColorMatrix(utils::Float32Array data)
    : data_(data && data->type == utils::Float32Array::TYPE && data.get_length() == kSize ? std::move(data)
                                                                                          : identityColors()) {}

// Copies element by element into a new array; handing data_ on would leave both matrices writing
// to the same storage.
ColorMatrix ColorMatrix::clone() const {
    utils::Float32Array s(kSize);
    for (int32_t i = 0; i < kSize; ++i) s.set(i, data_.get(i));
    return ColorMatrix(s);
}

// Null raises the invalid-set error before any element is written.
void ColorMatrix::copyFrom(const ColorMatrix* other) {
    if (!other) utils::ArrayBufferView::throwInvalidSet_();
    for (int32_t i = 0; i < kSize; ++i) data_.set(i, other->data_.get(i));
}

void ColorMatrix::identity() {
    // Resets the existing array rather than taking a new one, so whoever shares it sees the
    // identity as well.
    for (int32_t i = 0; i < kSize; ++i) data_.set(i, 0);
    for (int32_t i : {0, 6, 12, 18}) data_.set(i, 1);
}

// The result applies `second` first and then this matrix: (x × m2 + o2) × m + o. With m 0.5, o
// 0.1, m2 0.5 and o2 0.2 the offset becomes 0.1 + 0.5 × 0.2 = 0.2 and the multiplier 0.25.
// Elements off the diagonal and outside the offset column play no part and stay as they are.
void ColorMatrix::concat(const ColorMatrix& second) {
    static constexpr int32_t mult[4] = {0, 6, 12, 18};
    static constexpr int32_t off[4] = {4, 9, 14, 19};
    double m2[4], o2[4];  // read first: second may share this array
    for (int c = 0; c < 4; ++c) {
        m2[c] = second.data_.get(mult[c]);
        o2[c] = second.data_.get(off[c]);
    }
    for (int c = 0; c < 4; ++c) {
        double m = data_.get(mult[c]), o = data_.get(off[c]);
        data_.set(off[c], o + m * o2[c]);
        data_.set(mult[c], m * m2[c]);
    }
}

namespace {
// A bad index is logged, not thrown, so callers must handle false themselves.
bool checkIndex(int32_t index) {
    if (index >= 0 && index < kSize) return true;
    utils::Log::error(rt::Dynamic(rt::String("Index " + rt::num::toText(index) + " out of bounds [0, ..., 19]")),
                      rt::PosInfos{{}, 0, rt::String("plat.math._ColorMatrix.ColorMatrix_Impl_"), {}});
    return false;
}
}  // namespace

// An index outside 0 to 19 reads as 0 after the logged error.
double ColorMatrix::get(int32_t index) const { return checkIndex(index) ? data_.get(index) : 0; }

// Returns the value passed in, even when the index was refused. The array keeps 32-bit floats, so
// a later get may return a slightly different number.
double ColorMatrix::set(int32_t index, double value) {
    if (checkIndex(index)) data_.set(index, value);
    return value;
}

// Packs the red, green and blue offsets, each cut to an integer; alpha and the multipliers are not
// consulted.
int32_t ColorMatrix::get_color() const {
    using rt::num::wrapToInt32;
    auto r = static_cast<uint32_t>(wrapToInt32(get_redOffset()));
    auto g = static_cast<uint32_t>(wrapToInt32(get_greenOffset()));
    auto b = static_cast<uint32_t>(wrapToInt32(get_blueOffset()));
    return static_cast<int32_t>((r << 16) | (g << 8) | b);
}

// Zero multipliers make the offsets alone decide the colour: 0xFF8040 sets 255, 128 and 64. The
// top byte of the value is ignored and the alpha row is left alone.
int32_t ColorMatrix::set_color(int32_t value) {
    auto v = static_cast<uint32_t>(value);
    set_redOffset((v >> 16) & 255);
    set_greenOffset((v >> 8) & 255);
    set_blueOffset(v & 255);
    set_redMultiplier(0);
    set_greenMultiplier(0);
    set_blueMultiplier(0);
    return get_color();
}

const utils::UInt8Array& ColorMatrix::getRedTable() const { return fill(0, data_.get(0), data_.get(4), 0); }
const utils::UInt8Array& ColorMatrix::getGreenTable() const { return fill(1, data_.get(6), data_.get(9), 0); }
const utils::UInt8Array& ColorMatrix::getBlueTable() const { return fill(2, data_.get(12), data_.get(14), 0); }
// Starts at entry 1, so a fully transparent pixel stays transparent even with a positive alpha
// offset.
const utils::UInt8Array& ColorMatrix::getAlphaTable() const { return fill(3, data_.get(18), data_.get(19), 1); }

namespace {
// An empty tag for the class builder: the functions are registered as statics that take the matrix
// array as their first argument.
struct ColorMatrixImpl {};
// The array travels as its view; a view of another element kind counts as no array.
using Arr = rt::Ref<utils::ArrayBufferView>;
utils::Float32Array floatsOf(const Arr& a) {
    return a && a->type == utils::Float32Array::TYPE ? utils::Float32Array(a) : utils::Float32Array();
}
// Null, another element kind or a length other than 20 yields a fresh identity matrix, so a setter
// called by name on such an array changes only a temporary.
ColorMatrix cm(const Arr& a) { return ColorMatrix(floatsOf(a)); }
}  // namespace

}  // namespace plat::math

// Passes a ColorMatrix through calls by name as its bare array view, wrapped on the way in and
// taken out again on the way back. The specialisation must come before the registrations below,
// which would otherwise instantiate the general template.
template <>
struct rt::ByNameValue<plat::math::ColorMatrix> {
    static plat::math::ColorMatrix from(const rt::Dynamic& v) { return plat::math::cm(v.as<plat::utils::ArrayBufferView>()); }
    static rt::Dynamic to(const plat::math::ColorMatrix& m) { return rt::Dynamic(m.data().view); }
    static constexpr bool copied = false;
};

namespace plat::math {

void ColorMatrix::registerClass() {
    // Emptying the slots is enough, since fill makes a new table when it finds its slot empty.
    rt::Registry::addResetHook([] {
        for (auto& t : tables) t = utils::UInt8Array();
    });
    constexpr auto self = rt::valueFirst<ColorMatrix>;
    rt::ClassBuilder<ColorMatrixImpl> b("plat.math._ColorMatrix.ColorMatrix_Impl_");
    b.staticMethod("_new", +[](ColorMatrix m) { return m; })
        .staticMethod("clone", &ColorMatrix::clone, self)
        .staticMethod("copyFrom", +[](Arr m, Arr o) {
            // The wrapper turns a null into an identity matrix, so the null test uses `o` itself.
            // Otherwise copying from null would quietly reset the target instead of raising the
            // error.
            ColorMatrix other(floatsOf(o));
            cm(m).copyFrom(o ? &other : nullptr);
        })
        .staticMethod("identity", &ColorMatrix::identity, self)
        .staticMethod("concat", &ColorMatrix::concat, self)
        .staticMethod("get", &ColorMatrix::get, self)
        .staticMethod("set", &ColorMatrix::set, self)
        .staticMethod("get_color", &ColorMatrix::get_color, self)
        .staticMethod("set_color", &ColorMatrix::set_color, self)
        .staticMethod("__toclassicColorTransform", +[](Arr) { return rt::Dynamic(); })
        .staticMethod("get_redMultiplier", &ColorMatrix::get_redMultiplier, self)
        .staticMethod("set_redMultiplier", &ColorMatrix::set_redMultiplier, self)
        .staticMethod("get_greenMultiplier", &ColorMatrix::get_greenMultiplier, self)
        .staticMethod("set_greenMultiplier", &ColorMatrix::set_greenMultiplier, self)
        .staticMethod("get_blueMultiplier", &ColorMatrix::get_blueMultiplier, self)
        .staticMethod("set_blueMultiplier", &ColorMatrix::set_blueMultiplier, self)
        .staticMethod("get_alphaMultiplier", &ColorMatrix::get_alphaMultiplier, self)
        .staticMethod("set_alphaMultiplier", &ColorMatrix::set_alphaMultiplier, self)
        .staticMethod("get_redOffset", &ColorMatrix::get_redOffset, self)
        .staticMethod("set_redOffset", &ColorMatrix::set_redOffset, self)
        .staticMethod("get_greenOffset", &ColorMatrix::get_greenOffset, self)
        .staticMethod("set_greenOffset", &ColorMatrix::set_greenOffset, self)
        .staticMethod("get_blueOffset", &ColorMatrix::get_blueOffset, self)
        .staticMethod("set_blueOffset", &ColorMatrix::set_blueOffset, self)
        .staticMethod("get_alphaOffset", &ColorMatrix::get_alphaOffset, self)
        .staticMethod("set_alphaOffset", &ColorMatrix::set_alphaOffset, self);
}

}  // namespace plat::math
