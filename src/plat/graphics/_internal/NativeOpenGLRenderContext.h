#pragma once
// The GL context object of a window: its kind and version, read once from the GL version string, the
// lost-context state that the loop sets, and the OpenGL ES interface that the GPU context draws through:
// one typed operation per ES call, the ES enumerants by their names without the prefix, `getExtension` and
// `getParameter`. After the context is lost every operation does nothing and every query answers empty.
//
// GL objects are plain names, 0 for none: whoever created one deletes it, on the main thread while the
// context lives. Data that an operation hands to GL is a typed array with an element offset, so that a
// call can be told apart by what it sends; no call reads past the array.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "plat/utils/TypedArray.h"
#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/String.h"

namespace rt {
class Anon;
}

// The enumerants of the interface: name and standard value.
#define PLAT_GL_ENUMS(X)                                                                                           \
    X(ACTIVE_UNIFORMS, 0x8B86) X(ALPHA, 0x1906) X(ALWAYS, 0x0207) X(ARRAY_BUFFER, 0x8892) X(BACK, 0x0405)           \
    X(BLEND, 0x0BE2) X(CCW, 0x0901) X(CLAMP_TO_EDGE, 0x812F) X(COLOR_ATTACHMENT0, 0x8CE0)                           \
    X(COLOR_BUFFER_BIT, 0x4000) X(COMPILE_STATUS, 0x8B81) X(CULL_FACE, 0x0B44) X(CW, 0x0900) X(DECR, 0x1E03)        \
    X(DECR_WRAP, 0x8508) X(DEPTH24_STENCIL8, 0x88F0) X(DEPTH_ATTACHMENT, 0x8D00) X(DEPTH_BUFFER_BIT, 0x0100)        \
    X(DEPTH_COMPONENT16, 0x81A5) X(DEPTH_STENCIL_ATTACHMENT, 0x821A) X(DEPTH_TEST, 0x0B71) X(DST_ALPHA, 0x0304)    \
    X(DST_COLOR, 0x0306) X(DYNAMIC_DRAW, 0x88E8) X(ELEMENT_ARRAY_BUFFER, 0x8893) X(EQUAL, 0x0202)                   \
    X(FLOAT, 0x1406) X(FLOAT_MAT2, 0x8B5A) X(FLOAT_MAT3, 0x8B5B) X(FLOAT_MAT4, 0x8B5C) X(FLOAT_VEC2, 0x8B50)        \
    X(FLOAT_VEC3, 0x8B51) X(FLOAT_VEC4, 0x8B52) X(FRAGMENT_SHADER, 0x8B30) X(FRAMEBUFFER, 0x8D40)                   \
    X(FRAMEBUFFER_COMPLETE, 0x8CD5) X(FRONT, 0x0404) X(FRONT_AND_BACK, 0x0408) X(FUNC_ADD, 0x8006)                 \
    X(GEQUAL, 0x0206) X(GREATER, 0x0204) X(INCR, 0x1E02) X(INCR_WRAP, 0x8507) X(INVERT, 0x150A) X(KEEP, 0x1E00)    \
    X(LEQUAL, 0x0203) X(LESS, 0x0201) X(LINEAR, 0x2601) X(LINEAR_MIPMAP_LINEAR, 0x2703)                             \
    X(LINEAR_MIPMAP_NEAREST, 0x2701) X(LINK_STATUS, 0x8B82) X(MAX_TEXTURE_SIZE, 0x0D33)                             \
    X(MAX_VIEWPORT_DIMS, 0x0D3A) X(NEAREST, 0x2600) X(NEAREST_MIPMAP_LINEAR, 0x2702)                                \
    X(NEAREST_MIPMAP_NEAREST, 0x2700) X(NEVER, 0x0200) X(NONE, 0) X(NOTEQUAL, 0x0205) X(ONE, 1)                     \
    X(ONE_MINUS_DST_ALPHA, 0x0305) X(ONE_MINUS_DST_COLOR, 0x0307) X(ONE_MINUS_SRC_ALPHA, 0x0303)                   \
    X(ONE_MINUS_SRC_COLOR, 0x0301) X(RENDERBUFFER, 0x8D41) X(RENDERER, 0x1F01) X(REPEAT, 0x2901)                    \
    X(REPLACE, 0x1E01) X(RGBA, 0x1908) X(SCISSOR_TEST, 0x0C11) X(SHADING_LANGUAGE_VERSION, 0x8B8C)                 \
    X(SRC_ALPHA, 0x0302) X(SRC_COLOR, 0x0300) X(STATIC_DRAW, 0x88E4) X(STENCIL_ATTACHMENT, 0x8D20)                  \
    X(STENCIL_BUFFER_BIT, 0x0400) X(STENCIL_INDEX8, 0x8D48) X(STENCIL_TEST, 0x0B90) X(TEXTURE0, 0x84C0)             \
    X(TEXTURE_2D, 0x0DE1) X(TEXTURE_CUBE_MAP, 0x8513) X(TEXTURE_CUBE_MAP_POSITIVE_X, 0x8515)                        \
    X(TEXTURE_MAG_FILTER, 0x2800) X(TEXTURE_MIN_FILTER, 0x2801) X(TEXTURE_WRAP_S, 0x2802) X(TEXTURE_WRAP_T, 0x2803)  \
    X(TRIANGLES, 4) X(UNSIGNED_BYTE, 0x1401) X(UNSIGNED_SHORT, 0x1403) X(VENDOR, 0x1F00) X(VERSION, 0x1F02)         \
    X(VERTEX_SHADER, 0x8B31) X(ZERO, 0)

namespace plat::graphics::_internal {

// A GL object name; 0 is none.
using GLObject = std::uint32_t;

// One active uniform of a linked program, as GL reports it.
struct GLActiveInfo {
    rt::String name;
    int32_t size = 0;
    int32_t type = 0;
};

class NativeOpenGLRenderContext : public rt::Object {
public:
    explicit NativeOpenGLRenderContext(std::string_view versionString);

    rt::String type;   // "opengles" or "opengl"
    double version = 2;
    bool isContextLost_ = false;

#define PLAT_GL_ENUM_CONSTANT(name, value) static constexpr int32_t name = value;
    PLAT_GL_ENUMS(PLAT_GL_ENUM_CONSTANT)
#undef PLAT_GL_ENUM_CONSTANT

    // The context is gone: later calls must not reach the GL.
    void contextLost_();

    // ---- Queries
    // The extension object of a named extension (without the "GL_" prefix): its enumerants by name, or null
    // when the GL lacks it. Asked once per name and kept.
    rt::Ref<rt::Anon> getExtension(const rt::String& name);
    // Text for VENDOR, VERSION, RENDERER and SHADING_LANGUAGE_VERSION, an integer for the others, null when
    // the GL answers nothing.
    rt::Dynamic getParameter(int32_t parameter);
    int32_t getError();
    int32_t checkFramebufferStatus(int32_t target);
    GLActiveInfo getActiveUniform(GLObject program, int32_t index);
    int32_t getAttribLocation(GLObject program, const rt::String& name);
    int32_t getUniformLocation(GLObject program, const rt::String& name);
    int32_t getProgramParameter(GLObject program, int32_t parameter);
    rt::String getProgramInfoLog(GLObject program);
    int32_t getShaderParameter(GLObject shader, int32_t parameter);
    rt::String getShaderInfoLog(GLObject shader);
    bool isBuffer(GLObject buffer);
    bool isProgram(GLObject program);
    bool isTexture(GLObject texture);

    // ---- Objects
    GLObject createBuffer();
    GLObject createFramebuffer();
    GLObject createProgram();
    GLObject createRenderbuffer();
    GLObject createShader(int32_t type);
    GLObject createTexture();
    void deleteBuffer(GLObject buffer);
    void deleteFramebuffer(GLObject framebuffer);
    void deleteProgram(GLObject program);
    void deleteRenderbuffer(GLObject renderbuffer);
    void deleteShader(GLObject shader);
    void deleteTexture(GLObject texture);

    // ---- State
    void activeTexture(int32_t texture);
    void bindBuffer(int32_t target, GLObject buffer);
    void bindFramebuffer(int32_t target, GLObject framebuffer);
    void bindRenderbuffer(int32_t target, GLObject renderbuffer);
    void bindTexture(int32_t target, GLObject texture);
    void blendEquation(int32_t mode);
    void blendFunc(int32_t source, int32_t destination);
    void blendFuncSeparate(int32_t sourceRGB, int32_t destinationRGB, int32_t sourceAlpha, int32_t destinationAlpha);
    void clearColor(double red, double green, double blue, double alpha);
    void clearDepthf(double depth);
    void clearStencil(int32_t stencil);
    void colorMask(bool red, bool green, bool blue, bool alpha);
    void cullFace(int32_t mode);
    void depthFunc(int32_t func);
    void depthMask(bool flag);
    // TEXTURE_2D is no capability on ES: recorded, not sent (ES would answer INVALID_ENUM).
    void disable(int32_t capability);
    void enable(int32_t capability);
    void frontFace(int32_t mode);
    void scissor(int32_t x, int32_t y, int32_t width, int32_t height);
    void stencilFunc(int32_t func, int32_t reference, int32_t mask);
    void stencilMask(int32_t mask);
    void stencilOpSeparate(int32_t face, int32_t fail, int32_t depthFail, int32_t pass);
    void viewport(int32_t x, int32_t y, int32_t width, int32_t height);

    // ---- Data
    // The view's bytes from its offset; a null view gives an empty store.
    void bufferData(int32_t target, const utils::ArrayBufferView* data, int32_t usage);
    void compressedTexImage2D(int32_t target, int32_t level, int32_t internalFormat, int32_t width, int32_t height,
                              int32_t border, std::span<const uint8_t> data);
    // Level data from the view's bytes, or undefined content for a null view. A view shorter than the level
    // is sent as a zero-padded copy.
    void texImage2D(int32_t target, int32_t level, int32_t internalFormat, int32_t width, int32_t height,
                    int32_t border, int32_t format, int32_t type, const utils::ArrayBufferView* pixels);
    void texParameterf(int32_t target, int32_t parameter, double value);
    void texParameteri(int32_t target, int32_t parameter, int32_t value);
    void generateMipmap(int32_t target);
    void framebufferRenderbuffer(int32_t target, int32_t attachment, int32_t renderbufferTarget,
                                 GLObject renderbuffer);
    void framebufferTexture2D(int32_t target, int32_t attachment, int32_t textureTarget, GLObject texture,
                              int32_t level);
    void renderbufferStorage(int32_t target, int32_t internalFormat, int32_t width, int32_t height);
    // Reads into the view's bytes (4 a pixel); false when they do not hold the rectangle or GL refuses.
    bool readPixels(int32_t x, int32_t y, int32_t width, int32_t height, int32_t format, int32_t type,
                    const utils::ArrayBufferView* pixels);

    // ---- Programs
    void attachShader(GLObject program, GLObject shader);
    void bindAttribLocation(GLObject program, int32_t index, const rt::String& name);
    void compileShader(GLObject shader);
    void linkProgram(GLObject program);
    void shaderSource(GLObject shader, const rt::String& source);
    void useProgram(GLObject program);
    void uniform1i(int32_t location, int32_t value);
    void uniform2i(int32_t location, int32_t x, int32_t y);
    void uniform3i(int32_t location, int32_t x, int32_t y, int32_t z);
    void uniform4i(int32_t location, int32_t x, int32_t y, int32_t z, int32_t w);
    // Values narrowed to 32-bit floats.
    void uniform1f(int32_t location, double x);
    void uniform2f(int32_t location, double x, double y);
    void uniform3f(int32_t location, double x, double y, double z);
    void uniform4f(int32_t location, double x, double y, double z, double w);
    // count elements from float `offset` of the array; the count is cut where the array ends.
    void uniform2fv(int32_t location, int32_t count, const utils::Float32Array& data, int32_t offset = 0);
    void uniform3fv(int32_t location, int32_t count, const utils::Float32Array& data, int32_t offset = 0);
    void uniform4fv(int32_t location, int32_t count, const utils::Float32Array& data, int32_t offset = 0);
    void uniformMatrix2fv(int32_t location, int32_t count, bool transpose, const utils::Float32Array& data,
                          int32_t offset = 0);
    void uniformMatrix3fv(int32_t location, int32_t count, bool transpose, const utils::Float32Array& data,
                          int32_t offset = 0);
    void uniformMatrix4fv(int32_t location, int32_t count, bool transpose, const utils::Float32Array& data,
                          int32_t offset = 0);

    // ---- Drawing
    void clear(int32_t mask);
    void disableVertexAttribArray(int32_t index);
    void enableVertexAttribArray(int32_t index);
    // The constant value of an attribute whose array is off; values narrowed to 32-bit floats.
    void vertexAttrib1f(int32_t index, double x);
    void vertexAttrib2f(int32_t index, double x, double y);
    void vertexAttrib3f(int32_t index, double x, double y, double z);
    void vertexAttrib4f(int32_t index, double x, double y, double z, double w);
    void vertexAttribPointer(int32_t index, int32_t size, int32_t type, bool normalized, int32_t stride,
                             int32_t offset);
    void drawArrays(int32_t mode, int32_t first, int32_t count);
    void drawElements(int32_t mode, int32_t count, int32_t type, int32_t offset);

    // ---- For tests: a record of the calls made, and stand-ins for what this GL cannot show.
    // When set, every operation appends "name(arg, ...)" before it reaches the GL: numbers in decimal, flags
    // as true/false, data as "bytes N" or "float OFFSET".
    std::shared_ptr<std::vector<std::string>> record_;
    // A name here answers getExtension instead of the GL: null for a missing extension.
    std::unordered_map<std::string, rt::Ref<rt::Anon>> fakeExtensions_;
    // An enumerant here answers getParameter instead of the GL.
    std::unordered_map<int32_t, rt::Dynamic> fakeParameters_;

    // The process-wide current context of the GL binding; set by the first GL window.
    static rt::Ref<NativeOpenGLRenderContext> current;

    // "opengles" when the string holds "OpenGL ES", else "opengl"; the version is the first run of digits,
    // an optional dot and one optional digit, read as a number, or 2 when there is none.
    static rt::String typeOf(std::string_view versionString);
    static double versionOf(std::string_view versionString);

    static void registerClass();

private:
    bool live() const { return !isContextLost_; }
    void note(std::string text) { record_->push_back(std::move(text)); }
    template <class... A>
    void rec(const char* name, const A&... args);
    void uniformv(const char* name, int components, int32_t location, int32_t count, const utils::Float32Array& data,
                  int32_t offset);
    void uniformIAny(int n, const char* name, int32_t location, int32_t x, int32_t y, int32_t z, int32_t w);
    void uniform4fAny(int n, const char* name, int32_t location, double x, double y, double z, double w);
    void vertexAttribAny(int n, const char* name, int32_t index, double x, double y, double z, double w);
    void uniformMatrix(const char* name, int dimension, int32_t location, int32_t count, bool transpose,
                       const utils::Float32Array& data, int32_t offset);

    std::unordered_map<std::string, rt::Ref<rt::Anon>> extensions_;
    std::vector<std::string> offered_;
    bool offeredRead_ = false;
};

}  // namespace plat::graphics::_internal
