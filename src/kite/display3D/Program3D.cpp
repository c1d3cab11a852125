/*
 * Turns a pair of shaders, given as AGAL byte code or GLSL text, into a linked GL program and
 * keeps the tables needed to feed it. An upload drops the old GL objects, compiles and links, then
 * reads locations back: into register-based Uniform lists for AGAL, into name tables for GLSL. For
 * AGAL, `enable_` makes the program current and marks its constants dirty, `markDirty_` notes
 * later changes and `flush_` passes them on through the uniform maps. The context is held weakly,
 * and methods that call GL directly return early once it is gone.
 */
#include "kite/display3D/Program3D.h"

#include <algorithm>

#include "kite/display/_internal/SamplerState.h"
#include "kite/display3D/Context3D.h"
#include "kite/display3D/Context3DProgramFormat.h"
#include "kite/display3D/Uniform.h"
#include "kite/display3D/UniformMap.h"
#include "kite/display3D/_internal/AGALConverter.h"
#include "kite/display3D/_internal/Context3DState.h"
#include "kite/errors/IllegalOperationError.h"
#include "plat/utils/Log.h"
#include "runtime/ClassBuilder.h"

namespace kite::display3D {

using GL = plat::graphics::_internal::NativeOpenGLRenderContext;

// GLSL ES has no default float precision in fragment shaders, so a source without one would not
// compile there; on desktop GL, GL_ES is undefined and the block drops out. uploadSources puts
// this in front of both sources, so they must not bring a #version line, which GLSL wants first.
const char* const Program3D::prelude_ =
    "#ifdef GL_ES\n\t\t\t#ifdef GL_FRAGMENT_PRECISION_HIGH\n\t\t\tprecision highp float;\n\t\t\t#else\n\t\t\t"
    "precision mediump float;\n\t\t\t#endif\n\t\t\t#endif\n\t\t\t";

namespace {

// substr stops at the end of the text, so a text shorter than the prefix simply compares unequal.
bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
// The size test has to come first: for a shorter text the subtraction would wrap around and substr
// would throw.
bool endsWith(std::string_view s, std::string_view p) { return s.size() >= p.size() && s.substr(s.size() - p.size()) == p; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal integer at the start of the text, 0 when there is none; saturates instead of overflowing.
int32_t leadingNumber(std::string_view s) {
    int64_t v = 0;
    for (char c : s) {
        if (!isDigit(c)) break;
        // Clamping at every digit keeps v * 10 well within 64 bits however long the number is.
        // "12_alpha" gives 12.
        v = std::min<int64_t>(v * 10 + (c - '0'), INT32_MAX);
    }
    return static_cast<int32_t>(v);
}

// Stores a value at a given index, growing the list with default entries so that indices may
// arrive in any order. Index 3 in an empty list makes four entries, with 0 to 2 left empty, so
// readers of these lists must expect gaps.
template <class T>
void placeAt(std::vector<T>& list, int32_t index, T value) {
    if (index < 0) return;  // a name the linker dropped
    if (list.size() <= static_cast<size_t>(index)) list.resize(static_cast<size_t>(index) + 1);
    list[static_cast<size_t>(index)] = std::move(value);
}

}  // namespace

Program3D::Program3D(Context3D* context, _internal::Code format) : context_(rt::WeakRef<Context3D>(context)), format_(format) {}

// A program dropped without `dispose` leaves its GL objects to its context (see Context3D::releaseGLObject_).
Program3D::~Program3D() {
    if (!glProgram_ && !glVertexShader_ && !glFragmentShader_) return;
    auto c = context_.lock();
    if (!c) return;
    c->releaseGLObject_(Context3D::ReleasedGL::PROGRAM, glProgram_);
    c->releaseGLObject_(Context3D::ReleasedGL::SHADER, glVertexShader_);
    c->releaseGLObject_(Context3D::ReleasedGL::SHADER, glFragmentShader_);
}

// ---- Scanning GLSL

std::vector<Program3D::Declaration> Program3D::scanDeclarations_(std::string_view s, std::string_view keyword) {
    // The results are views into `s`, so the source text must outlive them. With the keyword
    // "uniform", the text "uniform vec4 tint;" yields type "vec4" and name "tint"; the blanks are
    // single spaces, and a tab or a second space gives no match.
    auto alnum = [](char c) { return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    std::vector<Declaration> out;
    size_t from = 0;
    while (from < s.size()) {
        size_t at = s.find(keyword, from);
        if (at == std::string_view::npos) break;
        // The pattern: keyword, a blank, [A-Za-z0-9]+, a blank, [A-Za-z0-9_]+.
        size_t p = at + keyword.size();
        bool matched = false;
        if (p < s.size() && s[p] == ' ') {
            size_t t0 = ++p;
            while (p < s.size() && alnum(s[p])) ++p;
            size_t t1 = p;
            if (t1 > t0 && p < s.size() && s[p] == ' ') {
                size_t n0 = ++p;
                while (p < s.size() && (alnum(s[p]) || s[p] == '_')) ++p;
                if (p > n0) {
                    out.push_back({s.substr(t0, t1 - t0), s.substr(n0, p - n0)});
                    from = p;
                    matched = true;
                }
            }
        }
        // After a failed match the search moves on by one character only, so a keyword inside the
        // text just tried is still found; after a match it resumes behind the name.
        if (!matched) from = at + 1;
    }
    return out;
}

// Maps a GLSL type word to its parameter type code. Doubles share the codes of floats and unsigned
// types those of signed ones, and a square matrix has two spellings, such as mat3 and mat3x3. An
// unlisted word gives no code, but processGLSLData_ still records the variable's name.
_internal::Code Program3D::parameterTypeOf_(std::string_view w) {
    static const std::pair<const char*, int32_t> table[] = {
        {"bool", 0},    {"bvec2", 1},   {"bvec3", 2},   {"bvec4", 3},   {"float", 4},   {"double", 4},
        {"vec2", 5},    {"dvec2", 5},   {"vec3", 6},    {"dvec3", 6},   {"vec4", 7},    {"dvec4", 7},
        {"int", 8},     {"uint", 8},    {"ivec2", 9},   {"uvec2", 9},   {"ivec3", 10},  {"uvec3", 10},
        {"ivec4", 11},  {"uvec4", 11},  {"mat2", 12},   {"mat2x2", 12}, {"mat2x3", 13}, {"mat2x4", 14},
        {"mat3x2", 15}, {"mat3", 16},   {"mat3x3", 16}, {"mat3x4", 17}, {"mat4x2", 18}, {"mat4x3", 19},
        {"mat4", 20},   {"mat4x4", 20}};
    for (auto& [word, code] : table)
        if (w == word) return code;
    return std::nullopt;
}

// Appends what it finds to the name lists, so the vertex and fragment uniforms end up in one list.
// Name and type are pushed together, so one index describes one variable; samplers go to a list of
// their own without a type. Built-in gl_ names are skipped.
void Program3D::processGLSLData_(const rt::String& source, const rt::String& storageType) {
    bool uniform = storageType == "uniform";
    for (auto& d : scanDeclarations_(source.view(), uniform ? "uniform" : "attribute")) {
        if (startsWith(d.name, "gl_")) continue;
        rt::String name{std::string(d.name)};
        if (startsWith(d.type, "sampler")) {
            glslSamplerNames_.push_back(name);
        } else if (uniform) {
            glslUniformNames_.push_back(name);
            glslUniformTypes_.push_back(parameterTypeOf_(d.type));
        } else {
            glslAttribNames_.push_back(name);
            glslAttribTypes_.push_back(parameterTypeOf_(d.type));
        }
    }
}

// ---- Uploads

void Program3D::upload(const utils::ByteArray::Ref& vertexProgram, const utils::ByteArray::Ref& fragmentProgram) {
    if (format_ != Context3DProgramFormat::AGAL) return;
    // A missing program throws before any GL object or stored state has been touched.
    if (!vertexProgram || !fragmentProgram) errors::throwNew<errors::IllegalOperationError>();
    SamplerStates states;
    // Conversion starts at the first byte wherever the caller left the positions, and the caller's
    // own positions are lost.
    vertexProgram->position = 0;
    fragmentProgram->position = 0;
    rt::String vertex = _internal::AGALConverter::convertToGLSL(*vertexProgram, nullptr);
    // Only the fragment conversion gets a place to report sampler states; the vertex one passes
    // null.
    rt::String fragment = _internal::AGALConverter::convertToGLSL(*fragmentProgram, &states);
    if (plat::utils::Log::level == 5) {
        plat::utils::Log::info(rt::Dynamic(vertex));
        plat::utils::Log::info(rt::Dynamic(fragment));
    }
    // The order matters. Both conversions are done by now, so an exception from them leaves the
    // old program in place. Deleting has to precede uploadFromGLSL_, which overwrites the ids, and
    // the uniform list can only be read from the newly linked program.
    deleteShaders_();
    uploadFromGLSL_(vertex, fragment);
    buildAGALUniformList_();
    // The list only grows: the first states.size() entries are replaced, and later ones keep the
    // state they had.
    if (samplerStates_.size() < states.size()) samplerStates_.resize(states.size());
    for (size_t i = 0; i < states.size(); ++i) samplerStates_[i] = states[i];
}

void Program3D::uploadSources(const rt::String& vertexSource, const rt::String& fragmentSource) {
    if (format_ != Context3DProgramFormat::GLSL) return;
    rt::String vertex(std::string(prelude_) + std::string(vertexSource.view()));
    rt::String fragment(std::string(prelude_) + std::string(fragmentSource.view()));
    // The stored sources include the prelude, so the prefixed texts are compared. An unchanged
    // pair skips the compile and keeps the current tables.
    if (vertex == glVertexSource_ && fragment == glFragmentSource_) return;
    // The scan must run before uploadFromGLSL_, which searches the attribute names for the one to
    // bind to location 0.
    processGLSLData_(vertexSource, "attribute");
    processGLSLData_(vertexSource, "uniform");
    processGLSLData_(fragmentSource, "uniform");
    deleteShaders_();
    uploadFromGLSL_(vertex, fragment);
    auto c = context_.lock();
    if (!c || !c->gl) return;
    GL& gl = *c->gl;
    // Up to here the lists follow the source order; now that linking has fixed the locations, they
    // are rebuilt so that the index is the GL location. An attribute at location 2 lands in entry
    // 2. The clear calls are needed because a moved-from vector has no guaranteed content.
    auto samplers = std::move(glslSamplerNames_);
    auto attribNames = std::move(glslAttribNames_);
    auto attribTypes = std::move(glslAttribTypes_);
    glslSamplerNames_.clear();
    glslAttribNames_.clear();
    glslAttribTypes_.clear();
    glslUniformLocations_.clear();
    // Entries left empty by an earlier upload name nothing and never reach GL.
    for (auto& name : samplers)
        if (!name.isNull()) placeAt(glslSamplerNames_, gl.getUniformLocation(glProgram_, name), name);
    for (size_t i = 0; i < attribNames.size(); ++i) {
        if (attribNames[i].isNull()) continue;
        int32_t location = gl.getAttribLocation(glProgram_, attribNames[i]);
        placeAt(glslAttribNames_, location, attribNames[i]);
        placeAt(glslAttribTypes_, location, i < attribTypes.size() ? attribTypes[i] : _internal::Code());
    }
    // Uniforms keep their source order instead, with a parallel list of locations; GL reports -1
    // for a uniform that the linker dropped.
    for (auto& name : glslUniformNames_) glslUniformLocations_.push_back(gl.getUniformLocation(glProgram_, name));
}

void Program3D::uploadFromGLSL_(const rt::String& vertexSource, const rt::String& fragmentSource) {
    glVertexSource_ = vertexSource;
    glFragmentSource_ = fragmentSource;
    auto c = context_.lock();
    if (!c || !c->gl) return;
    GL& gl = *c->gl;
    auto compile = [&](int32_t kind, const rt::String& source, const char* what) {
        GLObject shader = gl.createShader(kind);
        gl.shaderSource(shader, source);
        gl.compileShader(shader);
        // A compile error is logged, not thrown, and the shader is still returned. The link then
        // fails and is logged as well, so callers get no other sign of it.
        if (gl.getShaderParameter(shader, GL::COMPILE_STATUS) == 0)
            plat::utils::Log::error(rt::Dynamic(rt::String(std::string("Error compiling ") + what + " shader\n" +
                                                           std::string(gl.getShaderInfoLog(shader).view()) + "\n" +
                                                           std::string(source.view()))));
        return shader;
    };
    glVertexShader_ = compile(GL::VERTEX_SHADER, vertexSource, "vertex");
    glFragmentShader_ = compile(GL::FRAGMENT_SHADER, fragmentSource, "fragment");
    glProgram_ = gl.createProgram();
    // Attribute bindings take effect only when a program is linked, so both branches must run
    // before linkProgram.
    if (format_ == Context3DProgramFormat::AGAL) {
        std::string_view text = vertexSource.view();
        for (int32_t i = 0; i < 16; ++i) {
            std::string name = "va" + std::to_string(i);
            // Register va3 gets location 3, which lets getAttributeIndex read the number straight
            // from the name. The search for " va1" also hits " va10", but GL ignores a binding for
            // a name the shader does not use.
            if (text.find(" " + name) != std::string_view::npos)
                gl.bindAttribLocation(glProgram_, i, rt::String(name));
        }
    } else {
        // Pins the first attribute whose name starts with "kite_" and contains "Position" to
        // location 0; the linker places the rest. Null names are gaps between locations from an
        // earlier upload.
        for (auto& name : glslAttribNames_)
            if (!name.isNull() && startsWith(name.view(), "kite_") && name.view().find("Position") != std::string_view::npos) {
                gl.bindAttribLocation(glProgram_, 0, name);
                break;
            }
    }
    gl.attachShader(glProgram_, glVertexShader_);
    gl.attachShader(glProgram_, glFragmentShader_);
    gl.linkProgram(glProgram_);
    if (gl.getProgramParameter(glProgram_, GL::LINK_STATUS) == 0)
        plat::utils::Log::error(rt::Dynamic(rt::String("Unable to initialize the shader program\n" +
                                                       std::string(gl.getProgramInfoLog(glProgram_).view()))));
}

void Program3D::buildAGALUniformList_() {
    if (format_ == Context3DProgramFormat::GLSL) return;
    auto c = context_.lock();
    if (!c || !c->gl) return;
    GL& gl = *c->gl;
    agalUniforms_.clear();
    agalSamplerUniforms_.clear();
    agalAlphaSamplerUniforms_.clear();
    agalAlphaSamplerEnabled_.clear();
    agalSamplerUsageMask_ = 0;
    agalPositionScale_ = nullptr;
    // Counts only the uniforms that survived linking, so registers the shaders never read get no
    // entry.
    int32_t n = gl.getProgramParameter(glProgram_, GL::ACTIVE_UNIFORMS);
    std::vector<rt::Ref<Uniform>> vertexList, fragmentList;
    for (int32_t i = 0; i < n; ++i) {
        auto info = gl.getActiveUniform(glProgram_, i);
        auto u = rt::make<Uniform>(c.get());
        u->size = info.size;
        u->type = info.type;
        u->location = gl.getUniformLocation(glProgram_, info.name);
        std::string_view reported = info.name.view();
        // GL reports an array as "vc0[0]", and cutting at the bracket leaves "vc0". Without a
        // bracket, find returns npos and the whole name is kept.
        std::string name(reported.substr(0, reported.find('[')));
        u->name = rt::String(name);
        // Counts the registers each element spans: a FLOAT_MAT4 array of size 3 takes 4 * 3 = 12,
        // a single vector takes 1. The product is formed in 64 bits and capped to fit the field.
        int32_t per = info.type == GL::FLOAT_MAT2 ? 2 : info.type == GL::FLOAT_MAT3 ? 3 : info.type == GL::FLOAT_MAT4 ? 4 : 1;
        u->regCount = static_cast<int32_t>(std::min<int64_t>(int64_t{per} * info.size, INT32_MAX));
        agalUniforms_.push_back(u);
        std::string_view nm = name;
        // This test must precede the "vc" prefix test, which would otherwise take the name for
        // register 0.
        if (nm == "vcPositionScale") {
            agalPositionScale_ = u;
        } else if (startsWith(nm, "vc")) {
            u->regIndex = leadingNumber(nm.substr(2));
            u->regData = c->vertexConstants_;
            vertexList.push_back(u);
        } else if (startsWith(nm, "fc")) {
            u->regIndex = leadingNumber(nm.substr(2));
            u->regData = c->fragmentConstants_;
            fragmentList.push_back(u);
        } else if (startsWith(nm, "sampler") && nm.find("alpha") == std::string_view::npos) {
            // Names containing "alpha" are kept out of this branch so that they reach the two
            // below.
            u->regIndex = leadingNumber(nm.substr(7));
            agalSamplerUniforms_.push_back(u);
            // Sets one bit per texture unit: sampler2 with one register sets bit 2, adding 4 to
            // the mask. Units from 32 up have no bit, and the 64-bit counter keeps a saturated
            // register number from overflowing.
            for (int64_t b = u->regIndex; b < int64_t{u->regIndex} + u->regCount && b < 32; ++b)
                agalSamplerUsageMask_ |= static_cast<int32_t>(1u << b);
        } else if (startsWith(nm, "sampler") && endsWith(nm, "_alpha")) {
            // The alpha texture of a sampler uses the unit four above it, so sampler1_alpha is
            // given unit 5.
            u->regIndex = leadingNumber(nm.substr(7)) + 4;
            agalAlphaSamplerUniforms_.push_back(u);
        } else if (startsWith(nm, "sampler") && endsWith(nm, "_alphaEnabled")) {
            u->regIndex = leadingNumber(nm.substr(7));
            // The cap keeps a huge number in a name from making placeAt grow the list to that
            // size.
            placeAt(agalAlphaSamplerEnabled_, std::min(u->regIndex, 31), u);
        }
        if (plat::utils::Log::level == 5)
            plat::utils::Log::verbose(rt::Dynamic(rt::String(
                std::to_string(i) + " name:" + name + " type:" + std::to_string(info.type) +
                " size:" + std::to_string(info.size) + " location:" + std::to_string(u->location))));
    }
    agalVertexUniformMap_ = rt::make<UniformMap>(std::move(vertexList));
    agalFragmentUniformMap_ = rt::make<UniformMap>(std::move(fragmentList));
}

void Program3D::deleteShaders_() {
    auto c = context_.lock();
    if (!c) return;
    // The program goes with its shaders: a forgotten program object would stay in GL for good.
    c->deleteGLProgram_(glProgram_);
    c->deleteGLShader_(glVertexShader_);
    c->deleteGLShader_(glFragmentShader_);
}

void Program3D::dispose() { deleteShaders_(); }

// ---- Use by the context

void Program3D::enable_() {
    // Expects a finished upload. GL uniform calls act on the current program, so useProgram has to
    // come before the uniform1i calls below.
    auto c = context_.lock();
    if (!c || !c->gl) return;
    c->gl->useProgram(glProgram_);
    c->contextState_->glProgramInUse_ = rt::Ref<Program3D>(this);
    if (format_ != Context3DProgramFormat::AGAL) return;
    // The constants may have changed while another program was in use, so all of them are marked
    // for the next flush_.
    if (agalVertexUniformMap_) agalVertexUniformMap_->markAllDirty();
    if (agalFragmentUniformMap_) agalFragmentUniformMap_->markAllDirty();
    for (auto* list : {&agalSamplerUniforms_, &agalAlphaSamplerUniforms_})
        for (auto& u : *list) {
            // A single uniform1i sets one texture unit, so a sampler array cannot be served here
            // and throws. By then the program is already current and earlier samplers are set.
            if (u->regCount != 1) errors::throwNew<errors::IllegalOperationError>("!!! TODO: uniform location on webgl");
            c->gl->uniform1i(u->location, u->regIndex);
        }
}

// Returns the cached record for a uniform location, or null if there is no GL program or the
// location is outside 0 to 255, so callers must handle null. The pointer leads into a vector that
// a later call may clear or grow; use it before calling again.
Program3D::UniformRecord* Program3D::uniformRecordAt_(int32_t location) {
    constexpr int32_t kCachedLocations = 256;
    if (location < 0 || location >= kCachedLocations || glProgram_ == 0) return nullptr;
    // A relinked or replaced GL program starts with nothing known.
    if (uniformRecordsProgram_ != glProgram_) {
        uniformRecords_.clear();
        uniformRecordsProgram_ = glProgram_;
    }
    if (uniformRecords_.size() <= static_cast<size_t>(location)) uniformRecords_.resize(static_cast<size_t>(location) + 1);
    return &uniformRecords_[static_cast<size_t>(location)];
}

void Program3D::flush_() {
    if (format_ != Context3DProgramFormat::AGAL) return;
    if (agalVertexUniformMap_) agalVertexUniformMap_->flush();
    if (agalFragmentUniformMap_) agalFragmentUniformMap_->flush();
}

void Program3D::markDirty_(bool isVertex, int32_t index, int32_t count) {
    if (format_ != Context3DProgramFormat::AGAL) return;
    // The maps are null until an AGAL upload has built them with a live context, so a change made
    // earlier is not recorded here; enable_ marks everything dirty anyway.
    auto& map = isVertex ? agalVertexUniformMap_ : agalFragmentUniformMap_;
    if (map) map->markDirty(index, count);
}

void Program3D::setPositionScale_(const plat::utils::Float32Array& positionScale) {
    if (format_ != Context3DProgramFormat::AGAL || !agalPositionScale_) return;
    auto c = context_.lock();
    if (!c || !c->gl) return;
    // The count is in vectors of four floats, so an array of 4 gives 1. The call writes to
    // whichever program is current, so this one must have been enabled first.
    c->gl->uniform4fv(agalPositionScale_->location, positionScale.get_length() / 4, positionScale, 0);
}

// The pointer is borrowed from the list, so replacing that sampler's state may end its life. A
// number out of range and an entry never filled both give null.
Program3D::SamplerState* Program3D::getSamplerState_(int32_t sampler) const {
    if (sampler < 0 || static_cast<size_t>(sampler) >= samplerStates_.size()) return nullptr;
    return samplerStates_[static_cast<size_t>(sampler)].get();
}

// A negative sampler is ignored, and one past the end grows the list, leaving empty states in
// between.
void Program3D::setSamplerState_(int32_t sampler, const rt::Ref<SamplerState>& state) { placeAt(samplerStates_, sampler, state); }

// ---- Names

int32_t Program3D::getAttributeIndex(const rt::String& name) const {
    // For AGAL the number comes from the name alone, "va3" giving 3, with no check that the
    // program uses that register.
    if (name.isNull()) return -1;
    if (format_ == Context3DProgramFormat::AGAL)
        return startsWith(name.view(), "va") ? leadingNumber(name.view().substr(2)) : -1;
    // uploadSources has arranged this list by location, so the position found is the GL attribute
    // location.
    for (size_t i = 0; i < glslAttribNames_.size(); ++i)
        if (glslAttribNames_[i] == name) return static_cast<int32_t>(i);
    return -1;
}

int32_t Program3D::getConstantIndex(const rt::String& name) const {
    if (name.isNull()) return -1;
    if (format_ == Context3DProgramFormat::AGAL)
        return startsWith(name.view(), "vc") || startsWith(name.view(), "fc") ? leadingNumber(name.view().substr(2)) : -1;
    // Unlike attributes, uniforms are not arranged by location, so the position found only leads
    // to the parallel list. A declared uniform that the linker dropped gives -1, just like an
    // unknown name.
    for (size_t i = 0; i < glslUniformNames_.size(); ++i)
        if (glslUniformNames_[i] == name) return i < glslUniformLocations_.size() ? glslUniformLocations_[i] : 0;
    return -1;
}

// The reflected names are independent of the C++ ones: "__enable" reaches enable_. Renaming a
// member here is harmless to callers that go by name, but changing a string breaks them.
void Program3D::registerClass() {
    rt::ClassBuilder<Program3D>("kite.display3D.Program3D")
        .field("__agalSamplerUsageMask", &Program3D::agalSamplerUsageMask_)
        .field("__agalPositionScale", &Program3D::agalPositionScale_)
        .field("__agalVertexUniformMap", &Program3D::agalVertexUniformMap_)
        .field("__agalFragmentUniformMap", &Program3D::agalFragmentUniformMap_)
        .field("__format", &Program3D::format_)
        .field("__glFragmentSource", &Program3D::glFragmentSource_)
        .field("__glVertexSource", &Program3D::glVertexSource_)
        .method("upload", &Program3D::upload)
        .method("uploadSources", &Program3D::uploadSources)
        .method("dispose", &Program3D::dispose)
        .method("getAttributeIndex", &Program3D::getAttributeIndex)
        .method("getConstantIndex", &Program3D::getConstantIndex)
        .method("__enable", &Program3D::enable_)
        .method("__disable", &Program3D::disable_)
        .method("__flush", &Program3D::flush_)
        .method("__markDirty", &Program3D::markDirty_)
        .method("__deleteShaders", &Program3D::deleteShaders_);
}

}  // namespace kite::display3D
