#include "plat/graphics/_internal/NativeOpenGLRenderContext.h"

#include <algorithm>
#include <cstring>

#include "plat/_internal/backend/native/Gl.h"
#include "runtime/Anon.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"

namespace plat::graphics::_internal {

namespace native = plat::_internal::backend::native;

// The hook installed by registerClass nulls this reference on a registry reset, so the context is
// not kept alive past the reset through it.
rt::Ref<NativeOpenGLRenderContext> NativeOpenGLRenderContext::current;

namespace {

// The enumerants that each extension the GPU context asks for defines, by their names in the extension.
struct ExtensionEnums {
    // Spelled without the "GL_" prefix, because getExtension compares it with the caller's name as
    // given. Both this and the enum names are bare pointers, so rows need strings that live as
    // long as the table, such as literals.
    const char* extension;
    std::vector<std::pair<const char*, int32_t>> enums;
};
// Built on the first call and shared afterwards. A row only supplies names and values: whether the
// extension exists is decided by the list the GL offers, so adding a row here does not make an
// extension available.
const std::vector<ExtensionEnums>& extensionTable() {
    static const std::vector<ExtensionEnums> table = {
        {"EXT_texture_filter_anisotropic",
         {{"TEXTURE_MAX_ANISOTROPY_EXT", 0x84FE}, {"MAX_TEXTURE_MAX_ANISOTROPY_EXT", 0x84FF}}},
        {"OES_packed_depth_stencil",
         {{"DEPTH_STENCIL_OES", 0x84F9}, {"UNSIGNED_INT_24_8_OES", 0x84FA}, {"DEPTH24_STENCIL8_OES", 0x88F0}}},
        {"EXT_packed_depth_stencil",
         {{"DEPTH_STENCIL_EXT", 0x84F9}, {"UNSIGNED_INT_24_8_EXT", 0x84FA}, {"DEPTH24_STENCIL8_EXT", 0x88F0}}},
        {"NVX_gpu_memory_info",
         {{"GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX", 0x9047},
          {"GPU_MEMORY_INFO_TOTAL_AVAILABLE_MEMORY_NVX", 0x9048},
          {"GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX", 0x9049}}},
        {"EXT_bgra", {{"BGRA_EXT", 0x80E1}}},
        {"EXT_texture_format_BGRA8888", {{"BGRA_EXT", 0x80E1}}},
        {"APPLE_texture_format_BGRA8888", {{"BGRA_EXT", 0x80E1}}},
        {"EXT_texture_compression_s3tc",
         {{"COMPRESSED_RGB_S3TC_DXT1_EXT", 0x83F0},
          {"COMPRESSED_RGBA_S3TC_DXT1_EXT", 0x83F1},
          {"COMPRESSED_RGBA_S3TC_DXT3_EXT", 0x83F2},
          {"COMPRESSED_RGBA_S3TC_DXT5_EXT", 0x83F3}}},
        {"IMG_texture_compression_pvrtc",
         {{"COMPRESSED_RGB_PVRTC_4BPPV1_IMG", 0x8C00},
          {"COMPRESSED_RGB_PVRTC_2BPPV1_IMG", 0x8C01},
          {"COMPRESSED_RGBA_PVRTC_4BPPV1_IMG", 0x8C02},
          {"COMPRESSED_RGBA_PVRTC_2BPPV1_IMG", 0x8C03}}},
        {"OES_compressed_ETC1_RGB8_texture", {{"ETC1_RGB8_OES", 0x8D64}}},
    };
    return table;
}

// The overloads decide how an argument looks in the record, so the declared parameter type
// matters: a GLObject prints as unsigned and a flag as true or false. A bare string literal would
// pick the bool overload, since pointer to bool is a built-in conversion, and print "true";
// callers therefore pass std::string. They must stay above rec, because lookup for built-in types
// sees only what is declared before the template.
void appendArg(std::string& out, int32_t v) { out += std::to_string(v); }
void appendArg(std::string& out, uint32_t v) { out += std::to_string(v); }
void appendArg(std::string& out, bool v) { out += v ? "true" : "false"; }
void appendArg(std::string& out, double v) { out += rt::num::toText(v); }
void appendArg(std::string& out, const std::string& v) { out += v; }

// A null view and an empty one both come back as an empty span, so a caller that has to tell them
// apart must test the pointer itself, as texImage2D does.
std::span<const uint8_t> bytesOf(const utils::ArrayBufferView* view) {
    // Only the bytes the storage holds: the view's fields may have been written by name past it.
    const int64_t n = view ? view->storedLength() : 0;
    if (n <= 0) return {};
    return {view->data(), static_cast<size_t>(n)};
}

// The floats of `count` elements of `per` floats from `offset`, cut where the array ends.
std::span<const float> floatsOf(const utils::Float32Array& data, int32_t offset, int64_t count, int per) {
    // The offset counts floats, not elements. A null array, a negative offset or one at or past
    // the end gives an empty span, which also keeps the subtraction below positive.
    if (!data || offset < 0 || count <= 0 || offset >= data.get_length()) return {};
    // Integer division drops a trailing partial element. With 11 floats, offset 2 and 4 floats per
    // element, 9 floats remain, which is 2 whole elements; a count of 3 is cut to 2 and the span
    // holds 8 floats.
    int64_t available = (data.get_length() - offset) / per;
    int64_t n = std::min<int64_t>(count, available) * per;
    return {reinterpret_cast<const float*>(data->data()) + offset, static_cast<size_t>(n)};
}

}  // namespace

// Builds one record entry by folding over the arguments, with a separator before each one but the
// first: bindBuffer with ARRAY_BUFFER and object 3 gives "bindBuffer(34962, 3)". With no arguments
// the parentheses stay empty. The template is defined here and not in the header, so it can only
// be instantiated from this source.
template <class... A>
void NativeOpenGLRenderContext::rec(const char* name, const A&... args) {
    // Leaving here saves the formatting but not the evaluation of the arguments. Callers that must
    // build a string for an argument test record_ themselves first.
    if (!record_) return;
    std::string s = name;
    s += '(';
    bool first = true;
    ((s += first ? "" : ", ", first = false, appendArg(s, args)), ...);
    s += ')';
    note(std::move(s));
}

// Both values come from the same string and are not read again, so enable and disable keep to the
// kind found here unless the field is written.
NativeOpenGLRenderContext::NativeOpenGLRenderContext(std::string_view versionString)
    : type(typeOf(versionString)), version(versionOf(versionString)) {}

// No method here clears the flag again. It makes live() false, which is the test that stands
// before the calls into the binding.
void NativeOpenGLRenderContext::contextLost_() { isContextLost_ = true; }

// Searches the whole string, so text before or after "OpenGL ES" does not matter. A string that
// lacks it, even an empty one, counts as desktop GL.
rt::String NativeOpenGLRenderContext::typeOf(std::string_view s) {
    return rt::String(s.find("OpenGL ES") != std::string_view::npos ? "opengles" : "opengl");
}

// The first match of [0-9]+[.]?[0-9]? read as a number; 2 when the string holds no digit.
double NativeOpenGLRenderContext::versionOf(std::string_view s) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // For "OpenGL ES 3.20" the scan stops at the 3, takes the dot and a single digit after it, and
    // parses "3.2". Digits beyond the first decimal are ignored, so "4.60" reads as 4.6.
    size_t i = 0;
    while (i < s.size() && !digit(s[i])) ++i;
    if (i == s.size()) return 2;
    size_t end = i;
    while (end < s.size() && digit(s[end])) ++end;
    if (end < s.size() && s[end] == '.') {
        ++end;
        if (end < s.size() && digit(s[end])) ++end;
    }
    double v = 2;
    // The same fallback as for a string without digits, so callers get a usable number when the
    // parse fails.
    if (!rt::num::parseFloat(s.substr(i, end - i), v)) return 2;
    return v;
}

// ---- Queries

rt::Ref<rt::Anon> NativeOpenGLRenderContext::getExtension(const rt::String& name) {
    // A null name is turned away before the key is built, and so leaves no entry in the record.
    if (name.isNull()) return nullptr;
    std::string key(name.view());
    rec("getExtension", key);
    if (auto fake = fakeExtensions_.find(key); fake != fakeExtensions_.end()) return fake->second;
    if (!live()) return nullptr;
    // Misses are kept as null entries too, so finding the key, not the value, is what ends the
    // search.
    if (auto known = extensions_.find(key); known != extensions_.end()) return known->second;
    // The list is fetched once, and only when a GL context exists. Before that the flag stays
    // false, so a later call tries again and an early question does not fix an empty list for
    // good.
    if (!offeredRead_ && native::plat_gl_has_context()) {
        offered_ = native::plat_gl_get_extensions();
        offeredRead_ = true;
    }
    rt::Ref<rt::Anon> ext;
    // The GL lists names with the prefix, the caller gives them without it. An extension that is
    // offered but has no row in the table yields an empty object and not null, so callers can
    // still test for its presence.
    if (std::find(offered_.begin(), offered_.end(), "GL_" + key) != offered_.end()) {
        ext = rt::make<rt::Anon>();
        for (auto& row : extensionTable())
            if (key == row.extension)
                for (auto& [n, v] : row.enums) ext->set(rt::String(n), rt::Dynamic(v));
    }
    // Kept only when the real list was consulted; otherwise a null produced before the GL context
    // existed would hide the extension from later calls. Callers who ask for the same name share
    // one object.
    if (offeredRead_) extensions_[key] = ext;
    return ext;
}

rt::Dynamic NativeOpenGLRenderContext::getParameter(int32_t parameter) {
    rec("getParameter", parameter);
    if (auto fake = fakeParameters_.find(parameter); fake != fakeParameters_.end()) return fake->second;
    if (!live()) return {};
    // These four are strings in GL and need a different native query; the integer query below does
    // not suit them. A new text parameter has to be added to this test.
    if (parameter == VENDOR || parameter == VERSION || parameter == RENDERER || parameter == SHADING_LANGUAGE_VERSION) {
        auto s = native::plat_gl_get_string(parameter);
        return s ? rt::Dynamic(rt::String(*s)) : rt::Dynamic();
    }
    auto v = native::plat_gl_get_integer(parameter);
    return v ? rt::Dynamic(static_cast<int32_t>(*v)) : rt::Dynamic();
}

// Zero is GL's own "no error", so a loop that drains errors ends at once on a lost context. The
// query is not recorded.
int32_t NativeOpenGLRenderContext::getError() { return live() ? native::plat_gl_get_error() : 0; }
// The 0 given for a lost context differs from FRAMEBUFFER_COMPLETE, so a caller that compares
// against that constant sees the framebuffer as unusable.
int32_t NativeOpenGLRenderContext::checkFramebufferStatus(int32_t target) {
    rec("checkFramebufferStatus", target);
    return live() ? native::plat_gl_check_framebuffer_status(target) : 0;
}
GLActiveInfo NativeOpenGLRenderContext::getActiveUniform(GLObject program, int32_t index) {
    if (!live()) return {};
    auto u = native::plat_gl_get_active_uniform(program, index);
    // When the binding reports no uniform, the caller gets the defaults of the struct, with size 0
    // and type 0, and no separate error.
    if (!u) return {};
    return {rt::String(u->name), u->size, u->type};
}
// On a lost context this gives -1, the value GL itself uses for a name it does not find; 0 would
// be a valid location. The same holds for getUniformLocation.
int32_t NativeOpenGLRenderContext::getAttribLocation(GLObject program, const rt::String& name) {
    return live() ? native::plat_gl_get_attrib_location(program, name.view()) : -1;
}
int32_t NativeOpenGLRenderContext::getUniformLocation(GLObject program, const rt::String& name) {
    return live() ? native::plat_gl_get_uniform_location(program, name.view()) : -1;
}
// Zero reads as false for status queries, so asking for LINK_STATUS on a lost context looks like a
// failed link, with an empty info log beside it. Compile status behaves likewise in
// getShaderParameter.
int32_t NativeOpenGLRenderContext::getProgramParameter(GLObject program, int32_t parameter) {
    return live() ? native::plat_gl_get_program_parameter(program, parameter) : 0;
}
rt::String NativeOpenGLRenderContext::getProgramInfoLog(GLObject program) {
    return live() ? rt::String(native::plat_gl_get_program_info_log(program)) : rt::String("");
}
int32_t NativeOpenGLRenderContext::getShaderParameter(GLObject shader, int32_t parameter) {
    return live() ? native::plat_gl_get_shader_parameter(shader, parameter) : 0;
}
rt::String NativeOpenGLRenderContext::getShaderInfoLog(GLObject shader) {
    return live() ? rt::String(native::plat_gl_get_shader_info_log(shader)) : rt::String("");
}
// The flag is tested first, so the binding is not reached on a lost context and the answer is
// false, as for a name that GL does not know.
bool NativeOpenGLRenderContext::isBuffer(GLObject buffer) { return live() && native::plat_gl_is_buffer(buffer); }
bool NativeOpenGLRenderContext::isProgram(GLObject program) { return live() && native::plat_gl_is_program(program); }
bool NativeOpenGLRenderContext::isTexture(GLObject texture) { return live() && native::plat_gl_is_texture(texture); }

// ---- Objects

#define PLAT_GL_CREATE(op, call)                \
    GLObject NativeOpenGLRenderContext::op() {  \
        rec(#op);                               \
        return live() ? native::call() : 0;     \
    }
// A lost context gives 0, the name for no object, which GL ignores when it is handed to a delete
// call. The record shows the creation, without the name that came back.
PLAT_GL_CREATE(createBuffer, plat_gl_create_buffer)
PLAT_GL_CREATE(createFramebuffer, plat_gl_create_framebuffer)
PLAT_GL_CREATE(createProgram, plat_gl_create_program)
PLAT_GL_CREATE(createRenderbuffer, plat_gl_create_renderbuffer)
PLAT_GL_CREATE(createTexture, plat_gl_create_texture)
#undef PLAT_GL_CREATE

GLObject NativeOpenGLRenderContext::createShader(int32_t t) {
    rec("createShader", t);
    return live() ? native::plat_gl_create_shader(t) : 0;
}

// Operations that pass their arguments straight through: record, then call unless the context is lost.
#define PLAT_GL_PASS(op, call, params, ...)        \
    void NativeOpenGLRenderContext::op params {    \
        rec(#op, __VA_ARGS__);                     \
        if (live()) native::call(__VA_ARGS__);     \
    }

// The parameter types in each row choose the record format as well as the signature. A row needs
// at least one argument, since the macro puts a comma before the argument list. Native names
// differ from operation names, so the two must be paired by hand.
PLAT_GL_PASS(deleteBuffer, plat_gl_delete_buffer, (GLObject o), o)
PLAT_GL_PASS(deleteFramebuffer, plat_gl_delete_framebuffer, (GLObject o), o)
PLAT_GL_PASS(deleteProgram, plat_gl_delete_program, (GLObject o), o)
PLAT_GL_PASS(deleteRenderbuffer, plat_gl_delete_renderbuffer, (GLObject o), o)
PLAT_GL_PASS(deleteShader, plat_gl_delete_shader, (GLObject o), o)
PLAT_GL_PASS(deleteTexture, plat_gl_delete_texture, (GLObject o), o)
PLAT_GL_PASS(activeTexture, plat_gl_active_texture, (int32_t t), t)
PLAT_GL_PASS(bindBuffer, plat_gl_bind_buffer, (int32_t t, GLObject o), t, o)
PLAT_GL_PASS(bindFramebuffer, plat_gl_bind_framebuffer, (int32_t t, GLObject o), t, o)
PLAT_GL_PASS(bindRenderbuffer, plat_gl_bind_renderbuffer, (int32_t t, GLObject o), t, o)
PLAT_GL_PASS(bindTexture, plat_gl_bind_texture, (int32_t t, GLObject o), t, o)
PLAT_GL_PASS(blendEquation, plat_gl_blend_equation, (int32_t m), m)
PLAT_GL_PASS(blendFunc, plat_gl_blend_func, (int32_t s, int32_t d), s, d)
PLAT_GL_PASS(blendFuncSeparate, plat_gl_blend_func_separate, (int32_t a, int32_t b, int32_t c, int32_t d), a, b, c, d)
PLAT_GL_PASS(clearStencil, plat_gl_clear_stencil, (int32_t s), s)
PLAT_GL_PASS(colorMask, plat_gl_color_mask, (bool r, bool g, bool b, bool a), r, g, b, a)
PLAT_GL_PASS(cullFace, plat_gl_cull_face, (int32_t m), m)
PLAT_GL_PASS(depthFunc, plat_gl_depth_func, (int32_t f), f)
PLAT_GL_PASS(depthMask, plat_gl_depth_mask, (bool f), f)
PLAT_GL_PASS(frontFace, plat_gl_front_face, (int32_t m), m)
PLAT_GL_PASS(scissor, plat_gl_scissor, (int32_t x, int32_t y, int32_t w, int32_t h), x, y, w, h)
PLAT_GL_PASS(stencilFunc, plat_gl_stencil_func, (int32_t f, int32_t r, int32_t m), f, r, m)
PLAT_GL_PASS(stencilMask, plat_gl_stencil_mask, (int32_t m), m)
PLAT_GL_PASS(stencilOpSeparate, plat_gl_stencil_op_separate, (int32_t f, int32_t a, int32_t b, int32_t c), f, a, b, c)
PLAT_GL_PASS(viewport, plat_gl_viewport, (int32_t x, int32_t y, int32_t w, int32_t h), x, y, w, h)
PLAT_GL_PASS(texParameteri, plat_gl_tex_parameteri, (int32_t t, int32_t p, int32_t v), t, p, v)
PLAT_GL_PASS(generateMipmap, plat_gl_generate_mipmap, (int32_t t), t)
PLAT_GL_PASS(framebufferRenderbuffer, plat_gl_framebuffer_renderbuffer, (int32_t t, int32_t a, int32_t rt_, GLObject o),
             t, a, rt_, o)
PLAT_GL_PASS(framebufferTexture2D, plat_gl_framebuffer_texture_2d,
             (int32_t t, int32_t a, int32_t tt, GLObject o, int32_t l), t, a, tt, o, l)
PLAT_GL_PASS(renderbufferStorage, plat_gl_renderbuffer_storage, (int32_t t, int32_t f, int32_t w, int32_t h), t, f, w, h)
PLAT_GL_PASS(attachShader, plat_gl_attach_shader, (GLObject p, GLObject s), p, s)
PLAT_GL_PASS(compileShader, plat_gl_compile_shader, (GLObject s), s)
PLAT_GL_PASS(linkProgram, plat_gl_link_program, (GLObject p), p)
PLAT_GL_PASS(useProgram, plat_gl_use_program, (GLObject p), p)
PLAT_GL_PASS(uniform1i, plat_gl_uniform1i, (int32_t l, int32_t v), l, v)
#undef PLAT_GL_PASS

// Scalar and vector uploads with separate arguments: record, then call unless the context is lost.
void NativeOpenGLRenderContext::uniform2i(int32_t l, int32_t x, int32_t y) { uniformIAny(2, "uniform2i", l, x, y, 0, 0); }
void NativeOpenGLRenderContext::uniform3i(int32_t l, int32_t x, int32_t y, int32_t z) {
    uniformIAny(3, "uniform3i", l, x, y, z, 0);
}
void NativeOpenGLRenderContext::uniform4i(int32_t l, int32_t x, int32_t y, int32_t z, int32_t w) {
    uniformIAny(4, "uniform4i", l, x, y, z, w);
}
// Shared end of the 2, 3 and 4 component integer uploads. The caller fills unused components with
// 0 and n says how many count: uniform2i(5, 1, 7) arrives with n = 2 and values 1, 7, 0, 0, and is
// recorded as "uniform2i(5, 1, 7)" without the filler.
void NativeOpenGLRenderContext::uniformIAny(int n, const char* name, int32_t l, int32_t x, int32_t y, int32_t z,
                                            int32_t w) {
    if (record_) {
        const int32_t v[4] = {x, y, z, w};
        std::string s = std::string(name) + "(" + std::to_string(l);
        for (int i = 0; i < n; ++i) s += ", " + std::to_string(v[i]);
        note(s + ")");
    }
    if (live()) native::plat_gl_uniform_i(n, l, x, y, z, w);
}

namespace {
// Applied only on the way to the GL. The record keeps the double, so it shows the value the caller
// passed and not its rounded 32-bit form.
float narrow(double v) { return static_cast<float>(v); }
}  // namespace

void NativeOpenGLRenderContext::uniform1f(int32_t l, double x) { uniform4fAny(1, "uniform1f", l, x, 0, 0, 0); }
void NativeOpenGLRenderContext::uniform2f(int32_t l, double x, double y) { uniform4fAny(2, "uniform2f", l, x, y, 0, 0); }
void NativeOpenGLRenderContext::uniform3f(int32_t l, double x, double y, double z) {
    uniform4fAny(3, "uniform3f", l, x, y, z, 0);
}
void NativeOpenGLRenderContext::uniform4f(int32_t l, double x, double y, double z, double w) {
    uniform4fAny(4, "uniform4f", l, x, y, z, w);
}
void NativeOpenGLRenderContext::vertexAttrib1f(int32_t i, double x) { vertexAttribAny(1, "vertexAttrib1f", i, x, 0, 0, 0); }
void NativeOpenGLRenderContext::vertexAttrib2f(int32_t i, double x, double y) {
    vertexAttribAny(2, "vertexAttrib2f", i, x, y, 0, 0);
}
void NativeOpenGLRenderContext::vertexAttrib3f(int32_t i, double x, double y, double z) {
    vertexAttribAny(3, "vertexAttrib3f", i, x, y, z, 0);
}
void NativeOpenGLRenderContext::vertexAttrib4f(int32_t i, double x, double y, double z, double w) {
    vertexAttribAny(4, "vertexAttrib4f", i, x, y, z, w);
}
// The float counterpart of uniformIAny, with the same filler rule. Here n runs from 1 to 4; a
// larger value would read past the local array while recording.
void NativeOpenGLRenderContext::uniform4fAny(int n, const char* name, int32_t l, double x, double y, double z, double w) {
    if (record_) {
        const double v[4] = {x, y, z, w};
        std::string s = std::string(name) + "(" + std::to_string(l);
        for (int i = 0; i < n; ++i) s += ", " + rt::num::toText(v[i]);
        note(s + ")");
    }
    if (live()) native::plat_gl_uniform_f(n, l, narrow(x), narrow(y), narrow(z), narrow(w));
}
// Here n has to reach the binding together with the values: GL's own default for a w that is not
// given is 1, while the filler here is 0.
void NativeOpenGLRenderContext::vertexAttribAny(int n, const char* name, int32_t i, double x, double y, double z,
                                                double w) {
    if (record_) {
        const double v[4] = {x, y, z, w};
        std::string s = std::string(name) + "(" + std::to_string(i);
        for (int k = 0; k < n; ++k) s += ", " + rt::num::toText(v[k]);
        note(s + ")");
    }
    if (live()) native::plat_gl_vertex_attrib_f(n, i, narrow(x), narrow(y), narrow(z), narrow(w));
}

// Repeats the body of the earlier macro of this name, which was undefined after its list. A change
// to the record or lost-context rule must be made in both places.
#define PLAT_GL_PASS(op, call, params, ...)        \
    void NativeOpenGLRenderContext::op params {    \
        rec(#op, __VA_ARGS__);                     \
        if (live()) native::call(__VA_ARGS__);     \
    }
PLAT_GL_PASS(clear, plat_gl_clear_buffers, (int32_t m), m)
PLAT_GL_PASS(disableVertexAttribArray, plat_gl_disable_vertex_attrib_array, (int32_t i), i)
PLAT_GL_PASS(enableVertexAttribArray, plat_gl_enable_vertex_attrib_array, (int32_t i), i)
PLAT_GL_PASS(drawArrays, plat_gl_draw_arrays, (int32_t m, int32_t f, int32_t c), m, f, c)
#undef PLAT_GL_PASS

void NativeOpenGLRenderContext::clearColor(double r, double g, double b, double a) {
    rec("clearColor", r, g, b, a);
    if (live())
        native::plat_gl_clear_color(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b),
                                    static_cast<float>(a));
}
void NativeOpenGLRenderContext::clearDepthf(double depth) {
    rec("clearDepthf", depth);
    if (live()) native::plat_gl_clear_depthf(static_cast<float>(depth));
}
void NativeOpenGLRenderContext::texParameterf(int32_t target, int32_t parameter, double value) {
    rec("texParameterf", target, parameter, value);
    if (live()) native::plat_gl_tex_parameterf(target, parameter, static_cast<float>(value));
}

void NativeOpenGLRenderContext::disable(int32_t capability) {
    rec("disable", capability);
    // Only the pair of TEXTURE_2D and an ES context is held back. Desktop GL still gets it, and
    // since the record is written before this test, it looks the same on both kinds. enable must
    // keep the same condition.
    if (live() && !(capability == TEXTURE_2D && type == "opengles")) native::plat_gl_disable(capability);
}
void NativeOpenGLRenderContext::enable(int32_t capability) {
    rec("enable", capability);
    if (live() && !(capability == TEXTURE_2D && type == "opengles")) native::plat_gl_enable(capability);
}

// ---- Data

void NativeOpenGLRenderContext::bufferData(int32_t target, const utils::ArrayBufferView* data, int32_t usage) {
    // Taken once, so that the recorded byte count is the size actually handed to the GL.
    auto bytes = bytesOf(data);
    if (record_) rec("bufferData", target, "bytes " + std::to_string(bytes.size()), usage);
    if (live()) native::plat_gl_buffer_data(target, bytes, usage);
}

// The border is recorded but not handed to the binding. The data goes through at the size given,
// without the padding that texImage2D applies.
void NativeOpenGLRenderContext::compressedTexImage2D(int32_t target, int32_t level, int32_t internalFormat,
                                                     int32_t width, int32_t height, int32_t border,
                                                     std::span<const uint8_t> data) {
    if (record_)
        rec("compressedTexImage2D", target, level, internalFormat, width, height, border,
            "bytes " + std::to_string(data.size()));
    if (live()) native::plat_gl_compressed_tex_image_2d(target, level, internalFormat, width, height, data);
}

void NativeOpenGLRenderContext::texImage2D(int32_t target, int32_t level, int32_t internalFormat, int32_t width,
                                           int32_t height, int32_t border, int32_t format, int32_t t,
                                           const utils::ArrayBufferView* pixels) {
    auto bytes = bytesOf(pixels);
    if (record_)
        rec("texImage2D", target, level, internalFormat, width, height, border, format, t,
            pixels ? "bytes " + std::to_string(bytes.size()) : std::string("null"));
    // Negative sizes stop here, after being recorded. Without this, the unsigned casts below would
    // turn -1 into a huge number and the level size would be meaningless.
    if (!live() || width < 0 || height < 0) return;
    // A null view asks for storage with undefined content, as for a render target, and so must not
    // reach the padding below, which would send zeros instead.
    if (!pixels) {
        native::plat_gl_tex_image_2d(target, level, internalFormat, width, height, format, t, {});
        return;
    }
    // Counts 1 byte a pixel for ALPHA and 4 for other formats, in 64 bits because 65536 by 65536
    // by 4 does not fit in 32. A 2 by 2 RGBA level needs 16 bytes, so a view of 10 goes out as
    // those 10 followed by 6 zeros, while an ALPHA level of that size needs only 4.
    uint64_t need = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * (format == ALPHA ? 1u : 4u);
    if (bytes.size() >= need) {
        // A view longer than the level is passed whole; the size of the level decides how much of
        // it counts.
        native::plat_gl_tex_image_2d(target, level, internalFormat, width, height, format, t, bytes);
        return;
    }
    // A short view: GL would read past it, so the level gets a copy padded with zeros.
    std::vector<uint8_t> padded(static_cast<size_t>(need), 0);
    std::memcpy(padded.data(), bytes.data(), bytes.size());
    native::plat_gl_tex_image_2d(target, level, internalFormat, width, height, format, t, padded);
}

bool NativeOpenGLRenderContext::readPixels(int32_t x, int32_t y, int32_t width, int32_t height, int32_t format,
                                           int32_t t, const utils::ArrayBufferView* pixels) {
    rec("readPixels", x, y, width, height, format, t);
    // Repeats the length rule of bytesOf, whose span is read-only and so cannot serve as a
    // destination. The view is const, but the bytes it refers to are written.
    const int64_t n = pixels ? pixels->storedLength() : 0;
    // With a lost context, a null view or an empty one, nothing is written and the caller must not
    // use the buffer as pixels.
    if (!live() || n <= 0) return false;
    return native::plat_gl_read_pixels_as(x, y, width, height, format, t, {pixels->data(), static_cast<size_t>(n)});
}

// ---- Programs

void NativeOpenGLRenderContext::bindAttribLocation(GLObject program, int32_t index, const rt::String& name) {
    // Names are copied into a std::string because appendArg has no overload for rt::String. In GL
    // the binding takes effect at the next linkProgram, so this has to be called before it.
    if (record_) rec("bindAttribLocation", program, index, std::string(name.view()));
    if (live()) native::plat_gl_bind_attrib_location(program, index, name.view());
}
void NativeOpenGLRenderContext::shaderSource(GLObject shader, const rt::String& source) {
    // Only the shader name goes into the record; the source text is left out.
    rec("shaderSource", shader);
    if (live()) native::plat_gl_shader_source(shader, source.view());
}

// Records the count that was asked for, while the GL gets the cut span. uniform4fv at location 3
// with count 5 and offset 8 on 20 floats is recorded as "uniform4fv(3, 5, float 8)" but sends 12
// floats, or 3 vectors.
void NativeOpenGLRenderContext::uniformv(const char* name, int components, int32_t location, int32_t count,
                                         const utils::Float32Array& data, int32_t offset) {
    if (record_) rec(name, location, count, "float " + std::to_string(offset));
    if (live()) native::plat_gl_uniform_fv(components, location, floatsOf(data, offset, count, components));
}
// An element is a whole square matrix, so dimension 3 takes 9 floats. For a 3 by 3 upload of count
// 3 from 20 floats, 2 matrices or 18 floats are sent. The offset still counts floats: 16 skips one
// 4 by 4 matrix.
void NativeOpenGLRenderContext::uniformMatrix(const char* name, int dimension, int32_t location, int32_t count,
                                              bool transpose, const utils::Float32Array& data, int32_t offset) {
    if (record_) rec(name, location, count, transpose, "float " + std::to_string(offset));
    if (live())
        native::plat_gl_uniform_matrix_fv(dimension, location, transpose,
                                          floatsOf(data, offset, count, dimension * dimension));
}
// In this and the wrappers below, the text is what the record shows and the number sets how the
// array is divided, so both must agree with the method's own name.
void NativeOpenGLRenderContext::uniform2fv(int32_t l, int32_t c, const utils::Float32Array& d, int32_t o) {
    uniformv("uniform2fv", 2, l, c, d, o);
}
void NativeOpenGLRenderContext::uniform3fv(int32_t l, int32_t c, const utils::Float32Array& d, int32_t o) {
    uniformv("uniform3fv", 3, l, c, d, o);
}
void NativeOpenGLRenderContext::uniform4fv(int32_t l, int32_t c, const utils::Float32Array& d, int32_t o) {
    uniformv("uniform4fv", 4, l, c, d, o);
}
void NativeOpenGLRenderContext::uniformMatrix2fv(int32_t l, int32_t c, bool t, const utils::Float32Array& d, int32_t o) {
    uniformMatrix("uniformMatrix2fv", 2, l, c, t, d, o);
}
void NativeOpenGLRenderContext::uniformMatrix3fv(int32_t l, int32_t c, bool t, const utils::Float32Array& d, int32_t o) {
    uniformMatrix("uniformMatrix3fv", 3, l, c, t, d, o);
}
void NativeOpenGLRenderContext::uniformMatrix4fv(int32_t l, int32_t c, bool t, const utils::Float32Array& d, int32_t o) {
    uniformMatrix("uniformMatrix4fv", 4, l, c, t, d, o);
}

// ---- Drawing

void NativeOpenGLRenderContext::vertexAttribPointer(int32_t index, int32_t size, int32_t t, bool normalized,
                                                    int32_t stride, int32_t offset) {
    // GL ties the attribute to the buffer bound to ARRAY_BUFFER at this moment, so bindBuffer must
    // come first. Stride and offset are in bytes.
    rec("vertexAttribPointer", index, size, t, normalized, stride, offset);
    if (live()) native::plat_gl_vertex_attrib_pointer(index, size, t, normalized, stride, offset);
}
// The offset is in bytes into the bound ELEMENT_ARRAY_BUFFER, not an index number: with
// UNSIGNED_SHORT indices, starting at index 6 means offset 12.
void NativeOpenGLRenderContext::drawElements(int32_t mode, int32_t count, int32_t t, int32_t offset) {
    rec("drawElements", mode, count, t, offset);
    if (live()) native::plat_gl_draw_elements(mode, count, t, offset);
}

void NativeOpenGLRenderContext::registerClass() {
    rt::Registry::addResetHook([] { current = nullptr; });
    // This registered name is not the C++ namespace path, so code that looks the class up by name
    // depends on this exact string. Of the methods, only those listed below are registered; the
    // drawing operations are reached as C++ calls.
    rt::ClassBuilder<NativeOpenGLRenderContext> b("plat._internal.backend.native.NativeOpenGLRenderContext");
    b.field("type", &NativeOpenGLRenderContext::type)
        .field("version", &NativeOpenGLRenderContext::version)
        .field("__isContextLost", &NativeOpenGLRenderContext::isContextLost_)
        .method("__contextLost", &NativeOpenGLRenderContext::contextLost_)
        .method("getExtension", &NativeOpenGLRenderContext::getExtension)
        .method("getParameter", &NativeOpenGLRenderContext::getParameter)
        .method("getError", &NativeOpenGLRenderContext::getError);
// Expands the same list that gives the class its constexpr members, so the two cannot drift apart.
// The braces refuse narrowing: a value that does not fit a signed 32-bit integer stops the build.
#define PLAT_GL_ENUM_REGISTER(name, value) b.staticConstant(#name, int32_t{value});
    PLAT_GL_ENUMS(PLAT_GL_ENUM_REGISTER)
#undef PLAT_GL_ENUM_REGISTER
}

}  // namespace plat::graphics::_internal
