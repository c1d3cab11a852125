/*
 * Uploads the value of one shader parameter to GL, either from its own value array or from the
 * flat data of a buffered draw. Both upload methods first check location, context and element
 * family, then split: uniforms are sent at once, while attributes become either a constant for the
 * whole draw or enabled vertex arrays. Reader hides the element type, and constantAttribute and
 * setArrays do the attribute work for every path. The code relies on `length_` and `arrayLength_`
 * agreeing with `type`, since checks use the lengths and loops use the type. closeUnpointedArrays_
 * is the last step before a draw.
 */
#include "kite/display/ShaderParameter.h"

#include <algorithm>

#include "kite/display/ShaderParameterType.h"
#include "kite/display3D/Context3D.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"

namespace kite::display {

namespace {

using GL = plat::graphics::_internal::NativeOpenGLRenderContext;
using Type = ShaderParameterType;

// The side of a square matrix type, 0 for every other type.
int32_t matrixSide(std::optional<int32_t> type) {
    if (type == Type::MATRIX2X2) return 2;
    if (type == Type::MATRIX3X3) return 3;
    if (type == Type::MATRIX4X4) return 4;
    return 0;
}

bool isBoolCode(int32_t t) { return t >= Type::BOOL && t <= Type::BOOL4; }
bool isIntCode(int32_t t) { return t >= Type::INT && t <= Type::INT4; }
// Matrices count as floats, the non-square ones included; those pass the family check, but
// matrixSide and vectorSize both give 0 for them, so no value is sent.
bool isFloatCode(int32_t t) { return (t >= Type::FLOAT && t <= Type::FLOAT4) || (t >= Type::MATRIX2X2 && t <= Type::MATRIX4X4); }
// Components of a scalar or vector type (1 to 4); 0 for a matrix.
int32_t vectorSize(int32_t t) {
    // Matrices must leave before the modulo, which would make MATRIX3X3 (16) look like a scalar:
    // 16 % 4 + 1 = 1.
    if (t >= Type::MATRIX2X2) return 0;
    // The codes below the matrices come in groups of four, one per family, so the remainder is the
    // place in the group: FLOAT3 is 6, and 6 % 4 + 1 = 3.
    return t % 4 + 1;
}

// Uniform and attribute values go through the context, which skips what GL already holds.
void uniformInts(display3D::Context3D& c, int32_t at, int32_t n, const int32_t* v) { c.setGLUniformInts_(at, n, v); }

void uniformFloats(display3D::Context3D& c, int32_t at, int32_t n, const float* v) { c.setGLUniformFloats_(at, n, v); }

void attribFloats(display3D::Context3D& c, int32_t at, int32_t n, const float* v) {
    c.setGLVertexAttribConstant_(at, n, v);
}

void uniformMatrix(display3D::Context3D& c, int32_t at, int32_t side, const plat::utils::Float32Array& m) {
    c.setGLUniformMatrix_(at, side, m);
}

// The elements of a value array, read by the parameter's element type.
template <class T>
struct Reader {
    // A plain pointer that holds no reference: the array must outlive the reader. Null reads as
    // size 0, but asFloat and asInt check nothing, so callers compare size() with what they need
    // first.
    const typename ShaderValues<T>::type* values;
    bool isBool, isInt;
    int32_t size() const { return values ? values->length() : 0; }
    float asFloat(int32_t i) const {
        const auto& v = values->items[static_cast<size_t>(i)];
        if constexpr (std::is_same_v<T, bool>) return v ? 1.0f : 0.0f;
        else if constexpr (std::is_same_v<T, int32_t>) return static_cast<float>(v);
        else if constexpr (std::is_same_v<T, double>) return static_cast<float>(v);
        else {
            // Dynamic elements are converted by flag in the order bool, int, number, the same
            // priority that inFamily uses.
            if (isBool) return v.toBool() ? 1.0f : 0.0f;
            if (isInt) return static_cast<float>(v.toInt());
            return static_cast<float>(v.toNumber());
        }
    }
    int32_t asInt(int32_t i) const {
        const auto& v = values->items[static_cast<size_t>(i)];
        if constexpr (std::is_same_v<T, bool>) return v ? 1 : 0;
        else if constexpr (std::is_same_v<T, int32_t>) return v;
        else if constexpr (std::is_same_v<T, double>) return rt::num::truncToInt32(v);
        else return isBool ? (v.toBool() ? 1 : 0) : v.toInt();
    }
};

}  // namespace

// The type code belongs to the family of the parameter's elements (a float parameter may have none).
template <class T>
static bool inFamily(const ShaderParameterOf<T>& p) {
    // A typed form has its family fixed by T; the dynamic form takes it from its flags, bool
    // before int before float, so at most one of the three is true even when several flags are
    // set.
    const bool isBool = std::is_same_v<T, bool> || (std::is_same_v<T, rt::Dynamic> && p.isBool_);
    const bool isInt = std::is_same_v<T, int32_t> || (std::is_same_v<T, rt::Dynamic> && !isBool && p.isInt_);
    const bool isFloat = std::is_same_v<T, double> || (std::is_same_v<T, rt::Dynamic> && !isBool && !isInt && p.isFloat_);
    // A float parameter without a type passes so that its attribute arrays can still be switched;
    // the uploads test `type` again before they send a value.
    if (!p.type) return isFloat;
    const int32_t t = *p.type;
    return (isBool && isBoolCode(t)) || (isInt && isIntCode(t)) || (isFloat && isFloatCode(t));
}

template <class T>
void ShaderParameterOf<T>::setValues(std::initializer_list<T> values) {
    if (!value) value = rt::make<Values>();
    auto& items = value->items;
    // The array only grows here and is changed in place, so whoever shares it sees the new
    // elements too.
    if (items.size() < values.size()) items.resize(values.size());
    size_t i = 0;
    for (const T& v : values) {
        if constexpr (std::is_same_v<T, rt::Dynamic>) items[i++] = v;
        else items[i++] = static_cast<typename Values::Store>(v);
    }
}

// The flag is worked out whenever the name is stored, because updateGLFromBuffer_ reads the flag
// and not the name. Assigning `name` directly would leave the flag stale. A null name clears it.
template <class T>
const rt::String& ShaderParameterOf<T>::set_name(const rt::String& v) {
    const auto text = v.view();
    internal_ = !v.isNull() && text.size() >= 7 && text.substr(0, 5) == "kite_";
    name = v;
    return name;
}

// The constant attribute call(s) of the type with `floats` (n values), or zeros when it is null.
template <class T>
static void constantAttribute(const ShaderParameterOf<T>& p, display3D::Context3D& c, const float* floats) {
    // Sixteen zeros cover the largest type, MATRIX4X4.
    static constexpr float zeros[16] = {};
    if (!floats) floats = zeros;
    // Callers must have checked that there is a type.
    const int32_t t = *p.type;
    if (const int32_t side = matrixSide(t)) {
        // A matrix takes one location per column: MATRIX3X3 at index 2 sends floats 0 to 2 to
        // location 2, 3 to 5 to location 3 and 6 to 8 to location 4.
        for (int32_t col = 0; col < side; ++col) attribFloats(c, p.index + col, side, floats + side * col);
    } else if (const int32_t n = vectorSize(t)) {
        attribFloats(c, p.index, n, floats);
    }
}

// Switches `arrayLength_` consecutive locations starting at `index`; with a length of 0 it does
// nothing.
template <class T>
static void setArrays(const ShaderParameterOf<T>& p, display3D::Context3D& c, bool enable) {
    for (int32_t i = 0; i < p.arrayLength_; ++i) c.setGLVertexAttribArray_(p.index + i, enable);
}

template <class T>
bool ShaderParameterOf<T>::updateGL_(display3D::Context3D* context, const Values* overrideValue) {
    if (index < 0 || !context || !context->gl || !inFamily(*this)) return false;
    display3D::Context3D& c = *context;
    const Reader<T> v{overrideValue ? overrideValue : value.get(), isBool_, isInt_};
    // A value that is too short counts as missing, so a uniform gets zeros instead of a read past
    // the end. Extra elements are ignored for uniforms.
    const bool has = v.values && v.size() >= length_;
    const int32_t n = std::min(length_, 16);
    if (isUniform_) {
        if (!type) return false;
        const int32_t t = *type;
        if (const int32_t side = matrixSide(t)) {
            const int32_t count = side * side;
            // The staging array is not made here: without one of at least side × side elements the
            // upload is skipped and the uniform keeps what it had.
            if (!uniformMatrix_ || uniformMatrix_.get_length() < count) return false;
            for (int32_t i = 0; i < count; ++i) uniformMatrix_.set(i, has ? double(v.asFloat(i)) : 0.0);
            uniformMatrix(c, index, side, uniformMatrix_);
        } else if (const int32_t size = vectorSize(t)) {
            // Bools travel through the integer call as 0 or 1.
            if (isBoolCode(t) || isIntCode(t)) {
                int32_t ints[4] = {};
                for (int32_t i = 0; has && i < size; ++i) ints[i] = v.asInt(i);
                uniformInts(c, index, size, ints);
            } else {
                float floats[4] = {};
                for (int32_t i = 0; has && i < size; ++i) floats[i] = v.asFloat(i);
                uniformFloats(c, index, size, floats);
            }
        }
        return false;
    }
    // Exactly one element's worth of values means the same value for every vertex. A FLOAT2 with 2
    // values becomes a constant, while one with 8 values needs arrays, as does any attribute with
    // `useArray_` set.
    if (!useArray_ && (!v.values || v.size() == length_)) {
        // GL takes an attribute's constant value only while its array is disabled, so the arrays
        // go off first.
        setArrays(*this, c, false);
        if (!type) return false;
        float floats[16] = {};
        for (int32_t i = 0; v.values && i < n; ++i) floats[i] = v.asFloat(i);
        constantAttribute(*this, c, v.values ? floats : nullptr);
        return false;
    }
    // The arrays are enabled but not pointed at data; the true result tells the caller that their
    // source must come from elsewhere.
    setArrays(*this, c, true);
    return true;
}

template <class T>
bool ShaderParameterOf<T>::updateGLFromBuffer_(display3D::Context3D* context, const plat::utils::Float32Array& data,
                                               int32_t position, int32_t length, int32_t bufferOffset,
                                               int32_t vertexCount) {
    if (index < 0 || !context || !context->gl || !inFamily(*this)) return false;
    display3D::Context3D& c = *context;
    // Held in 64 bits so that the range sums below cannot overflow before they are compared.
    const int64_t available = data.get_length();
    // The parameter's first element lies inside the data.
    const bool firstInData = length >= length_ && position >= 0 && int64_t{position} + length_ <= available;
    if (isUniform_) {
        // Unlike updateGL_, which sends zeros for a missing value, this leaves the uniform
        // untouched when the data does not hold a whole element.
        if (!type || !firstInData) return false;
        const int32_t t = *type;
        if (const int32_t side = matrixSide(t)) {
            const int32_t count = side * side;
            if (!uniformMatrix_ || uniformMatrix_.get_length() < count) return false;
            for (int32_t i = 0; i < count; ++i) uniformMatrix_.set(i, data.get(position + i));
            uniformMatrix(c, index, side, uniformMatrix_);
        } else if (const int32_t size = vectorSize(t)) {
            if (isBoolCode(t) || isIntCode(t)) {
                int32_t ints[4] = {};
                for (int32_t i = 0; i < size; ++i) ints[i] = rt::num::truncToInt32(data.get(position + i));
                uniformInts(c, index, size, ints);
            } else {
                float floats[4] = {};
                for (int32_t i = 0; i < size; ++i) floats[i] = static_cast<float>(data.get(position + i));
                uniformFloats(c, index, size, floats);
            }
        }
        return false;
    }
    const int32_t n = std::min(length_, 16);
    // The constant form: the element at `position`, or zeros when it does not lie inside the data.
    // The arrays go off even when there is no type to send.
    auto constant = [&] {
        setArrays(*this, c, false);
        if (!type) return;
        float floats[16] = {};
        for (int32_t i = 0; firstInData && i < n; ++i) floats[i] = static_cast<float>(data.get(position + i));
        constantAttribute(*this, c, firstInData ? floats : nullptr);
    };
    // An internal parameter uses arrays whatever its length. Others do so when the data holds
    // something other than one element: a FLOAT2 with length 12 takes arrays, with 2 its constant
    // value and with 0 zeros.
    if (internal_ || (length != 0 && length != length_)) {
        if (length == 0) {
            setArrays(*this, c, true);
            return true;
        }
        // Vertex v of the draw reads from position + (bufferOffset + v) × length_: every vertex must lie
        // inside the data, as ES checks no array bounds.
        const int64_t end = int64_t{position} + (int64_t{bufferOffset} + vertexCount) * length_;
        // With position 8, bufferOffset 2, vertexCount 3 and length_ 4, `end` is 8 + 5 × 4 = 28
        // floats and the first byte is (8 + 2 × 4) × 4 = 64. The byte offset is later cast to 32
        // bits, hence the INT32_MAX limit in the test.
        const int64_t firstByte = (int64_t{position} + int64_t{bufferOffset} * length_) * 4;
        if (position < 0 || bufferOffset < 0 || vertexCount < 0 || length_ <= 0 || arrayLength_ <= 0 ||
            end > available || firstByte + int64_t{length_} * 4 > INT32_MAX) {
            constant();
            return false;
        }
        setArrays(*this, c, true);
        // Floats per location: a MATRIX2X2 has 4 values over 2 locations, so 2 each.
        const int32_t components = length_ / arrayLength_;
        // The stride is one whole element and each column starts `arrayLength_` floats after the
        // last, which fits because a square matrix has as many rows as columns. For MATRIX2X2 the
        // stride is 16 bytes and the second column starts 8 bytes in.
        for (int32_t i = 0; i < arrayLength_; ++i)
            c.setGLVertexAttribPointer_(index + i, components, GL::FLOAT, false, length_ * 4,
                                   static_cast<int32_t>(firstByte + int64_t{i} * arrayLength_ * 4));
        return false;
    }
    constant();
    return false;
}

template <class T>
void ShaderParameterOf<T>::disableGL_(display3D::Context3D* context) {
    // A uniform's index is not an attribute location, so switching arrays by it would turn off
    // another parameter's.
    if (index < 0 || isUniform_ || !context || !context->gl) return;
    setArrays(*this, *context, false);
}

template <class T>
void ShaderParameterOf<T>::closeUnpointedArrays_(display3D::Context3D* context, uint64_t pointed) {
    if (index < 0 || isUniform_ || !context || !context->gl) return;
    bool all = true;
    for (int32_t i = 0; i < arrayLength_; ++i) {
        const int32_t at = index + i;
        // The limit is tested before the shift, as shifting a 64-bit value by 64 or more is
        // undefined; a location beyond the mask counts as missing. At index 3 with two locations,
        // bits 3 and 4 must both be set.
        all = all && at < 64 && (pointed >> at & 1u);
    }
    if (all) return;
    display3D::Context3D& c = *context;
    // One missing location sends the whole parameter to its constant form, so a matrix is not fed
    // half from a buffer and half from a constant.
    setArrays(*this, c, false);
    if (!type) return;
    const Reader<T> v{value.get(), isBool_, isInt_};
    const bool has = v.values && v.size() >= length_;
    float floats[16] = {};
    for (int32_t i = 0; has && i < std::min(length_, 16); ++i) floats[i] = v.asFloat(i);
    constantAttribute(*this, c, has ? floats : nullptr);
}

template <class T>
void ShaderParameterOf<T>::registerClass() {
    const char* className = std::is_same_v<T, bool>      ? "kite.display.ShaderParameter_Bool"
                            : std::is_same_v<T, int32_t> ? "kite.display.ShaderParameter_Int"
                            : std::is_same_v<T, double>  ? "kite.display.ShaderParameter_Float"
                                                         : "kite.display.ShaderParameter";
    using P = ShaderParameterOf<T>;
    rt::ClassBuilder<P>(className)
        .template constructor<>()
        .field("index", &P::index)
        .property("name", &P::name, &P::set_name)
        .method("set_name", &P::set_name)
        .field("type", &P::type)
        .field("value", &P::value)
        .field("__arrayLength", &P::arrayLength_)
        .field("__internal", &P::internal_)
        .field("__isBool", &P::isBool_)
        .field("__isFloat", &P::isFloat_)
        .field("__isInt", &P::isInt_)
        .field("__isUniform", &P::isUniform_)
        .field("__length", &P::length_)
        .field("__uniformMatrix", &P::uniformMatrix_)
        .field("__useArray", &P::useArray_)
        .method("__updateGL", &P::updateGL_, rt::defaults(static_cast<const Values*>(nullptr)))
        .method("__updateGLFromBuffer", &P::updateGLFromBuffer_, rt::defaults(0))
        .method("__disableGL", &P::disableGL_);
}

// The template bodies live in this file, so each element type needs an instantiation here to match
// its extern declaration in the header.
template class ShaderParameterOf<bool>;
template class ShaderParameterOf<int32_t>;
template class ShaderParameterOf<double>;
template class ShaderParameterOf<rt::Dynamic>;

}  // namespace kite::display
