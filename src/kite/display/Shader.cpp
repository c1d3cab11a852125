/*
 * Turns a pair of GLSL sources into typed parameter objects and a linked GL program, and feeds
 * those parameters to GL for each draw. Setting a source just marks it dirty; init_ later scans
 * the text, fills the data bag and the per-type lists, and builds or reuses a program once a
 * context exists. A draw then runs enable_, one of the two updates and disable_. Location, texture
 * unit and open-array records all hang on the list order and objects made by the last scan, so a
 * rescan replaces them together.
 */
#include "kite/display/Shader.h"

// Has to come before pcre2.h: it makes the plain pcre2 names mean the 8-bit functions, which match
// the char text scanned here.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <string>

#include "kite/display/BitmapData.h"
#include "kite/display/ShaderData.h"
#include "kite/display/ShaderParameterType.h"
#include "kite/display/ShaderPrecision.h"
#include "kite/display/_internal/ShaderBuffer.h"
#include "kite/display3D/Context3D.h"
#include "kite/display3D/Program3D.h"
#include "plat/graphics/RenderContext.h"
#include "plat/utils/Log.h"
#include "runtime/Anon.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

namespace {

using GL = plat::graphics::_internal::NativeOpenGLRenderContext;
using Type = ShaderParameterType;

// substr clamps to the text's end, so a text shorter than the prefix compares unequal: "gl" does
// not start with "gl_".
bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// One declaration pattern, compiled once: "keyword type name" with exactly one blank between the words.
// GLSL text is outside data, so every search runs under match limits.
class DeclarationPattern {
public:
    explicit DeclarationPattern(std::string_view pattern) {
        int err = 0;
        PCRE2_SIZE offset = 0;
        code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), 0, &err, &offset, nullptr);
        context_ = pcre2_match_context_create(nullptr);
        // With these limits a costly search ends in a negative result instead of running on, and
        // scan treats that as the end of the matches.
        pcre2_set_match_limit(context_, 100000);
        pcre2_set_depth_limit(context_, 10000);
        data_ = pcre2_match_data_create_from_pattern(code_, nullptr);
    }
    ~DeclarationPattern() {
        pcre2_match_data_free(data_);
        pcre2_match_context_free(context_);
        pcre2_code_free(code_);
    }
    // The object owns three raw PCRE2 handles, and a copy would free them a second time.
    DeclarationPattern(const DeclarationPattern&) = delete;
    DeclarationPattern& operator=(const DeclarationPattern&) = delete;

    // Calls f(type word, name) for every match, each search starting where the last match ended.
    template <class F>
    void scan(std::string_view text, F&& f) const {
        if (!code_ || !data_) return;
        size_t from = 0;
        while (from <= text.size()) {
            const int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), from, 0, data_,
                                       context_);
            // A match returns one more than its highest group, so 3 means the whole match plus
            // both words. No match and an exceeded limit are negative and end the scan.
            if (rc < 3) return;
            const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data_);
            if (ov[1] <= from && ov[1] == ov[0]) return;  // the patterns cannot match empty; never loop
            from = ov[1];
            // The offsets come in start and end pairs: group 1 is the type, group 2 the name. In
            // "uniform vec4 kite_Matrix" they are 8 to 12 and 13 to 24, and the next search starts
            // at 24. The views point into the caller's text, so f must copy what it keeps.
            f(text.substr(ov[2], ov[3] - ov[2]), text.substr(ov[4], ov[5] - ov[4]));
        }
    }

private:
    pcre2_code* code_ = nullptr;
    pcre2_match_context* context_ = nullptr;
    pcre2_match_data* data_ = nullptr;
};

// Compiled on first use and then shared by all shaders. Each pattern has one match block that scan
// writes to, so two threads must not scan with the same pattern at once.
const DeclarationPattern& uniformPattern() {
    static const DeclarationPattern p("uniform ([A-Za-z0-9]+) ([A-Za-z0-9_]+)");
    return p;
}
const DeclarationPattern& attributePattern() {
    static const DeclarationPattern p("attribute ([A-Za-z0-9]+) ([A-Za-z0-9_]+)");
    return p;
}

// The GL_ES guard keeps the precision statement away from desktop GLSL. On ES, high precision is
// asked for where the fragment stage has it and medium elsewhere.
constexpr std::string_view FULL_HEADER =
    "#ifdef GL_ES\n#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#else\nprecision mediump float;\n"
    "#endif\n#endif\n\n";
constexpr std::string_view FAST_HEADER = "#ifdef GL_ES\nprecision lowp float;\n#endif\n\n";

rt::PosInfos shaderPos() { return rt::PosInfos{{}, 0, rt::String("kite.display.Shader"), {}}; }

// An empty text counts as blank too.
bool blank(std::string_view s) { return s.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos; }

// Makes a parameter of class P and sets the one flag that tells its value kind. A float parameter
// also gets a square scratch array for matrix uploads: an array length of 4 gives 16 floats.
template <class P>
rt::Ref<P> makeParameter(const rt::String& name, std::optional<int32_t> type, bool uniform) {
    auto p = rt::make<P>();
    p->set_name(name);
    p->type = type;
    p->arrayLength_ = Type::arrayLengthOf(type);
    if constexpr (std::is_same_v<P, ShaderParameter_Float>) {
        p->uniformMatrix_ = plat::utils::Float32Array(p->arrayLength_ * p->arrayLength_);
        p->isFloat_ = true;
    } else if constexpr (std::is_same_v<P, ShaderParameter_Bool>) {
        p->isBool_ = true;
    } else {
        p->isInt_ = true;
    }
    p->isUniform_ = uniform;
    p->length_ = Type::lengthOf(type);
    return p;
}

// Null before the first scan and an empty array after a scan that found nothing, so a reader can
// tell the two apart. The array is a copy, and changes to it do not reach the shader's list.
template <class T>
rt::Ref<rt::Array> listOf(bool made, const std::vector<rt::Ref<T>>& list) {
    if (!made) return nullptr;
    auto a = rt::make<rt::Array>();
    for (auto& o : list) a->push(rt::Dynamic(o));
    return a;
}

}  // namespace

Shader::Shader(rt::Ref<rt::Object> code) : byteCode(code), data_(rt::make<ShaderData>(code)) {}

Shader::~Shader() = default;

// Nullness is compared apart from the text, because a null source means "not set" while an empty
// one is a source. The scan and the compile wait until get_data or enable_, so setting both
// sources costs one rebuild; setting equal text costs none.
rt::String Shader::set_glFragmentSource(const rt::String& value) {
    if (value.isNull() != glFragmentSource_.isNull() || value.view() != glFragmentSource_.view()) glSourceDirty_ = true;
    glFragmentSource_ = value;
    return value;
}

rt::String Shader::set_glVertexSource(const rt::String& value) {
    if (value.isNull() != glVertexSource_.isNull() || value.view() != glVertexSource_.view()) glSourceDirty_ = true;
    glVertexSource_ = value;
    return value;
}

// A pending source change is scanned first, so a caller who sets the sources and reads data at
// once finds the new parameters.
rt::Ref<ShaderData> Shader::get_data() {
    if (glSourceDirty_ || !data_) init_();
    return data_;
}

// Replaces the bag alone. The typed lists keep the objects of the last scan, and those are what
// the updates send to GL.
rt::Ref<ShaderData> Shader::set_data(const rt::Ref<ShaderData>& value) { return data_ = value; }

std::string_view Shader::precisionHeader(Code hint) { return hint == ShaderPrecision::FULL ? FULL_HEADER : FAST_HEADER; }

// Fills just the sources still null, so one set earlier wins over the generated text. It writes
// the fields directly and then calls initGL_ itself. isGenerated_ has to be true before that call,
// since the scan stores the found objects as members only when it is set.
void Shader::generate_(std::string_view vertexSource, std::string_view fragmentSource) {
    if (glFragmentSource_.isNull()) glFragmentSource_ = rt::String(fragmentSource);
    if (glVertexSource_.isNull()) glVertexSource_ = rt::String(vertexSource);
    isGenerated_ = true;
    initGL_();
}

// ---- Discovery

void Shader::initGL_() {
    // The first half scans the sources, on the first call or after a change; the second half gets
    // a program. They are separate so that a shader scanned before there is a context can be
    // linked later without losing values already set on its parameters.
    if (glSourceDirty_ || !listsMade_) {
        // A rediscovery starts from an empty bag, so that a name the new sources declare again is made
        // anew and reaches the lists; the renderer's members forget the objects of the old sources.
        if (listsMade_) {
            data_ = rt::make<ShaderData>(byteCode);
            alpha_ = colorMultiplier_ = colorOffset_ = matrix_ = position_ = textureCoord_ = textureSize_ = nullptr;
            hasColorTransform_ = nullptr;
            bitmap_ = texture_ = nullptr;
        }
        if (!data_) data_ = rt::make<ShaderData>(byteCode);
        glSourceDirty_ = false;
        // The old program belongs to the old text; null makes the second half fetch another one.
        program = nullptr;
        inputBitmapData_.clear();
        paramBool_.clear();
        paramFloat_.clear();
        paramInt_.clear();
        // The open lists refer to parameters of the previous scan and must not outlive it.
        openBool_.clear();
        openFloat_.clear();
        openInt_.clear();
        listsMade_ = true;
        // Attributes are read from the vertex source alone, as the fragment stage has none. Vertex
        // uniforms come before fragment uniforms, so a parameter declared in both is made from the
        // vertex declaration. This order also fixes the order of the lists.
        processGLData_(glVertexSource_, rt::String("attribute"));
        processGLData_(glVertexSource_, rt::String("uniform"));
        processGLData_(glFragmentSource_, rt::String("uniform"));
    }
    display3D::Context3D* context = context_.get_();
    // Without a context the program stays null, and init_ comes back here on a later call.
    if (!context || program) return;
    const std::string_view header = precisionHeader(precisionHint);
    // The header goes ahead of both sources, so neither may carry its own #version line, which
    // GLSL accepts only at the top.
    std::string vertex(header), fragment(header);
    vertex += glVertexSource_.view();
    fragment += glFragmentSource_.view();
    // The key is the complete text of both stages, header included. Shaders with the same text and
    // precision share one program, while another precision gets its own.
    const rt::String key(vertex + fragment);
    acquireProgram(rt::String(std::move(vertex)), rt::String(std::move(fragment)), key);
}

void Shader::processGLData_(const rt::String& source, const rt::String& storageType) {
    if (source.isNull()) return;
    if (!data_) data_ = rt::make<ShaderData>(byteCode);
    const bool uniform = storageType.view() == "uniform";
    const DeclarationPattern& pattern = uniform ? uniformPattern() : attributePattern();
    pattern.scan(source.view(), [&](std::string_view typeWord, std::string_view nameText) {
        // Names starting with "gl_" are reserved for GLSL's built-in variables and are not
        // parameters to set.
        if (startsWith(nameText, "gl_")) return;
        const rt::String name(nameText);
        // Every sampler type, such as sampler2D or samplerCube, becomes a bitmap input. Its place
        // in inputBitmapData_ is later its texture unit, so the order of insertion matters.
        if (startsWith(typeWord, "sampler")) {
            auto in = rt::make<ShaderInput_kite_display_BitmapData>();
            in->name = name;
            in->isUniform_ = uniform;
            inputBitmapData_.push_back(in);
            if (nameText == "bitmap") bitmap_ = in;
            else if (nameText == "kite_Texture") texture_ = in;
            data_->set(name, in);
            if (isGenerated_) storeMember(name, in);
            return;
        }
        // A name already in the bag keeps its object. This is what makes a uniform declared in
        // both stages one parameter, with one value and one list entry.
        if (data_->has(nameText)) return;
        const std::optional<int32_t> type = display3D::Program3D::parameterTypeOf_(typeWord);
        rt::Ref<rt::Object> made;
        // The tests rely on the order of the type constants: bools up to BOOL4, then the range INT
        // to INT4. Everything else is handled as float, including matrices and a type word that
        // parameterTypeOf_ does not know.
        if (type && *type <= Type::BOOL4) {
            auto p = makeParameter<ShaderParameter_Bool>(name, type, uniform);
            paramBool_.push_back(p);
            if (nameText == "kite_HasColorTransform") hasColorTransform_ = p;
            made = p;
        } else if (type && *type >= Type::INT && *type <= Type::INT4) {
            auto p = makeParameter<ShaderParameter_Int>(name, type, uniform);
            paramInt_.push_back(p);
            made = p;
        } else {
            auto p = makeParameter<ShaderParameter_Float>(name, type, uniform);
            paramFloat_.push_back(p);
            // A parameter not flagged as internal does not fill a renderer member, whatever its
            // name.
            if (p->internal_) {
                if (nameText == "kite_Position") position_ = p;
                else if (nameText == "kite_TextureCoord") textureCoord_ = p;
                else if (nameText == "kite_Alpha") alpha_ = p;
                else if (nameText == "kite_ColorMultiplier") colorMultiplier_ = p;
                else if (nameText == "kite_ColorOffset") colorOffset_ = p;
                else if (nameText == "kite_Matrix") matrix_ = p;
                else if (nameText == "kite_TextureSize") textureSize_ = p;
            }
            made = p;
        }
        data_->set(name, made);
        if (isGenerated_) storeMember(name, made);
    });
}

// Offers the object to the declared slots first, and the first slot of that name takes it. A name
// without a slot becomes a dynamic field, so it can still be read as a property of the shader.
void Shader::storeMember(const rt::String& name, const rt::Ref<rt::Object>& object) {
    for (const Slot& slot : slots_()) {
        if (slot.name == name.view()) {
            slot.store(*this, object);
            return;
        }
    }
    ensureDynamicFields_().set(name, rt::Dynamic(object));
}

// ---- Program

void Shader::acquireProgram(const rt::String& vertex, const rt::String& fragment, const rt::String& key) {
    // The caller must have checked that there is a context; initGL_ does so before it calls.
    display3D::Context3D* context = context_.get_();
    if (auto cached = context->programs_.find(key); cached != context->programs_.end()) {
        // A cached program skips compiling but not the lookups below, because the locations are
        // stored in this shader's own parameter objects.
        program = cached->second;
    } else {
        program = context->createProgram(1);
        // A failed compile or link throws out of here while the log throws errors: the program stays
        // without GL program and uncached, and is not built again until a source changes.
        const GLObject built = createGLProgram_(vertex, fragment);
        if (program) program->glProgram_ = built;
        // Cached after the build has returned, so later shaders with this key do not pick up a
        // half-made program.
        context->programs_[key] = program;
    }
    if (!program) return;
    glProgram = program->glProgram_;
    GL* gl = context->gl.get();
    if (!gl) return;
    auto locate = [&](auto& o) {
        // OpenGL answers -1 for a name that is not active in the linked program, for example a
        // uniform that is declared but not used.
        o->index = o->isUniform_ ? gl->getUniformLocation(glProgram, o->name) : gl->getAttribLocation(glProgram, o->name);
    };
    for (auto& o : inputBitmapData_) locate(o);
    for (auto& o : paramBool_) locate(o);
    for (auto& o : paramFloat_) locate(o);
    for (auto& o : paramInt_) locate(o);
}

// Compiles one stage and returns its GL name, or 0 without a context. A failed compile is logged
// as an error with the full source; when the log does not throw, the shader is still returned and
// the link step reports its own failure.
Shader::GLObject Shader::createGLShader_(const rt::String& source, int32_t type) {
    display3D::Context3D* context = context_.get_();
    if (!context || !context->gl) return 0;
    GL& gl = *context->gl;
    const GLObject shader = gl.createShader(type);
    gl.shaderSource(shader, source);
    gl.compileShader(shader);
    const rt::String log = gl.getShaderInfoLog(shader);
    // A log made of nothing but white space counts as no log, so a clean compile stays quiet.
    const bool hasLog = !log.isNull() && !blank(log.view());
    const int32_t status = gl.getShaderParameter(shader, GL::COMPILE_STATUS);
    // A successful compile may still have a log with warnings, which is passed on as information.
    if (hasLog || status == 0) {
        std::string message = status == 0 ? "Error" : "Info";
        message += type == GL::VERTEX_SHADER ? " compiling vertex shader" : " compiling fragment shader";
        message += '\n';
        message += log.view();
        message += '\n';
        message += source.view();
        if (status == 0) plat::utils::Log::error(rt::Dynamic(rt::String(message)), shaderPos());
        else plat::utils::Log::report(4, "] ", rt::Dynamic(rt::String(message)), shaderPos());
    }
    return shader;
}

Shader::GLObject Shader::createGLProgram_(const rt::String& vertexSource, const rt::String& fragmentSource) {
    display3D::Context3D* context = context_.get_();
    if (!context || !context->gl) return 0;
    const GLObject vertex = createGLShader_(vertexSource, GL::VERTEX_SHADER);
    const GLObject fragment = createGLShader_(fragmentSource, GL::FRAGMENT_SHADER);
    GL& gl = *context->gl;
    const GLObject glProgram_ = gl.createProgram();
    // Puts the position attribute at location 0, since some desktop GL drivers draw nothing unless
    // array 0 is enabled. The first name that starts with "kite_" and contains "Position" is
    // taken. This must come before linkProgram, because a binding takes effect at the next link.
    for (auto& p : paramFloat_) {
        const std::string_view n = p->name.view();
        if (startsWith(n, "kite_") && n.find("Position") != std::string_view::npos) {
            gl.bindAttribLocation(glProgram_, 0, p->name);
            break;
        }
    }
    gl.attachShader(glProgram_, vertex);
    gl.attachShader(glProgram_, fragment);
    gl.linkProgram(glProgram_);
    // Only a nonzero status links: a lost context answers 0 and takes the failure road too.
    if (gl.getProgramParameter(glProgram_, GL::LINK_STATUS) == 0) {
        std::string message = "Unable to initialize the shader program\n";
        message += gl.getProgramInfoLog(glProgram_).view();
        plat::utils::Log::error(rt::Dynamic(rt::String(message)), shaderPos());
    }
    return glProgram_;
}

// ---- Enabling and updates

void Shader::init_() {
    if (!data_) data_ = rt::make<ShaderData>(nullptr);
    // Needs both sources. It tries again on every call while there is no program, which is how a
    // shader created before its context gets one in the end.
    if (!glFragmentSource_.isNull() && !glVertexSource_.isNull() && (!program || glSourceDirty_)) initGL_();
}

// Without a program, for want of a source or a context, this and the other draw steps do nothing.
void Shader::enable_() {
    init_();
    if (program) enableGL_();
}

void Shader::enableGL_() {
    display3D::Context3D* context = context_.get_();
    if (!context || !context->gl) return;
    GL& gl = *context->gl;
    // Points sampler i at texture unit i, the unit at which both updates bind input i. uniform1i
    // writes to the program in use, so this shader's program has to be current.
    for (size_t i = 0; i < inputBitmapData_.size(); ++i) gl.uniform1i(inputBitmapData_[i]->index, static_cast<int32_t>(i));
    // Enabling TEXTURE_2D belongs to desktop OpenGL's fixed pipeline; OpenGL ES does not accept
    // it, hence the test of the context type.
    if (!inputBitmapData_.empty() && context->context_ && context->context_->type.view() == "opengl")
        gl.enable(GL::TEXTURE_2D);
}

void Shader::disable_() {
    if (program) disableGL_();
}

void Shader::disableGL_() {
    display3D::Context3D* context = context_.get_();
    if (!context || !context->gl) return;
    // Walks the complete lists, not just the open ones, so each input and parameter is told to let
    // go whatever the last update did.
    for (size_t i = 0; i < inputBitmapData_.size(); ++i) inputBitmapData_[i]->disableGL_(context, static_cast<int32_t>(i));
    for (auto& p : paramBool_) p->disableGL_(context);
    for (auto& p : paramFloat_) p->disableGL_(context);
    for (auto& p : paramInt_) p->disableGL_(context);
    // After this, guardVertexArrays_ has nothing to visit until the next update.
    openBool_.clear();
    openFloat_.clear();
    openInt_.clear();
    // Unbound so that later vertex pointer calls do not refer to this shader's buffer by accident.
    context->bindGLArrayBuffer_(0);
    if (context->context_ && context->context_->type.view() == "opengl") context->gl->disable(GL::TEXTURE_2D);
}

void Shader::update_() {
    if (program) updateGL_();
}

// Both kinds of update start here. The open lists and the context's pointedVertexArrays_ begin
// afresh before any parameter is touched, so nothing recorded for the previous draw counts for
// this one.
void Shader::beginUpdate(display3D::Context3D* context) {
    openBool_.restart();
    openFloat_.restart();
    openInt_.restart();
    context->pointedVertexArrays_ = 0;
}

void Shader::updateGL_() {
    display3D::Context3D* context = context_.get_();
    if (!context || !context->gl) return;
    beginUpdate(context);
    for (size_t i = 0; i < inputBitmapData_.size(); ++i) inputBitmapData_[i]->updateGL_(context, static_cast<int32_t>(i));
    // updateGL_ returns true for a parameter that has to be looked at again after the update. Just
    // those enter the open lists, which keeps guardVertexArrays_ from walking every parameter.
    for (auto& p : paramBool_)
        if (p->updateGL_(context)) openBool_.add(p);
    for (auto& p : paramFloat_)
        if (p->updateGL_(context)) openFloat_.add(p);
    for (auto& p : paramInt_)
        if (p->updateGL_(context)) openInt_.add(p);
}

void Shader::updateFromBuffer_(_internal::ShaderBuffer* shaderBuffer, int32_t bufferOffset, int32_t vertexCount) {
    if (program) updateGLFromBuffer_(shaderBuffer, bufferOffset, vertexCount);
}

namespace {

// The first of `count` override names equal to the name, or -1.
int32_t findOverride(const std::vector<rt::String>& names, int32_t count, const rt::String& name) {
    // Bounded by both figures: with a count of 2 and 5 stored names only the first 2 are compared,
    // and a count above the size does not read past the end.
    const int32_t n = std::min<int32_t>(count, static_cast<int32_t>(names.size()));
    for (int32_t k = 0; k < n; ++k)
        if (names[static_cast<size_t>(k)] == name) return k;
    return -1;
}

// Gives null for any index outside the list, -1 included, so callers can test the pointer in place
// of the range. The const_cast lets them call methods that change the element's object.
template <class T>
T* at(const std::vector<T>& list, int32_t i) {
    return i >= 0 && static_cast<size_t>(i) < list.size() ? const_cast<T*>(&list[static_cast<size_t>(i)]) : nullptr;
}

}  // namespace

// Sends the values recorded in a shader buffer in place of the parameters' current ones. Inputs
// are bound first, then the shared float data is uploaded, and last each parameter takes either
// its override or its stretch of that data.
void Shader::updateGLFromBuffer_(_internal::ShaderBuffer* buffer, int32_t bufferOffset, int32_t vertexCount) {
    display3D::Context3D* context = context_.get_();
    if (!buffer || !context || !context->gl) return;
    GL& gl = *context->gl;
    beginUpdate(context);
    // An input's unit is its place in the shader's list, where enableGL_ pointed its sampler; an input
    // without data binds nothing.
    for (int32_t i = 0; i < buffer->inputCount; ++i) {
        auto* bitmap = at(buffer->inputs, i);
        auto* input = at(buffer->inputRefs, i);
        if (!bitmap || !*bitmap || !input || !*input) continue;
        auto code = [&](const std::vector<Code>& list) { auto* c = at(list, i); return c ? *c : Code(); };
        (*input)->updateGL_(context, i, bitmap->get(), code(buffer->inputFilter), code(buffer->inputMipFilter),
                            code(buffer->inputWrap));
    }
    if (buffer->paramDataLength > 0 && buffer->paramData) {
        // A GL buffer is usable in the context that made it, so one made under another context is
        // disposed of before the test below decides whether to create one.
        if (buffer->paramDataBuffer && buffer->paramDataContext_.get_() != context) buffer->dispose();
        if (!buffer->paramDataBuffer) {
            buffer->paramDataBuffer = gl.createBuffer();
            buffer->paramDataContext_ = rt::WeakRef<display3D::Context3D>(context);
        }
        context->bindGLArrayBuffer_(buffer->paramDataBuffer);
        // The whole array is uploaded again on each call, and the parameters then refer to places
        // in it by offset. It must therefore stay bound while they are updated.
        gl.bufferData(GL::ARRAY_BUFFER, buffer->paramData.view.get(), GL::DYNAMIC_DRAW);
    } else {
        // With no data to upload, a buffer left bound by earlier drawing must not be taken for
        // this shader's.
        context->bindGLArrayBuffer_(0);
    }
    // An empty array takes the place of missing data, so the loop can pass a reference in either
    // case.
    static const plat::utils::Float32Array none;
    const plat::utils::Float32Array& data = buffer->paramData ? buffer->paramData : none;
    // Positions and lengths run through all parameters in the order bool, float, int, while the
    // references sit in three lists with their own counters. With 1 bool, 2 floats and 4
    // parameters in all, i = 0 is bool 0, i = 1 and 2 are floats 0 and 1, and i = 3 is int 0.
    int32_t bools = 0, floats = 0, ints = 0;
    for (int32_t i = 0; i < buffer->paramCount; ++i) {
        const int32_t* position = at(buffer->paramPositions, i);
        const int32_t* length = at(buffer->paramLengths, i);
        const int32_t pos = position ? *position : 0, len = length ? *length : 0;
        if (i < buffer->paramBoolCount) {
            // The counter moves on even when the reference is null and the entry is skipped, or
            // later references would be paired with the wrong positions.
            auto* p = at(buffer->paramRefs_Bool, bools++);
            if (!p || !*p) continue;
            // An override found by name replaces the recorded data for this draw. The value list
            // must have an entry for each counted name, because the index found in the names is
            // used on it directly; the int and float branches follow the same rule.
            const int32_t k = findOverride(buffer->overrideBoolNames, buffer->overrideBoolCount, (*p)->name);
            const bool open = k >= 0 ? (*p)->updateGL_(context, at(buffer->overrideBoolValues, k)->get())
                                     : (*p)->updateGLFromBuffer_(context, data, pos, len, bufferOffset, vertexCount);
            if (open) openBool_.add(*p);
        } else if (i >= buffer->paramBoolCount + buffer->paramFloatCount) {
            // Ints come last: with 1 bool and 2 floats this branch starts at i = 3.
            auto* p = at(buffer->paramRefs_Int, ints++);
            if (!p || !*p) continue;
            const int32_t k = findOverride(buffer->overrideIntNames, buffer->overrideIntCount, (*p)->name);
            const bool open = k >= 0 ? (*p)->updateGL_(context, at(buffer->overrideIntValues, k)->get())
                                     : (*p)->updateGLFromBuffer_(context, data, pos, len, bufferOffset, vertexCount);
            if (open) openInt_.add(*p);
        } else {
            // What lies between the bools and the ints is float, the matrices among them.
            auto* p = at(buffer->paramRefs_Float, floats++);
            if (!p || !*p) continue;
            const int32_t k = findOverride(buffer->overrideFloatNames, buffer->overrideFloatCount, (*p)->name);
            const bool open = k >= 0 ? (*p)->updateGL_(context, at(buffer->overrideFloatValues, k)->get())
                                     : (*p)->updateGLFromBuffer_(context, data, pos, len, bufferOffset, vertexCount);
            if (open) openFloat_.add(*p);
        }
    }
}

// Belongs after an update, which fills the open lists. It visits just those parameters and hands
// each the caller's set of pointed arrays.
void Shader::guardVertexArrays_(uint64_t pointed) {
    display3D::Context3D* context = context_.get_();
    if (!context) return;
    for (auto& p : openBool_.view()) p->closeUnpointedArrays_(context, pointed);
    for (auto& p : openFloat_.view()) p->closeUnpointedArrays_(context, pointed);
    for (auto& p : openInt_.view()) p->closeUnpointedArrays_(context, pointed);
}

// Covers every parameter, open or not, so no array use from an earlier draw carries over.
void Shader::clearUseArray_() {
    for (auto& p : paramBool_) p->useArray_ = false;
    for (auto& p : paramFloat_) p->useArray_ = false;
    for (auto& p : paramInt_) p->useArray_ = false;
}

// ---- Lookups

ShaderParameter_Float* Shader::floatParameter(std::string_view name) const {
    // Null when the name is absent or belongs to a parameter of another type. The lookup does not
    // trigger a scan, so sources set since the last one are not seen yet. The pointer is borrowed
    // from the bag and must not be kept across a source change, which replaces the bag; the three
    // lookups below work alike.
    return data_ ? dynamic_cast<ShaderParameter_Float*>(data_->get(name).get()) : nullptr;
}
ShaderParameter_Bool* Shader::boolParameter(std::string_view name) const {
    return data_ ? dynamic_cast<ShaderParameter_Bool*>(data_->get(name).get()) : nullptr;
}
ShaderParameter_Int* Shader::intParameter(std::string_view name) const {
    return data_ ? dynamic_cast<ShaderParameter_Int*>(data_->get(name).get()) : nullptr;
}
ShaderInput* Shader::input(std::string_view name) const {
    return data_ ? dynamic_cast<ShaderInput*>(data_->get(name).get()) : nullptr;
}

void Shader::registerClass() {
    using S = Shader;
    // "data" goes through its accessors, so reading it by name also runs a pending scan, while
    // "__data" gives the bag as it stands. Dynamic fields have to be enabled here, because
    // storeMember puts parameters without a slot there. The list properties have no setter and
    // return copies.
    rt::ClassBuilder<Shader>("kite.display.Shader")
        .constructor<rt::Ref<rt::Object>>(rt::defaults(rt::Ref<rt::Object>()))
        .dynamicFields()
        .field("byteCode", &S::byteCode)
        .property("data", &S::get_data, &S::set_data, rt::accessors)
        .property("glFragmentSource", &S::get_glFragmentSource, &S::set_glFragmentSource, rt::accessors)
        .field("glProgram", &S::glProgram)
        .property("glVertexSource", &S::get_glVertexSource, &S::set_glVertexSource, rt::accessors)
        .field("precisionHint", &S::precisionHint)
        .field("program", &S::program)
        .field("__alpha", &S::alpha_)
        .field("__bitmap", &S::bitmap_)
        .field("__colorMultiplier", &S::colorMultiplier_)
        .field("__colorOffset", &S::colorOffset_)
        .property("__context", &S::context_, &S::context_)
        .field("__data", &S::data_)
        .field("__glFragmentSource", &S::glFragmentSource_)
        .field("__glSourceDirty", &S::glSourceDirty_)
        .field("__glVertexSource", &S::glVertexSource_)
        .field("__hasColorTransform", &S::hasColorTransform_)
        .property("__inputBitmapData", [](const S& s) { return listOf(s.listsMade_, s.inputBitmapData_); })
        .field("__isGenerated", &S::isGenerated_)
        .field("__matrix", &S::matrix_)
        .field("__numPasses", &S::numPasses_)
        .property("__paramBool", [](const S& s) { return listOf(s.listsMade_, s.paramBool_); })
        .property("__paramFloat", [](const S& s) { return listOf(s.listsMade_, s.paramFloat_); })
        .property("__paramInt", [](const S& s) { return listOf(s.listsMade_, s.paramInt_); })
        .field("__position", &S::position_)
        .field("__textureCoord", &S::textureCoord_)
        .field("__texture", &S::texture_)
        .field("__textureSize", &S::textureSize_)
        .method("__initGL", &S::initGL_)
        .method("__processGLData", &S::processGLData_)
        .method("__init", &S::init_)
        .method("__enable", &S::enable_)
        .method("__enableGL", &S::enableGL_)
        .method("__disable", &S::disable_)
        .method("__disableGL", &S::disableGL_)
        .method("__update", &S::update_)
        .method("__updateGL", &S::updateGL_)
        .method("__updateFromBuffer", &S::updateFromBuffer_, rt::defaults(0))
        .method("__updateGLFromBuffer", &S::updateGLFromBuffer_, rt::defaults(0))
        .method("__clearUseArray", &S::clearUseArray_)
        .method("__createGLShader", &S::createGLShader_)
        .method("__createGLProgram", &S::createGLProgram_);
}

}  // namespace kite::display
