#pragma once
// A GPU program described by two GLSL ES 1.00 sources. Discovery reads the sources' "attribute" and
// "uniform" declarations and makes one parameter per attribute or uniform and one input per sampler; the
// renderer's own names (kite_*, and the sampler "bitmap") are also kept in members of their own. Once a
// context is attached, the program is built on it with a precision header in front of both sources and
// shared through the context's program cache; each draw then pushes the inputs and parameter values,
// from the shader itself (update_) or from a shader buffer (updateFromBuffer_).
//
// A generated shader (a subclass with fixed sources) calls generate_ from constructed_(): the sources of
// the most derived class win, discovery runs, and each discovered object is also stored in the subclass's
// member of the same name, through its table of slots (or as a dynamic field when it has no such slot).
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "kite/display/ShaderInput.h"
#include "kite/display/ShaderParameter.h"
#include "kite/display3D/_internal/VertexArrayGuard.h"
#include "plat/graphics/_internal/NativeOpenGLRenderContext.h"

namespace kite::display3D {
class Context3D;
class Program3D;
}  // namespace kite::display3D

namespace kite::display {

namespace _internal {
class ShaderBuffer;
}
class ShaderData;

class Shader : public rt::Object, public display3D::_internal::VertexArrayGuard {
public:
    using Code = std::optional<int32_t>;
    using GLObject = plat::graphics::_internal::GLObject;

    explicit Shader(rt::Ref<rt::Object> code = nullptr);
    ~Shader() override;

    rt::Ref<rt::Object> byteCode;
    GLObject glProgram = 0;                    // the GL program of `program`, 0 for none
    Code precisionHint = 1;                    // ShaderPrecision: FULL
    rt::Ref<display3D::Program3D> program;     // the program in use on the context
    rt::Ref<ShaderParameter_Float> alpha_;            // __alpha: "kite_Alpha"
    rt::Ref<ShaderInput> bitmap_;                     // __bitmap: the sampler "bitmap"
    rt::Ref<ShaderParameter_Float> colorMultiplier_;  // __colorMultiplier: "kite_ColorMultiplier"
    rt::Ref<ShaderParameter_Float> colorOffset_;      // __colorOffset: "kite_ColorOffset"
    rt::WeakRef<display3D::Context3D> context_;       // __context: set by the shader's user, never here
    rt::Ref<ShaderData> data_;                        // __data: every discovered object by GLSL name
    rt::String glFragmentSource_;                     // __glFragmentSource, without header
    bool glSourceDirty_ = true;                       // __glSourceDirty
    rt::String glVertexSource_;                       // __glVertexSource, without header
    rt::Ref<ShaderParameter_Bool> hasColorTransform_;  // __hasColorTransform: "kite_HasColorTransform"
    std::vector<rt::Ref<ShaderInput>> inputBitmapData_;  // __inputBitmapData: place = texture unit
    bool isGenerated_ = false;                        // __isGenerated
    rt::Ref<ShaderParameter_Float> matrix_;           // __matrix: "kite_Matrix"
    int32_t numPasses_ = 1;                           // __numPasses
    std::vector<rt::Ref<ShaderParameter_Bool>> paramBool_;    // __paramBool
    std::vector<rt::Ref<ShaderParameter_Float>> paramFloat_;  // __paramFloat
    std::vector<rt::Ref<ShaderParameter_Int>> paramInt_;      // __paramInt
    rt::Ref<ShaderParameter_Float> position_;         // __position: "kite_Position"
    rt::Ref<ShaderParameter_Float> textureCoord_;     // __textureCoord: "kite_TextureCoord"
    rt::Ref<ShaderInput> texture_;                    // __texture: the sampler "kite_Texture"
    rt::Ref<ShaderParameter_Float> textureSize_;      // __textureSize: "kite_TextureSize"
    // The four lists exist (they read null by name until the first discovery).
    bool listsMade_ = false;

    const rt::String& get_glFragmentSource() const { return glFragmentSource_; }
    rt::String set_glFragmentSource(const rt::String& value);
    const rt::String& get_glVertexSource() const { return glVertexSource_; }
    rt::String set_glVertexSource(const rt::String& value);
    // The bag, after discovery when the sources are dirty or there is no bag.
    rt::Ref<ShaderData> get_data();
    rt::Ref<ShaderData> set_data(const rt::Ref<ShaderData>& value);

    // Discovery when the sources changed (or never ran), then the program when a context is attached and
    // there is none.
    void initGL_();
    // Scans one source for declarations of the storage keyword ("uniform", else "attribute").
    void processGLData_(const rt::String& source, const rt::String& storageType);

    // Makes sure there is a bag, and discovers and builds when needed.
    void init_();
    void enable_();
    void enableGL_();
    void disable_();
    void disableGL_();
    // Pushes the shader's own inputs and values; subclasses compute values first, then call this.
    virtual void update_();
    void updateGL_();
    // Pushes a shader buffer's inputs and values (and the buffer's overrides) for a draw of `vertexCount`
    // vertices from vertex `bufferOffset` of the buffer's per-vertex data.
    void updateFromBuffer_(_internal::ShaderBuffer* shaderBuffer, int32_t bufferOffset, int32_t vertexCount);
    void updateGLFromBuffer_(_internal::ShaderBuffer* shaderBuffer, int32_t bufferOffset, int32_t vertexCount);
    void clearUseArray_();
    // Before a draw (called by the context): the attribute arrays that the last update enabled for a
    // source set elsewhere, and that no vertex buffer of this draw points at, go off and take their
    // parameter's constant value instead, so that the draw never reads an array without a buffer.
    void guardVertexArrays_(uint64_t pointed) override;
    // Compiles one GL shader object; a failed compile goes to the log, which throws while it throws errors.
    GLObject createGLShader_(const rt::String& source, int32_t type);
    // Compiles both sources and links a program, kite_*Position* bound to location 0.
    GLObject createGLProgram_(const rt::String& vertexSource, const rt::String& fragmentSource);

    // The header put before both sources for a precision hint.
    static std::string_view precisionHeader(Code hint);

    // Typed lookups in the bag; null when there is no such object of that kind.
    ShaderParameter_Float* floatParameter(std::string_view name) const;
    ShaderParameter_Bool* boolParameter(std::string_view name) const;
    ShaderParameter_Int* intParameter(std::string_view name) const;
    ShaderInput* input(std::string_view name) const;

    // A generated subclass's member for one GLSL name, filled by discovery.
    struct Slot {
        std::string_view name;
        void (*store)(Shader& shader, const rt::Ref<rt::Object>& object);
    };
    template <class S, class M, rt::Ref<M> S::*Member>
    static void storeSlot(Shader& shader, const rt::Ref<rt::Object>& object) {
        static_cast<S&>(shader).*Member = rt::Ref<M>(dynamic_cast<M*>(object.get()));
    }
    // The subclass's slots; none for a plain shader.
    virtual std::span<const Slot> slots_() const { return {}; }

    static void registerClass();

protected:
    // The construction step of a generated shader: sets each source still null, marks the shader generated
    // and runs discovery.
    void generate_(std::string_view vertexSource, std::string_view fragmentSource);

private:
    // Stores a discovered object in the generated shader's member of that name.
    void storeMember(const rt::String& name, const rt::Ref<rt::Object>& object);

    // A list refilled on every update, mostly with the same parameters as the last: an entry already
    // holding its parameter is kept as it is, so a steady update takes and drops no references. Past
    // `count` are entries of an earlier, longer update, held until overwritten or cleared.
    template <class P>
    struct OpenList {
        std::vector<rt::Ref<P>> items;
        size_t count = 0;
        void restart() noexcept { count = 0; }
        void clear() noexcept { items.clear(), count = 0; }
        void add(const rt::Ref<P>& p) {
            if (count == items.size()) items.push_back(p);
            else if (items[count] != p) items[count] = p;
            ++count;
        }
        std::span<const rt::Ref<P>> view() const noexcept { return {items.data(), count}; }
    };
    // The parameters whose arrays the last update left enabled for a source set elsewhere.
    OpenList<ShaderParameter_Bool> openBool_;
    OpenList<ShaderParameter_Float> openFloat_;
    OpenList<ShaderParameter_Int> openInt_;
    // Forgets the arrays left open by the last update and what the context pointed since.
    void beginUpdate(display3D::Context3D* context);
    void acquireProgram(const rt::String& vertex, const rt::String& fragment, const rt::String& key);
};

}  // namespace kite::display
