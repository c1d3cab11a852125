// The OpenGL ES calls behind the GPU context, each checking for a current context first: without one the
// entry points of libGLESv2 are silent no-ops, and a query would hand back whatever the caller's variable
// held. Data handed in as spans is checked against what GL will read, so that no call reads past it.
#include <GLES3/gl3.h>
#include <SDL.h>

#include <cstddef>

#include "plat/_internal/backend/native/Gl.h"

namespace plat::_internal::backend::native {

namespace {

// SDL keeps the current context per thread, so a context that is current on another thread counts
// as none here. The test is repeated at each call because the current context can change in
// between.
bool ready() { return SDL_GL_GetCurrentContext() != nullptr; }

// Bytes of one pixel of uncompressed level data: the formats that the GPU context uploads.
std::size_t pixelBytes(int format, int type) {
    if (type != GL_UNSIGNED_BYTE) return 4;
    // The count feeds both the size check and the row alignment in plat_gl_tex_image_2d. A row of
    // five GL_LUMINANCE pixels is 5 bytes, and the same row in GL_RGB is 15.
    switch (format) {
        case GL_ALPHA:
        case GL_LUMINANCE:
            return 1;
        case GL_LUMINANCE_ALPHA:
            return 2;
        case GL_RGB:
            return 3;
        default:
            return 4;
    }
}

// With a buffer bound, GL reads its pointer argument as a byte offset into that buffer, not as an
// address. To start at the twelfth following index of 16-bit indices, the offset 24 travels as a
// pointer of value 24 and is never dereferenced here.
const void* offsetPointer(std::int64_t offset) {
    return reinterpret_cast<const void*>(static_cast<std::intptr_t>(offset));
}

}  // namespace

// Expands to three statements that return from the enclosing function, so it must stand last in a
// body, after any argument checks. True means only that the call was issued: an error GL raises
// stays in its error flag until plat_gl_get_error or one of the draining functions below takes it.
#define PLAT_GL_CALL(call) \
    if (!ready()) return false; \
    call; \
    return true

// Takes the enum and not a bare index: unit 2 is GL_TEXTURE0 + 2. Later texture binds and uploads
// act on the unit chosen here.
bool plat_gl_active_texture(int texture) { PLAT_GL_CALL(glActiveTexture(static_cast<GLenum>(texture))); }
bool plat_gl_attach_shader(GlName program, GlName shader) { PLAT_GL_CALL(glAttachShader(program, shader)); }
bool plat_gl_bind_attrib_location(GlName program, int index, std::string_view name) {
    // Cast to GLuint, -1 would become 4294967295, so negative indices are refused before the cast.
    if (index < 0) return false;
    // A string_view need not end in a NUL, which GL expects, so the name is copied into a
    // terminated string that outlives the call. The binding takes effect at the next
    // plat_gl_link_program, not on a program already linked.
    std::string z(name);
    PLAT_GL_CALL(glBindAttribLocation(program, static_cast<GLuint>(index), z.c_str()));
}
bool plat_gl_bind_buffer(int target, GlName buffer) { PLAT_GL_CALL(glBindBuffer(static_cast<GLenum>(target), buffer)); }
bool plat_gl_bind_framebuffer(int target, GlName framebuffer) {
    PLAT_GL_CALL(glBindFramebuffer(static_cast<GLenum>(target), framebuffer));
}
bool plat_gl_bind_renderbuffer(int target, GlName renderbuffer) {
    PLAT_GL_CALL(glBindRenderbuffer(static_cast<GLenum>(target), renderbuffer));
}
bool plat_gl_bind_texture(int target, GlName texture) { PLAT_GL_CALL(glBindTexture(static_cast<GLenum>(target), texture)); }
bool plat_gl_blend_equation(int mode) { PLAT_GL_CALL(glBlendEquation(static_cast<GLenum>(mode))); }
bool plat_gl_blend_func(int source, int destination) {
    PLAT_GL_CALL(glBlendFunc(static_cast<GLenum>(source), static_cast<GLenum>(destination)));
}
bool plat_gl_blend_func_separate(int sRGB, int dRGB, int sAlpha, int dAlpha) {
    PLAT_GL_CALL(glBlendFuncSeparate(static_cast<GLenum>(sRGB), static_cast<GLenum>(dRGB), static_cast<GLenum>(sAlpha),
                                     static_cast<GLenum>(dAlpha)));
}
// Replaces the whole store of the buffer bound to `target`. The size comes from the span alone, so
// an empty span leaves a store of zero bytes.
bool plat_gl_buffer_data(int target, std::span<const std::uint8_t> data, int usage) {
    PLAT_GL_CALL(glBufferData(static_cast<GLenum>(target), static_cast<GLsizeiptr>(data.size()),
                              data.empty() ? nullptr : data.data(), static_cast<GLenum>(usage)));
}
// The 0 given without a context is also what GL returns on an error, and it differs from
// GL_FRAMEBUFFER_COMPLETE, so a caller that compares with that constant treats both as not
// complete.
int plat_gl_check_framebuffer_status(int target) {
    return ready() ? static_cast<int>(glCheckFramebufferStatus(static_cast<GLenum>(target))) : 0;
}
// The scissor box and the colour, depth and stencil write masks limit what is cleared. With the
// depth mask off, for example, GL_DEPTH_BUFFER_BIT changes nothing.
bool plat_gl_clear_buffers(int mask) { PLAT_GL_CALL(glClear(static_cast<GLbitfield>(mask))); }
bool plat_gl_clear_color(float r, float g, float b, float a) { PLAT_GL_CALL(glClearColor(r, g, b, a)); }
bool plat_gl_clear_depthf(float depth) { PLAT_GL_CALL(glClearDepthf(depth)); }
bool plat_gl_clear_stencil(int stencil) { PLAT_GL_CALL(glClearStencil(stencil)); }
bool plat_gl_color_mask(bool r, bool g, bool b, bool a) { PLAT_GL_CALL(glColorMask(r, g, b, a)); }
// A source that does not compile still gives true. The outcome is read with
// plat_gl_get_shader_parameter and GL_COMPILE_STATUS, and the messages with
// plat_gl_get_shader_info_log.
bool plat_gl_compile_shader(GlName shader) { PLAT_GL_CALL(glCompileShader(shader)); }
bool plat_gl_compressed_tex_image_2d(int target, int level, int internalFormat, int width, int height,
                                     std::span<const std::uint8_t> data) {
    // GLsizei is a signed 32-bit count, so a span longer than 0x7FFFFFFF bytes would turn negative
    // in the cast below. Whether the length fits the format and dimensions is checked by GL
    // itself.
    if (width < 0 || height < 0 || data.size() > 0x7FFFFFFF) return false;
    PLAT_GL_CALL(glCompressedTexImage2D(static_cast<GLenum>(target), level, static_cast<GLenum>(internalFormat), width,
                                        height, 0, static_cast<GLsizei>(data.size()), data.data()));
}

GlName plat_gl_create_buffer() {
    // GL never generates the name 0, so a result of 0 tells the caller that no buffer was made.
    // The framebuffer, renderbuffer and texture versions below work the same way.
    GLuint name = 0;
    if (ready()) glGenBuffers(1, &name);
    return name;
}
GlName plat_gl_create_framebuffer() {
    GLuint name = 0;
    if (ready()) glGenFramebuffers(1, &name);
    return name;
}
GlName plat_gl_create_program() { return ready() ? glCreateProgram() : 0; }
GlName plat_gl_create_renderbuffer() {
    GLuint name = 0;
    if (ready()) glGenRenderbuffers(1, &name);
    return name;
}
GlName plat_gl_create_shader(int type) { return ready() ? glCreateShader(static_cast<GLenum>(type)) : 0; }
GlName plat_gl_create_texture() {
    GLuint name = 0;
    if (ready()) glGenTextures(1, &name);
    return name;
}

bool plat_gl_cull_face(int mode) { PLAT_GL_CALL(glCullFace(static_cast<GLenum>(mode))); }
// GL wants an array of names, so the address of the by-value parameter serves as an array of one.
// The caller's own copy of the name is not cleared, and the name 0 is silently ignored.
bool plat_gl_delete_buffer(GlName buffer) { PLAT_GL_CALL(glDeleteBuffers(1, &buffer)); }
bool plat_gl_delete_framebuffer(GlName framebuffer) { PLAT_GL_CALL(glDeleteFramebuffers(1, &framebuffer)); }
// A program in use is only marked, and goes away once it is no longer current.
bool plat_gl_delete_program(GlName program) { PLAT_GL_CALL(glDeleteProgram(program)); }
bool plat_gl_delete_renderbuffer(GlName renderbuffer) { PLAT_GL_CALL(glDeleteRenderbuffers(1, &renderbuffer)); }
// A shader still attached to a program is likewise only marked, so it can be deleted right after
// linking.
bool plat_gl_delete_shader(GlName shader) { PLAT_GL_CALL(glDeleteShader(shader)); }
bool plat_gl_delete_texture(GlName texture) { PLAT_GL_CALL(glDeleteTextures(1, &texture)); }
bool plat_gl_depth_func(int func) { PLAT_GL_CALL(glDepthFunc(static_cast<GLenum>(func))); }
bool plat_gl_depth_mask(bool flag) { PLAT_GL_CALL(glDepthMask(flag)); }
bool plat_gl_disable(int capability) { PLAT_GL_CALL(glDisable(static_cast<GLenum>(capability))); }
bool plat_gl_disable_vertex_attrib_array(int index) {
    if (index < 0) return false;
    PLAT_GL_CALL(glDisableVertexAttribArray(static_cast<GLuint>(index)));
}
bool plat_gl_draw_arrays(int mode, int first, int count) {
    if (first < 0 || count < 0) return false;
    PLAT_GL_CALL(glDrawArrays(static_cast<GLenum>(mode), first, count));
}
// The indices come from the buffer bound to GL_ELEMENT_ARRAY_BUFFER, and `offset` counts bytes in
// it, so it must be scaled by the size of `type`. GL_UNSIGNED_SHORT indices from number 6 on need
// offset 12.
bool plat_gl_draw_elements(int mode, int count, int type, std::int64_t offset) {
    if (count < 0 || offset < 0) return false;
    PLAT_GL_CALL(glDrawElements(static_cast<GLenum>(mode), count, static_cast<GLenum>(type), offsetPointer(offset)));
}
bool plat_gl_enable(int capability) { PLAT_GL_CALL(glEnable(static_cast<GLenum>(capability))); }
bool plat_gl_enable_vertex_attrib_array(int index) {
    if (index < 0) return false;
    PLAT_GL_CALL(glEnableVertexAttribArray(static_cast<GLuint>(index)));
}
bool plat_gl_framebuffer_renderbuffer(int target, int attachment, int renderbufferTarget, GlName renderbuffer) {
    PLAT_GL_CALL(glFramebufferRenderbuffer(static_cast<GLenum>(target), static_cast<GLenum>(attachment),
                                           static_cast<GLenum>(renderbufferTarget), renderbuffer));
}
bool plat_gl_framebuffer_texture_2d(int target, int attachment, int textureTarget, GlName texture, int level) {
    PLAT_GL_CALL(glFramebufferTexture2D(static_cast<GLenum>(target), static_cast<GLenum>(attachment),
                                        static_cast<GLenum>(textureTarget), texture, level));
}
bool plat_gl_front_face(int mode) { PLAT_GL_CALL(glFrontFace(static_cast<GLenum>(mode))); }
// Builds the smaller levels from the base level of the bound texture, so it has to follow the
// upload and be repeated when that level changes.
bool plat_gl_generate_mipmap(int target) { PLAT_GL_CALL(glGenerateMipmap(static_cast<GLenum>(target))); }

std::optional<GlActiveUniform> plat_gl_get_active_uniform(GlName program, int index) {
    if (!ready() || index < 0) return std::nullopt;
    GLint longest = 0;
    // The longest name is counted with its terminating NUL. The value stays 0 when the program has
    // no active uniforms or the query fails, and the function then ends without a result.
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
    if (longest <= 0) return std::nullopt;
    std::string name(static_cast<std::size_t>(longest), '\0');
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(program, static_cast<GLuint>(index), longest, &length, &size, &type, name.data());
    // GL writes nothing for an index past the last uniform, so `length` keeps its 0 and marks the
    // failure.
    if (length <= 0) return std::nullopt;
    // The written length leaves out the NUL. If the only uniform is "uColor", `longest` is 7,
    // `length` is 6, and the string is cut to six characters.
    name.resize(static_cast<std::size_t>(length));
    return GlActiveUniform{std::move(name), size, static_cast<int>(type)};
}
// Returns -1 without a context, which is also GL's answer for a name that is not an active
// attribute.
int plat_gl_get_attrib_location(GlName program, std::string_view name) {
    if (!ready()) return -1;
    std::string z(name);
    return glGetAttribLocation(program, z.c_str());
}
// Reading an error also clears it. Without a context the result equals GL_NO_ERROR.
int plat_gl_get_error() { return ready() ? static_cast<int>(glGetError()) : 0; }
std::vector<std::string> plat_gl_get_extensions() {
    std::vector<std::string> out;
    if (!ready()) return out;
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    // ES 3 hands out extension names one by one by index, which spares splitting one long string
    // at its spaces.
    for (GLint i = 0; i < count; ++i)
        if (auto* s = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i))) out.emplace_back(reinterpret_cast<const char*>(s));
    return out;
}
std::optional<int> plat_gl_get_integer(int parameter) {
    if (!ready()) return std::nullopt;
    // Older errors are dropped first, or the check after the query would blame them on this
    // parameter. They are then gone for later plat_gl_get_error calls too.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Room for the parameters that answer several values (viewport, scissor box, colour mask).
    GLint values[4] = {0, 0, 0, 0};
    glGetIntegerv(static_cast<GLenum>(parameter), values);
    // An unknown parameter leaves the zeros in place, so only the error flag can tell it from a
    // true answer of 0.
    if (glGetError() != GL_NO_ERROR) return std::nullopt;
    // For a parameter with several values only the first comes back: for GL_VIEWPORT that is its
    // x.
    return values[0];
}
std::optional<std::string> plat_gl_get_string(int parameter) {
    if (!ready()) return std::nullopt;
    const GLubyte* s = glGetString(static_cast<GLenum>(parameter));
    if (!s) {
        // Takes the error raised by the refused query, so that the next plat_gl_get_error does not
        // report it against an unrelated call.
        glGetError();
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(s));
}
// A failed query leaves `v` at 0, so a status such as GL_LINK_STATUS then reads as GL_FALSE.
int plat_gl_get_program_parameter(GlName program, int parameter) {
    GLint v = 0;
    if (ready()) glGetProgramiv(program, static_cast<GLenum>(parameter), &v);
    return v;
}
std::string plat_gl_get_program_info_log(GlName program) {
    if (!ready()) return {};
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) return {};
    std::string log(static_cast<std::size_t>(length), '\0');
    GLsizei written = 0;
    glGetProgramInfoLog(program, length, &written, log.data());
    // `length` counts the terminating NUL and `written` does not, so this drops the trailing NUL:
    // a log of 20 characters is fetched into 21 bytes and cut to 20.
    log.resize(static_cast<std::size_t>(written > 0 ? written : 0));
    return log;
}
int plat_gl_get_shader_parameter(GlName shader, int parameter) {
    GLint v = 0;
    if (ready()) glGetShaderiv(shader, static_cast<GLenum>(parameter), &v);
    return v;
}
// Follows the same two steps as the program log: ask for the length, then fetch and trim.
std::string plat_gl_get_shader_info_log(GlName shader) {
    if (!ready()) return {};
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) return {};
    std::string log(static_cast<std::size_t>(length), '\0');
    GLsizei written = 0;
    glGetShaderInfoLog(shader, length, &written, log.data());
    log.resize(static_cast<std::size_t>(written > 0 ? written : 0));
    return log;
}
// GL ignores uniform writes to location -1, so the result for a missing or optimised-away uniform
// can go straight to the plat_gl_uniform functions.
int plat_gl_get_uniform_location(GlName program, std::string_view name) {
    if (!ready()) return -1;
    std::string z(name);
    return glGetUniformLocation(program, z.c_str());
}
// A name from plat_gl_create_buffer becomes a buffer object only at its first bind and gives false
// until then. Framebuffers and textures behave alike, while a program exists as soon as it is
// created.
bool plat_gl_is_buffer(GlName buffer) { return ready() && glIsBuffer(buffer); }
bool plat_gl_is_framebuffer(GlName framebuffer) { return ready() && glIsFramebuffer(framebuffer); }
bool plat_gl_is_program(GlName program) { return ready() && glIsProgram(program); }
bool plat_gl_is_texture(GlName texture) { return ready() && glIsTexture(texture); }
// A failed link also gives true, so GL_LINK_STATUS has to be queried afterwards. Linking again may
// move uniform locations, and those fetched before must be looked up anew.
bool plat_gl_link_program(GlName program) { PLAT_GL_CALL(glLinkProgram(program)); }

bool plat_gl_read_pixels_as(int x, int y, int width, int height, int format, int type, std::span<std::uint8_t> out) {
    if (!ready() || width <= 0 || height <= 0) return false;
    // Room is counted at four bytes a pixel. Dividing the size avoids the overflow that
    // multiplying the dimensions could cause: for 16 by 16, 1023 bytes give 255 pixels and 15 full
    // rows, which is refused, and 1024 give 16.
    if (out.size() / 4 / static_cast<std::size_t>(width) < static_cast<std::size_t>(height)) return false;
    // Clears errors of earlier calls so that the final check speaks for this read; the loop gives
    // up after eight.
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
    // Pack alignment is lasting context state, so it is set before each read. Rows of four-byte
    // pixels already end on a multiple of 4 and get no padding.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(x, y, width, height, static_cast<GLenum>(format), static_cast<GLenum>(type), out.data());
    // Unlike most calls here, true means that GL accepted the read. Rows arrive bottom row first,
    // as GL's origin is the lower left corner.
    return glGetError() == GL_NO_ERROR;
}
bool plat_gl_renderbuffer_storage(int target, int internalFormat, int width, int height) {
    PLAT_GL_CALL(glRenderbufferStorage(static_cast<GLenum>(target), static_cast<GLenum>(internalFormat), width, height));
}
bool plat_gl_scissor(int x, int y, int width, int height) {
    if (width < 0 || height < 0) return false;
    PLAT_GL_CALL(glScissor(x, y, width, height));
}
bool plat_gl_shader_source(GlName shader, std::string_view source) {
    const GLchar* text = source.data();
    // The explicit length lets GL read the view without a terminating NUL. GL copies the text, so
    // the view may go away after the call.
    GLint length = static_cast<GLint>(source.size());
    PLAT_GL_CALL(glShaderSource(shader, 1, &text, &length));
}
bool plat_gl_stencil_func(int func, int reference, int mask) {
    // The cast keeps the bits of the mask, so -1 means all ones.
    PLAT_GL_CALL(glStencilFunc(static_cast<GLenum>(func), reference, static_cast<GLuint>(mask)));
}
bool plat_gl_stencil_mask(int mask) { PLAT_GL_CALL(glStencilMask(static_cast<GLuint>(mask))); }
bool plat_gl_stencil_op_separate(int face, int fail, int depthFail, int pass) {
    PLAT_GL_CALL(glStencilOpSeparate(static_cast<GLenum>(face), static_cast<GLenum>(fail), static_cast<GLenum>(depthFail),
                                     static_cast<GLenum>(pass)));
}
bool plat_gl_tex_image_2d(int target, int level, int internalFormat, int width, int height, int format, int type,
                          std::span<const std::uint8_t> pixels) {
    if (!ready() || width < 0 || height < 0) return false;
    std::size_t bpp = pixelBytes(format, type);
    // An empty span skips the check and allocates the level with undefined contents. The width
    // test keeps zero out of the division: 10 by 3 pixels of four bytes need 120 bytes, while 119
    // give 29 pixels and 2 full rows, and are refused.
    if (!pixels.empty() && width > 0 &&
        pixels.size() / bpp / static_cast<std::size_t>(width) < static_cast<std::size_t>(height))
        return false;
    // Rows of one-byte pixels are not 4-byte aligned; tight rows are what the callers hand in.
    glPixelStorei(GL_UNPACK_ALIGNMENT, bpp == 4 ? 4 : 1);
    glTexImage2D(static_cast<GLenum>(target), level, internalFormat, width, height, 0, static_cast<GLenum>(format),
                 static_cast<GLenum>(type), pixels.empty() ? nullptr : pixels.data());
    return true;
}
bool plat_gl_tex_parameterf(int target, int parameter, float value) {
    PLAT_GL_CALL(glTexParameterf(static_cast<GLenum>(target), static_cast<GLenum>(parameter), value));
}
bool plat_gl_tex_parameteri(int target, int parameter, int value) {
    PLAT_GL_CALL(glTexParameteri(static_cast<GLenum>(target), static_cast<GLenum>(parameter), value));
}
// For a sampler the value is the number of a texture unit, not a texture name: 2 selects what is
// bound at GL_TEXTURE0 + 2.
bool plat_gl_uniform1i(int location, int value) { PLAT_GL_CALL(glUniform1i(location, value)); }
// Writes to the program in use, so plat_gl_use_program comes first. Arguments beyond `components`
// are ignored, and a count outside 1 to 4 gives false with no GL call.
bool plat_gl_uniform_i(int components, int location, int x, int y, int z, int w) {
    if (!ready()) return false;
    switch (components) {
        case 1: glUniform1i(location, x); break;
        case 2: glUniform2i(location, x, y); break;
        case 3: glUniform3i(location, x, y, z); break;
        case 4: glUniform4i(location, x, y, z, w); break;
        default: return false;
    }
    return true;
}
bool plat_gl_uniform_f(int components, int location, float x, float y, float z, float w) {
    if (!ready()) return false;
    switch (components) {
        case 1: glUniform1f(location, x); break;
        case 2: glUniform2f(location, x, y); break;
        case 3: glUniform3f(location, x, y, z); break;
        case 4: glUniform4f(location, x, y, z, w); break;
        default: return false;
    }
    return true;
}
bool plat_gl_uniform_fv(int components, int location, std::span<const float> values) {
    if (components < 1 || components > 4) return false;
    // Counts whole vectors and drops a remainder: seven floats with three components make two
    // vectors, and the seventh float is not sent.
    GLsizei count = static_cast<GLsizei>(values.size() / static_cast<std::size_t>(components));
    if (!ready()) return false;
    // Too few values for one vector count as success with nothing sent.
    if (count == 0) return true;
    switch (components) {
        case 1: glUniform1fv(location, count, values.data()); break;
        case 2: glUniform2fv(location, count, values.data()); break;
        case 3: glUniform3fv(location, count, values.data()); break;
        default: glUniform4fv(location, count, values.data()); break;
    }
    return true;
}
bool plat_gl_uniform_matrix_fv(int dimension, int location, bool transpose, std::span<const float> values) {
    if (dimension < 2 || dimension > 4) return false;
    // Counts whole matrices: 18 floats at dimension 3 make two. GL reads each one column by column
    // unless `transpose` is set.
    GLsizei count = static_cast<GLsizei>(values.size() / static_cast<std::size_t>(dimension * dimension));
    if (!ready()) return false;
    if (count == 0) return true;
    switch (dimension) {
        case 2: glUniformMatrix2fv(location, count, transpose, values.data()); break;
        case 3: glUniformMatrix3fv(location, count, transpose, values.data()); break;
        default: glUniformMatrix4fv(location, count, transpose, values.data()); break;
    }
    return true;
}
bool plat_gl_use_program(GlName program) { PLAT_GL_CALL(glUseProgram(program)); }
// Sets the constant value that a vertex shader sees while the array for this index is disabled.
// Components not given become 0, except w, which becomes 1.
bool plat_gl_vertex_attrib_f(int components, int index, float x, float y, float z, float w) {
    if (index < 0 || !ready()) return false;
    const auto at = static_cast<GLuint>(index);
    switch (components) {
        case 1: glVertexAttrib1f(at, x); break;
        case 2: glVertexAttrib2f(at, x, y); break;
        case 3: glVertexAttrib3f(at, x, y, z); break;
        case 4: glVertexAttrib4f(at, x, y, z, w); break;
        default: return false;
    }
    return true;
}
bool plat_gl_vertex_attrib_pointer(int index, int size, int type, bool normalized, int stride, std::int64_t offset) {
    // GL records the buffer bound to GL_ARRAY_BUFFER at this moment, so that bind must come first.
    // With three position floats and two texture floats per vertex, both attributes use stride 20
    // and the second starts at offset 12.
    if (index < 0 || offset < 0) return false;
    PLAT_GL_CALL(glVertexAttribPointer(static_cast<GLuint>(index), size, static_cast<GLenum>(type), normalized, stride,
                                       offsetPointer(offset)));
}
bool plat_gl_viewport(int x, int y, int width, int height) {
    // GL would only raise an error for a negative size and keep the old viewport; refusing it here
    // lets the caller see it as false.
    if (width < 0 || height < 0) return false;
    PLAT_GL_CALL(glViewport(x, y, width, height));
}

#undef PLAT_GL_CALL

}  // namespace plat::_internal::backend::native
