#pragma once
// The snapshot of a graphics shader's parameter values and texture inputs that a shader fill carries from
// recording to drawing. `update` flattens every parameter value into one float array (bools as 1 or 0,
// ints converted) and records where each parameter's values lie; the renderer adds per-draw overrides by
// name; the shader's updateFromBuffer_ uploads the array with one bufferData into `paramDataBuffer` and
// points each parameter at its values. Arrays grow and never shrink: a pooled buffer is refilled in place.
#include <cstdint>
#include <optional>
#include <vector>

#include "kite/display/ShaderParameter.h"
#include "plat/graphics/_internal/NativeOpenGLRenderContext.h"
#include "plat/utils/TypedArray.h"
#include "runtime/Object.h"

namespace kite::display3D {
class Context3D;
}

namespace kite::display {
class BitmapData;
class GraphicsShader;
class ShaderInput;
}  // namespace kite::display

namespace kite::display::_internal {

class ShaderBuffer : public rt::Object {
public:
    using Code = std::optional<int32_t>;
    using GLObject = plat::graphics::_internal::GLObject;
    using BoolValues = ShaderParameter_Bool::Values;
    using FloatValues = ShaderParameter_Float::Values;
    using IntValues = ShaderParameter_Int::Values;

    // Wrap code CLAMP and filter code NEAREST of the context's enumerations, as the rasteriser reads them.
    static constexpr int32_t WRAP_CLAMP = 0;
    static constexpr int32_t FILTER_NEAREST = 5;

    ShaderBuffer();
    ~ShaderBuffer() override;

    int32_t inputCount = 0;
    std::vector<rt::Ref<ShaderInput>> inputRefs;
    std::vector<Code> inputFilter;
    std::vector<Code> inputMipFilter;
    std::vector<rt::Ref<BitmapData>> inputs;
    std::vector<Code> inputWrap;
    int32_t overrideBoolCount = 0;
    std::vector<rt::String> overrideBoolNames;
    std::vector<rt::Ref<BoolValues>> overrideBoolValues;
    int32_t overrideFloatCount = 0;
    std::vector<rt::String> overrideFloatNames;
    std::vector<rt::Ref<FloatValues>> overrideFloatValues;
    int32_t overrideIntCount = 0;
    std::vector<rt::String> overrideIntNames;
    std::vector<rt::Ref<IntValues>> overrideIntValues;
    int32_t paramBoolCount = 0;
    int32_t paramCount = 0;
    plat::utils::Float32Array paramData;
    GLObject paramDataBuffer = 0;
    int32_t paramDataLength = 0;
    int32_t paramFloatCount = 0;
    int32_t paramIntCount = 0;
    std::vector<int32_t> paramLengths;
    std::vector<int32_t> paramPositions;
    std::vector<rt::Ref<ShaderParameter_Bool>> paramRefs_Bool;
    std::vector<rt::Ref<ShaderParameter_Float>> paramRefs_Float;
    std::vector<rt::Ref<ShaderParameter_Int>> paramRefs_Int;
    std::vector<int32_t> paramTypes;
    rt::Ref<GraphicsShader> shader;
    // The context that made `paramDataBuffer`, which deletes it.
    rt::WeakRef<display3D::Context3D> paramDataContext_;

    // Fills the buffer from the shader; null empties it.
    void update(GraphicsShader* shader);
    void addBoolOverride(const rt::String& name, const rt::Ref<BoolValues>& values);
    void addFloatOverride(const rt::String& name, const rt::Ref<FloatValues>& values);
    void addIntOverride(const rt::String& name, const rt::Ref<IntValues>& values);
    void clearOverride();
    // Deletes `paramDataBuffer` through the context that made it; on the main thread, while it lives.
    void dispose();

    static void registerClass();
};

}  // namespace kite::display::_internal
