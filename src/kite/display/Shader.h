#pragma once
// A GPU program described by its GLSL ES 1.00 sources, and the parameter and input objects read from
// their declarations. Reading the declarations needs no GL context; compiling and uploading belong to
// the hardware renderer, which calls initGL_ and update_ around a draw.
#include <string_view>
#include <vector>

#include "kite/display/ShaderInput.h"
#include "kite/display/ShaderParameter.h"

namespace kite::display {

class Shader : public rt::Object {
public:
    // The compiled-program argument (a byte array of a precompiled program) is kept and not read here.
    explicit Shader(rt::Ref<rt::Object> code = nullptr);

    rt::Ref<rt::Object> byteCode;
    rt::String precisionHint = rt::String("full");
    int32_t numPasses_ = 1;           // __numPasses
    bool isGenerated_ = false;        // __isGenerated: parameters are filed under their names too
    bool glSourceDirty_ = true;       // __glSourceDirty
    rt::String glFragmentSource_;     // __glFragmentSource
    rt::String glVertexSource_;       // __glVertexSource
    rt::Ref<ShaderInput> texture_;    // __texture: the input of the sampler kite_Texture

    const rt::String& get_glFragmentSource() const { return glFragmentSource_; }
    rt::String set_glFragmentSource(rt::String value);
    const rt::String& get_glVertexSource() const { return glVertexSource_; }
    rt::String set_glVertexSource(rt::String value);

    // Reads the attribute and uniform declarations of both sources when they changed or were never read,
    // making one parameter or input per name (a name declared in both sources once). When the shader is
    // generated each is also filed as a field of the same name. Compiling waits for a GL context.
    void initGL_();
    // Pushes the values of a draw to GL; the renderer's upload does the work, subclasses refresh values
    // they derive from the bound inputs first.
    virtual void update_() {}

    const std::vector<rt::Ref<ShaderParameter>>& parameters() const { return parameters_; }
    const std::vector<rt::Ref<ShaderInput>>& inputs() const { return inputs_; }
    // The parameter or input of that name, or null.
    ShaderParameter* parameter(std::string_view name) const;
    ShaderInput* input(std::string_view name) const;

    // The line put before both sources when they are compiled: full float precision.
    static std::string_view precisionHeader();

    static void registerClass();

private:
    bool parametersRead_ = false;
    std::vector<rt::Ref<ShaderParameter>> parameters_;
    std::vector<rt::Ref<ShaderInput>> inputs_;

    void readDeclarations(std::string_view source);
};

}  // namespace kite::display
