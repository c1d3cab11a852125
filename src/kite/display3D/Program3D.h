#pragma once
// One linked GPU program of a context: a vertex and a fragment shader from GLSL text. AGAL programs are
// translated to GLSL at upload and keep the bookkeeping that feeds them the context's constant registers,
// samplers and position scale; GLSL programs record the names their text declares.
#include <cstdint>
#include <vector>

#include "kite/display3D/_internal/EnumCodes.h"
#include "kite/utils/ByteArray.h"
#include "plat/graphics/_internal/NativeOpenGLRenderContext.h"

namespace kite::display::_internal {
class SamplerState;
}

namespace kite::display3D {

class Context3D;
class Uniform;
class UniformMap;

class Program3D : public rt::Object {
public:
    using GLObject = plat::graphics::_internal::GLObject;
    using SamplerState = display::_internal::SamplerState;
    using SamplerStates = std::vector<rt::Ref<SamplerState>>;
    Program3D(Context3D* context, _internal::Code format);
    ~Program3D() override;

    std::vector<rt::Ref<Uniform>> agalAlphaSamplerEnabled_;
    std::vector<rt::Ref<Uniform>> agalAlphaSamplerUniforms_;
    rt::Ref<UniformMap> agalFragmentUniformMap_;
    rt::Ref<Uniform> agalPositionScale_;
    std::vector<rt::Ref<Uniform>> agalSamplerUniforms_;
    int32_t agalSamplerUsageMask_ = 0;
    std::vector<rt::Ref<Uniform>> agalUniforms_;
    rt::Ref<UniformMap> agalVertexUniformMap_;
    rt::WeakRef<Context3D> context_;
    _internal::Code format_;
    GLObject glFragmentShader_ = 0;
    rt::String glFragmentSource_;
    GLObject glProgram_ = 0;
    std::vector<rt::String> glslAttribNames_;  // null entries are holes
    std::vector<_internal::Code> glslAttribTypes_;
    std::vector<rt::String> glslSamplerNames_;
    std::vector<int32_t> glslUniformLocations_;
    std::vector<rt::String> glslUniformNames_;
    std::vector<_internal::Code> glslUniformTypes_;
    GLObject glVertexShader_ = 0;
    rt::String glVertexSource_;
    SamplerStates samplerStates_;

    // What this program's uniforms hold, by location, as last sent through the context's uniform
    // operations (kind NONE: not known, sent on the next set).
    struct UniformRecord {
        enum Kind : uint8_t { NONE, FLOATS, INTS, MATRIX } kind = NONE;
        uint8_t count = 0;
        bool transpose = false;
        float floats[16] = {};
        int32_t ints[4] = {};
    };
    // The record of a location of the linked program, null past the cached range (always sent).
    UniformRecord* uniformRecordAt_(int32_t location);

    void upload(const utils::ByteArray::Ref& vertexProgram, const utils::ByteArray::Ref& fragmentProgram);
    void uploadSources(const rt::String& vertexSource, const rt::String& fragmentSource);
    void dispose();
    int32_t getAttributeIndex(const rt::String& name) const;
    int32_t getConstantIndex(const rt::String& name) const;

    void enable_();
    void disable_() {}
    void flush_();
    void markDirty_(bool isVertex, int32_t index, int32_t count);
    void setPositionScale_(const plat::utils::Float32Array& positionScale);
    SamplerState* getSamplerState_(int32_t sampler) const;
    void setSamplerState_(int32_t sampler, const rt::Ref<SamplerState>& state);

    void uploadFromGLSL_(const rt::String& vertexSource, const rt::String& fragmentSource);
    void buildAGALUniformList_();
    void processGLSLData_(const rt::String& source, const rt::String& storageType);
    void deleteShaders_();

    // One declaration found by scanning GLSL text for `keyword type name`.
    struct Declaration {
        std::string_view type;
        std::string_view name;
    };
    // Every declaration "keyword type name" of the text, in order, searching on after each match.
    static std::vector<Declaration> scanDeclarations_(std::string_view source, std::string_view keyword);
    // The shader value type code of a GLSL type word, none for a word outside the table.
    static _internal::Code parameterTypeOf_(std::string_view typeWord);
    // The precision block put in front of every GLSL source.
    static const char* const prelude_;

    static void registerClass();

private:
    std::vector<UniformRecord> uniformRecords_;
    GLObject uniformRecordsProgram_ = 0;  // the GL program the records describe
};

}  // namespace kite::display3D
