/*
 * Flattens a graphics shader's parameters and texture inputs into parallel arrays, so that a later
 * draw can use them without walking the shader again. A refill first zeroes the counts, then
 * copies the inputs, lays out the parameters and writes their values into one float array. The
 * counts say how much of each array is valid, since entries beyond them may be left from an
 * earlier, larger fill. Overrides are appended after a refill, because refilling discards them,
 * and the GL buffer is released separately through the context that made it.
 */
#include "kite/display/_internal/ShaderBuffer.h"

#include "kite/display/BitmapData.h"
#include "kite/display/GraphicsShader.h"
#include "kite/display3D/Context3D.h"
#include "runtime/ClassBuilder.h"

namespace kite::display::_internal {

namespace {

// Writes at i, growing the array when i is at or past its end; it never shrinks.
template <class T, class V>
void put(std::vector<T>& list, int32_t i, V&& value) {
    // A negative i would turn into a huge size here, so callers pass indices from 0 up. They fill
    // in sequence, which leaves no default-made gaps.
    const auto at = static_cast<size_t>(i);
    if (list.size() <= at) list.resize(at + 1);
    list[at] = std::forward<V>(value);
}

// The value's runtime type picks the length. A null value, or one of another type, counts as 0 and
// so takes no room in the float array.
int32_t count(const rt::Object* values) {
    if (!values) return 0;
    if (auto* b = dynamic_cast<const ShaderBuffer::BoolValues*>(values)) return b->length();
    if (auto* f = dynamic_cast<const ShaderBuffer::FloatValues*>(values)) return f->length();
    if (auto* n = dynamic_cast<const ShaderBuffer::IntValues*>(values)) return n->length();
    return 0;
}

}  // namespace

// Constructor and destructor are defined here because the header only forward declares types its
// references point to, such as BitmapData and GraphicsShader.
ShaderBuffer::ShaderBuffer() = default;
ShaderBuffer::~ShaderBuffer() = default;

// Works in two passes: the first records positions and lengths and adds up the total, the second
// writes the values once the array is known to be large enough. A bool parameter {true}, a float
// one {0.5, 0.25, 1} and a null int one give positions 0, 1, 4, lengths 1, 3, 0, types 0, 1, 2 and
// the data 1, 0.5, 0.25, 1.
void ShaderBuffer::update(GraphicsShader* graphicsShader) {
    inputCount = paramBoolCount = paramCount = paramDataLength = paramFloatCount = paramIntCount = 0;
    // Overrides belong to one fill, so they have to be added after this call.
    overrideIntCount = overrideFloatCount = overrideBoolCount = 0;
    shader = nullptr;
    if (!graphicsShader) return;
    // Runs before the shader's input and parameter lists are read below.
    graphicsShader->init_();

    inputCount = static_cast<int32_t>(graphicsShader->inputBitmapData_.size());
    for (int32_t i = 0; i < inputCount; ++i) {
        const rt::Ref<ShaderInput>& input = graphicsShader->inputBitmapData_[static_cast<size_t>(i)];
        // The input's settings are copied as they stand now, while inputRefs keeps the input
        // object itself.
        put(inputs, i, input->input);
        put(inputFilter, i, input->filter);
        put(inputMipFilter, i, input->mipFilter);
        put(inputRefs, i, input);
        put(inputWrap, i, input->wrap);
    }

    paramBoolCount = static_cast<int32_t>(graphicsShader->paramBool_.size());
    paramFloatCount = static_cast<int32_t>(graphicsShader->paramFloat_.size());
    paramIntCount = static_cast<int32_t>(graphicsShader->paramInt_.size());
    paramCount = paramBoolCount + paramFloatCount + paramIntCount;
    int32_t i = 0;
    // Appends one parameter to the layout. It starts where the previous one ended, so the running
    // total is stored as its position before its own length is added.
    auto place = [&](const rt::Object* values, int32_t type) {
        put(paramPositions, i, paramDataLength);
        const int32_t n = count(values);
        put(paramLengths, i, n);
        paramDataLength += n;
        put(paramTypes, i, type);
        ++i;
    };
    for (int32_t k = 0; k < paramBoolCount; ++k) {
        const auto& p = graphicsShader->paramBool_[static_cast<size_t>(k)];
        place(p->value.get(), 0);
        put(paramRefs_Bool, k, p);
    }
    for (int32_t k = 0; k < paramFloatCount; ++k) {
        const auto& p = graphicsShader->paramFloat_[static_cast<size_t>(k)];
        place(p->value.get(), 1);
        put(paramRefs_Float, k, p);
    }
    for (int32_t k = 0; k < paramIntCount; ++k) {
        const auto& p = graphicsShader->paramInt_[static_cast<size_t>(k)];
        place(p->value.get(), 2);
        put(paramRefs_Int, k, p);
    }

    // An array that is already long enough is kept, so it may be longer than paramDataLength, and
    // only that many leading elements belong to this fill.
    if (paramDataLength > 0 && (!paramData || paramData.get_length() < paramDataLength))
        paramData = plat::utils::Float32Array(paramDataLength);

    // The order of bools, floats, ints must match the first pass, or the recorded positions would
    // point at other parameters' values. Null values are skipped here just as they counted 0
    // there.
    int32_t w = 0;
    for (int32_t k = 0; k < paramBoolCount; ++k)
        if (auto& v = paramRefs_Bool[static_cast<size_t>(k)]->value)
            for (auto b : v->items) paramData.set(w++, b ? 1.0 : 0.0);
    for (int32_t k = 0; k < paramFloatCount; ++k)
        if (auto& v = paramRefs_Float[static_cast<size_t>(k)]->value)
            for (double f : v->items) paramData.set(w++, f);
    for (int32_t k = 0; k < paramIntCount; ++k)
        if (auto& v = paramRefs_Int[static_cast<size_t>(k)]->value)
            for (int32_t n : v->items) paramData.set(w++, static_cast<double>(n));

    shader = rt::Ref<GraphicsShader>(graphicsShader);
}

// Appends without looking for the name, so adding one name twice leaves two entries. The values
// are held by reference.
void ShaderBuffer::addBoolOverride(const rt::String& name, const rt::Ref<BoolValues>& values) {
    put(overrideBoolNames, overrideBoolCount, name);
    put(overrideBoolValues, overrideBoolCount, values);
    ++overrideBoolCount;
}

void ShaderBuffer::addFloatOverride(const rt::String& name, const rt::Ref<FloatValues>& values) {
    put(overrideFloatNames, overrideFloatCount, name);
    put(overrideFloatValues, overrideFloatCount, values);
    ++overrideFloatCount;
}

void ShaderBuffer::addIntOverride(const rt::String& name, const rt::Ref<IntValues>& values) {
    put(overrideIntNames, overrideIntCount, name);
    put(overrideIntValues, overrideIntCount, values);
    ++overrideIntCount;
}

// Only the counts go back to 0. The names and value references stay in the arrays until later
// overrides replace them.
void ShaderBuffer::clearOverride() { overrideIntCount = overrideFloatCount = overrideBoolCount = 0; }

void ShaderBuffer::dispose() {
    if (auto* context = paramDataContext_.get_()) context->deleteGLBuffer_(paramDataBuffer);
    // deleteGLBuffer_ zeroes the name itself when it deletes, but it is not reached if the context
    // is gone and leaves the name alone if the context has no GL, so it is cleared here for those
    // cases.
    paramDataBuffer = 0;
    paramDataContext_ = nullptr;
}

void ShaderBuffer::registerClass() {
    using B = ShaderBuffer;
    rt::ClassBuilder<ShaderBuffer>("kite.display._internal.ShaderBuffer")
        .constructor<>()
        .field("inputCount", &B::inputCount)
        .field("overrideBoolCount", &B::overrideBoolCount)
        .field("overrideFloatCount", &B::overrideFloatCount)
        .field("overrideIntCount", &B::overrideIntCount)
        .field("paramBoolCount", &B::paramBoolCount)
        .field("paramCount", &B::paramCount)
        .field("paramData", &B::paramData)
        .field("paramDataBuffer", &B::paramDataBuffer)
        .field("paramDataLength", &B::paramDataLength)
        .field("paramFloatCount", &B::paramFloatCount)
        .field("paramIntCount", &B::paramIntCount)
        .field("paramLengths", &B::paramLengths)
        .field("paramPositions", &B::paramPositions)
        .field("paramTypes", &B::paramTypes)
        .field("shader", &B::shader)
        .method("update", &B::update)
        .method("addBoolOverride", &B::addBoolOverride)
        .method("addFloatOverride", &B::addFloatOverride)
        .method("addIntOverride", &B::addIntOverride)
        .method("clearOverride", &B::clearOverride)
        .method("dispose", &B::dispose);
}

}  // namespace kite::display::_internal
