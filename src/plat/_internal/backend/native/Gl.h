#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat::_internal::backend::native {

// Each call works on the GL ES context current on this thread. Without one it does nothing: an operation
// answers false ("unsupported"), a query answers its empty value (0, an empty optional or an empty list).
// GL object names are plain integers, 0 for none; they are owned by whoever created them, not by a handle,
// since the GL context and the thread decide when they may be deleted.
using GlName = std::uint32_t;

// Fills the whole colour buffer with one colour, each channel in [0, 1].
bool plat_gl_clear(float red, float green, float blue, float alpha);

// Fills one rectangle of the colour buffer (x, y from the lower left corner) with one colour.
bool plat_gl_clear_rect(int x, int y, int width, int height, float red, float green, float blue, float alpha);

// Reads a rectangle of the colour buffer as RGBA bytes, rows bottom-up as GL stores them, into `rgba`
// (at least width * height * 4 bytes). False on an empty rectangle, a short buffer or a GL error.
bool plat_gl_read_pixels(int x, int y, int width, int height, std::span<std::uint8_t> rgba);

// True while a GL context is current on this thread.
bool plat_gl_has_context();

// ---- The OpenGL ES calls, one primitive each, named after the call.

bool plat_gl_active_texture(int texture);
bool plat_gl_attach_shader(GlName program, GlName shader);
bool plat_gl_bind_attrib_location(GlName program, int index, std::string_view name);
bool plat_gl_bind_buffer(int target, GlName buffer);
bool plat_gl_bind_framebuffer(int target, GlName framebuffer);
bool plat_gl_bind_renderbuffer(int target, GlName renderbuffer);
bool plat_gl_bind_texture(int target, GlName texture);
bool plat_gl_blend_equation(int mode);
bool plat_gl_blend_func(int source, int destination);
bool plat_gl_blend_func_separate(int sourceRGB, int destinationRGB, int sourceAlpha, int destinationAlpha);
// Replaces the data store of the buffer bound to target with these bytes (none: an empty store).
bool plat_gl_buffer_data(int target, std::span<const std::uint8_t> data, int usage);
int plat_gl_check_framebuffer_status(int target);
bool plat_gl_clear_buffers(int mask);
bool plat_gl_clear_color(float red, float green, float blue, float alpha);
bool plat_gl_clear_depthf(float depth);
bool plat_gl_clear_stencil(int stencil);
bool plat_gl_color_mask(bool red, bool green, bool blue, bool alpha);
bool plat_gl_compile_shader(GlName shader);
bool plat_gl_compressed_tex_image_2d(int target, int level, int internalFormat, int width, int height,
                                     std::span<const std::uint8_t> data);
GlName plat_gl_create_buffer();
GlName plat_gl_create_framebuffer();
GlName plat_gl_create_program();
GlName plat_gl_create_renderbuffer();
GlName plat_gl_create_shader(int type);
GlName plat_gl_create_texture();
bool plat_gl_cull_face(int mode);
bool plat_gl_delete_buffer(GlName buffer);
bool plat_gl_delete_framebuffer(GlName framebuffer);
bool plat_gl_delete_program(GlName program);
bool plat_gl_delete_renderbuffer(GlName renderbuffer);
bool plat_gl_delete_shader(GlName shader);
bool plat_gl_delete_texture(GlName texture);
bool plat_gl_depth_func(int func);
bool plat_gl_depth_mask(bool flag);
bool plat_gl_disable(int capability);
bool plat_gl_disable_vertex_attrib_array(int index);
bool plat_gl_draw_arrays(int mode, int first, int count);
// Draws from the bound element array buffer, starting at a byte offset into it.
bool plat_gl_draw_elements(int mode, int count, int type, std::int64_t offset);
bool plat_gl_enable(int capability);
bool plat_gl_enable_vertex_attrib_array(int index);
bool plat_gl_framebuffer_renderbuffer(int target, int attachment, int renderbufferTarget, GlName renderbuffer);
bool plat_gl_framebuffer_texture_2d(int target, int attachment, int textureTarget, GlName texture, int level);
bool plat_gl_front_face(int mode);
bool plat_gl_generate_mipmap(int target);

struct GlActiveUniform {
    std::string name;
    int size = 0;
    int type = 0;
};
std::optional<GlActiveUniform> plat_gl_get_active_uniform(GlName program, int index);
int plat_gl_get_attrib_location(GlName program, std::string_view name);
int plat_gl_get_error();
// The extension names that the context offers.
std::vector<std::string> plat_gl_get_extensions();
// glGetIntegerv; empty for an enumerant that GL refuses.
std::optional<int> plat_gl_get_integer(int parameter);
std::optional<std::string> plat_gl_get_string(int parameter);
int plat_gl_get_program_parameter(GlName program, int parameter);
std::string plat_gl_get_program_info_log(GlName program);
int plat_gl_get_shader_parameter(GlName shader, int parameter);
std::string plat_gl_get_shader_info_log(GlName shader);
int plat_gl_get_uniform_location(GlName program, std::string_view name);
bool plat_gl_is_buffer(GlName buffer);
bool plat_gl_is_framebuffer(GlName framebuffer);
bool plat_gl_is_program(GlName program);
bool plat_gl_is_texture(GlName texture);
bool plat_gl_link_program(GlName program);
// Reads a rectangle of the bound framebuffer in the given format and type into `out`, which must hold it
// (4 bytes a pixel); false on a short buffer or a GL error.
bool plat_gl_read_pixels_as(int x, int y, int width, int height, int format, int type, std::span<std::uint8_t> out);
bool plat_gl_renderbuffer_storage(int target, int internalFormat, int width, int height);
bool plat_gl_scissor(int x, int y, int width, int height);
bool plat_gl_shader_source(GlName shader, std::string_view source);
bool plat_gl_stencil_func(int func, int reference, int mask);
bool plat_gl_stencil_mask(int mask);
bool plat_gl_stencil_op_separate(int face, int fail, int depthFail, int pass);
// Level data of width x height pixels, 1 byte a pixel for ALPHA and 4 otherwise; no bytes leaves the level
// undefined, fewer bytes than the level needs are refused.
bool plat_gl_tex_image_2d(int target, int level, int internalFormat, int width, int height, int format, int type,
                          std::span<const std::uint8_t> pixels);
bool plat_gl_tex_parameterf(int target, int parameter, float value);
bool plat_gl_tex_parameteri(int target, int parameter, int value);
bool plat_gl_uniform1i(int location, int value);
// glUniform{1,2,3,4}i and glUniform{1,2,3,4}f with the first `components` values.
bool plat_gl_uniform_i(int components, int location, int x, int y, int z, int w);
bool plat_gl_uniform_f(int components, int location, float x, float y, float z, float w);
// glUniform{2,3,4}fv with `components` floats an element; the count is the whole elements in `values`.
bool plat_gl_uniform_fv(int components, int location, std::span<const float> values);
// glUniformMatrix{2,3,4}fv; the count is the whole matrices in `values`.
bool plat_gl_uniform_matrix_fv(int dimension, int location, bool transpose, std::span<const float> values);
bool plat_gl_use_program(GlName program);
// glVertexAttrib{1,2,3,4}f with the first `components` values.
bool plat_gl_vertex_attrib_f(int components, int index, float x, float y, float z, float w);
bool plat_gl_vertex_attrib_pointer(int index, int size, int type, bool normalized, int stride, std::int64_t offset);
bool plat_gl_viewport(int x, int y, int width, int height);

}  // namespace plat::_internal::backend::native
