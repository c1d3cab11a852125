// The filter shaders on the GPU: every program compiled and linked on the window's GL ES context, and
// the passes of a filter drawn by a small harness (a full-raster quad per pass, as the hardware renderer
// draws them), compared with the CPU form or a plain loop where both give one effect.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "kite/filters/FilterTestSupport.h"
#include "kite/Classes.h"
#include "kite/display/ShaderPrecision.h"
#include "kite/filters/BitmapFilterShader.h"
#include "kite/filters/BlurFilter.h"
#include "kite/filters/ColorMatrixFilter.h"
#include "kite/filters/ConvolutionFilter.h"
#include "kite/filters/DisplacementMapFilter.h"
#include "kite/filters/DropShadowFilter.h"
#include "kite/filters/GlowFilter.h"
#include "kite/filters/_internal/FilterMath.h"
#include "plat/app/ShellFixture.h"

namespace kite::filters {
namespace {

using namespace testing;
using _internal::numberList;
using Rgba = std::array<int, 4>;  // premultiplied
using Raster = std::vector<Rgba>;

// The premultiplied pixels of a bitmap, red first.
Raster premultiplied(const display::BitmapData& b) {
    Raster out;
    for (uint32_t p : pixels(b)) {
        const int a = channel(p, 24);
        // Straight colour is scaled by alpha and rounded: 255 at alpha 128 gives 128, and alpha 0
        // turns any colour into 0.
        auto m = [a](int c) { return static_cast<int>(std::lround(c * a / 255.0)); };
        out.push_back({m(channel(p, 16)), m(channel(p, 8)), m(channel(p, 0)), a});
    }
    return out;
}

// The sizes are asserted first because the loop indexes both rasters by one count. A failed
// assertion leaves just this function, so the caller goes on to its next case.
void expectNear(const Raster& actual, const Raster& expected, int tolerance, const std::string& what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
        for (int c = 0; c < 4; ++c)
            ASSERT_NEAR(actual[i][c], expected[i][c], tolerance) << what << ": pixel " << i << " channel " << c;
}

// Draws filter passes into textures of one size with GL, as the hardware renderer does.
class PassHarness {
public:
    // Needs a current GL context. Two equal targets are enough for any number of passes, as each
    // pass reads what the one before it wrote.
    PassHarness(int32_t width, int32_t height) : w_(width), h_(height) {
        for (auto& t : targets_) {
            // Null pixels reserve storage with undefined contents; draw clears the target before
            // it is used.
            t.texture = texture(nullptr);
            glGenFramebuffers(1, &t.framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
            t.bitmap = rt::make<display::BitmapData>(w_, h_, true, 0);
        }
        // Four corners of six floats, a position of four and a texture coordinate of two, in strip
        // order. Positions are in pixels and kite_Matrix brings them to clip space. Pixel row 0
        // pairs with texture coordinate 0.
        const float quad[] = {0, 0, 0, 1, 0, 0, float(w_), 0, 0, 1, 1, 0,
                              0, float(h_), 0, 1, 0, 1, float(w_), float(h_), 0, 1, 1, 1};
        glGenBuffers(1, &quad_);
        glBindBuffer(GL_ARRAY_BUFFER, quad_);
        glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    }
    // Deletes GL objects, so the context has to be current still. The tests keep the harness as a
    // local, which ends before the fixture is torn down.
    ~PassHarness() {
        for (auto& [_, p] : programs_) glDeleteProgram(p);
        for (auto& [_, t] : uploads_) glDeleteTextures(1, &t);
        for (auto& t : targets_) {
            glDeleteFramebuffers(1, &t.framebuffer);
            glDeleteTextures(1, &t.texture);
        }
        glDeleteBuffers(1, &quad_);
    }

    // The linked program of a shader; 0 with the reason in `log` when it does not compile or link.
    GLuint program(display::Shader& shader, std::string* log = nullptr) {
        // Programs are kept by the shader's address, so a filter with many passes links once. A
        // failed build is not kept and is tried again on the next call.
        if (auto it = programs_.find(&shader); it != programs_.end()) return it->second;
        // The header goes first because a precision statement has to stand before the declarations
        // that rely on it.
        const std::string header(display::Shader::precisionHeader(display::ShaderPrecision::FULL));
        GLuint vs = compile(GL_VERTEX_SHADER, header + shader.get_glVertexSource().str(), log);
        GLuint fs = compile(GL_FRAGMENT_SHADER, header + shader.get_glFragmentSource().str(), log);
        // Both stages are compiled before this test, so the log can hold the errors of both at
        // once.
        if (!vs || !fs) return 0;
        GLuint p = glCreateProgram();
        glAttachShader(p, vs);
        glAttachShader(p, fs);
        // Attribute places take effect at the next link, so they are bound before it. draw feeds
        // position at 0 and texture coordinate at 1.
        glBindAttribLocation(p, 0, "kite_Position");
        glBindAttribLocation(p, 1, "kite_TextureCoord");
        glLinkProgram(p);
        // An attached shader is merely marked here and goes away together with the program.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &ok);
        if (!ok) {
            if (log) *log = info(p, false);
            glDeleteProgram(p);
            return 0;
        }
        return programs_[&shader] = p;
    }

    // Runs every pass of the filter over the source and reads the result back.
    Raster run(BitmapFilter& filter, const rt::Ref<display::BitmapData>& source) {
        // The first pass samples the source itself; later ones sample the target drawn just
        // before.
        GLuint current = upload(source.get());
        int target = 0;
        for (int32_t pass = 0; pass < filter.numShaderPasses_; ++pass) {
            // A filter that puts the object back into its result gets the source as a bitmap as
            // well, since by its last pass the running texture holds other contents.
            auto shader = filter.initShader_(nullptr, pass, filter.preserveObject_ ? source : nullptr);
            EXPECT_TRUE(shader) << pass;
            // The expectation above records the failure without stopping, so the loop has to be
            // left before the null is dereferenced.
            if (!shader) break;
            draw(*shader, current, targets_[target]);
            current = targets_[target].texture;
            // GL gives no defined result when a texture is sampled while it is being drawn to,
            // hence the switch between the two targets.
            target = 1 - target;
        }
        Raster out(static_cast<size_t>(w_ * h_));
        std::vector<uint8_t> bytes(out.size() * 4);
        // The index has already been switched after the last pass, so the result is in the other
        // target. Three passes draw into 0, 1 and 0 and leave the index at 1, so target 0 is read.
        glBindFramebuffer(GL_FRAMEBUFFER, targets_[1 - target].framebuffer);
        // GL reads from framebuffer row 0 upwards, and the matrix in draw puts the image's top row
        // there, so the rows arrive top first without a flip. Four bytes per pixel also suit the
        // default row alignment of 4.
        glReadPixels(0, 0, w_, h_, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = {bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], bytes[4 * i + 3]};
        // GL holds an error until it is asked for, so one check here covers the calls of the whole
        // run.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return out;
    }

private:
    struct Target {
        GLuint texture = 0, framebuffer = 0;
        rt::Ref<display::BitmapData> bitmap;  // stands for the texture's size where a shader asks for it
    };

    // The size is shared by the targets, the viewport and the read-back, so a source should have
    // this size too.
    int32_t w_, h_;
    Target targets_[2];
    GLuint quad_ = 0;
    // The maps own the GL names, not the objects behind the keys. A key is just an address to look
    // up and is not followed.
    std::map<display::Shader*, GLuint> programs_;
    // A bitmap already uploaded is not sent again, so changing its pixels between two runs of one
    // harness would not show.
    std::map<display::BitmapData*, GLuint> uploads_;

    static std::string info(GLuint object, bool isShader) {
        // GL cuts a longer log to fit the buffer and ends it with a zero.
        char text[2048] = {};
        if (isShader) glGetShaderInfoLog(object, sizeof text, nullptr, text);
        else glGetProgramInfoLog(object, sizeof text, nullptr, text);
        return text;
    }
    static GLuint compile(GLenum kind, const std::string& source, std::string* log) {
        GLuint s = glCreateShader(kind);
        const char* text = source.c_str();
        // A null length array tells GL that the text ends at its zero. GL copies the source during
        // the call, so the string need not live on.
        glShaderSource(s, 1, &text, nullptr);
        glCompileShader(s);
        GLint ok = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (ok) return s;
        // Appended, not assigned, so that the fragment stage does not wipe out the vertex stage's
        // message.
        if (log) *log += info(s, true);
        glDeleteShader(s);
        return 0;
    }
    // A width or height of 0 stands for the harness's own size, which is what the targets use.
    GLuint texture(const uint8_t* rgba, int32_t width = 0, int32_t height = 0) {
        GLuint t;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        // Nearest sampling takes whole pixels without mixing, which also makes a texture without
        // mipmaps complete. Clamping repeats the edge pixel beyond the border, and the convolution
        // and displacement tests count on that.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width ? width : w_, height ? height : h_, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, rgba);
        return t;
    }
    // A bitmap's premultiplied pixels as a texture, its top row first (texture coordinate 0).
    GLuint upload(display::BitmapData* b) {
        // No bitmap gives texture name 0, so a sampler whose input is missing is bound to no
        // image.
        if (!b) return 0;
        if (auto it = uploads_.find(b); it != uploads_.end()) return it->second;
        std::vector<uint8_t> bytes;
        // The shaders work on premultiplied colour, so the straight pixels are converted before
        // the upload.
        for (auto& p : premultiplied(*b)) bytes.insert(bytes.end(), p.begin(), p.end());
        return uploads_[b] = texture(bytes.data(), b->width, b->height);
    }

    void draw(display::Shader& shader, GLuint input, Target& target) {
        GLuint p = program(shader);
        // Returns from draw alone: run carries on, and the failure stays recorded.
        ASSERT_NE(p, 0u);
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glViewport(0, 0, w_, h_);
        // With blending on, the output would mix with the cleared target; a pass has to store its
        // colour and alpha as they are.
        glDisable(GL_BLEND);
        glClearColor(0, 0, 0, 0);
        // The target may still hold the result of an earlier run.
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(p);
        // Set before update_, which may work from the size of this input. The pixels that are
        // sampled come from the input texture bound below, not from this blank bitmap.
        if (shader.texture_) shader.texture_->input = target.bitmap;  // a raster of the pass's size
        shader.update_();
        GLint count = 0;
        // The program itself says which uniforms it uses. One that the linker dropped is not
        // listed, so nothing is sent for it.
        glGetProgramiv(p, GL_ACTIVE_UNIFORMS, &count);
        int unit = 0;
        for (GLint i = 0; i < count; ++i) {
            char name[128];
            GLint size;
            GLenum type;
            glGetActiveUniform(p, i, sizeof name, nullptr, &size, &type, name);
            std::string n(name);
            // GL lists an array as "name[0]", while the shader's parameters go by the bare name.
            // The location above the type switch is still asked for with the full name.
            if (auto bracket = n.find('['); bracket != std::string::npos) n.resize(bracket);
            const GLint at = glGetUniformLocation(p, name);
            if (type == GL_SAMPLER_2D) {
                // Each sampler gets a unit of its own. The unit is made active before upload is
                // called, because a new texture is bound to the active unit while it is filled.
                glActiveTexture(GL_TEXTURE0 + unit);
                auto* in = shader.input(n);
                glBindTexture(GL_TEXTURE_2D, n == "kite_Texture" ? input : upload(in ? in->input.get() : nullptr));
                glUniform1i(at, unit++);
                continue;
            }
            // Room for the largest type, a 4 × 4 matrix. A parameter with no value, or with too
            // few, is sent as zeros where numbers are lacking.
            std::vector<float> v(16, 0.0f);
            if (n == "kite_Matrix") {
                // Stored column by column: x becomes 2x / w - 1, so for a width of 16 pixel 0 goes
                // to -1 and 16 to 1. Y is treated alike and not turned over, which run relies on
                // when it reads the rows back.
                v = {2.0f / w_, 0, 0, 0, 0, 2.0f / h_, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
            } else if (n == "kite_TextureSize") {
                v = {float(w_), float(h_)};
            } else {
                const std::vector<double> set = values(shader, n);
                for (size_t k = 0; k < set.size() && k < 16; ++k) v[k] = static_cast<float>(set[k]);
            }
            // The call has to match the type declared in the shader, otherwise GL reports an error
            // and keeps the old value.
            switch (type) {
                case GL_FLOAT: glUniform1fv(at, 1, v.data()); break;
                case GL_FLOAT_VEC2: glUniform2fv(at, 1, v.data()); break;
                case GL_FLOAT_VEC4: glUniform4fv(at, 1, v.data()); break;
                case GL_FLOAT_MAT3: glUniformMatrix3fv(at, 1, GL_FALSE, v.data()); break;
                case GL_FLOAT_MAT4: glUniformMatrix4fv(at, 1, GL_FALSE, v.data()); break;
                case GL_BOOL: glUniform1i(at, v[0] != 0); break;
                default: ADD_FAILURE() << "uniform type of " << n;
            }
        }
        glBindBuffer(GL_ARRAY_BUFFER, quad_);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        // A vertex takes 24 bytes, with the texture coordinate 16 bytes in. With a buffer bound,
        // the last argument is an offset into it and not an address.
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(4 * sizeof(float)));
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
};

struct FilterGpuTest : plat::testing::ShellFixture {
    void SetUp() override {
        // The shell has to be up before a window can be opened, and the classes are registered
        // before the tests make any of their objects.
        ShellFixture::SetUp();
        kite::registerClasses();
        window = open(attributes({{"width", 16}, {"height", 16}}));
        ASSERT_TRUE(window);
        // The harness makes GL calls as soon as it is built, so without this step every test here
        // would run with no context.
        window->backend_->render();  // the window's GL context current
    }
    rt::Ref<plat::ui::Window> window;
};

TEST_F(FilterGpuTest, EveryProgramCompilesAndLinks) {
    // Held by a reference for the whole test, because the array below stores plain pointers.
    auto plain = rt::make<BitmapFilterShader>();
    display::Shader* shaders[] = {plain.get(),
                                  &BlurFilter::blurShader(),
                                  &GlowFilter::invertAlphaShader(),
                                  &GlowFilter::blurAlphaShader(),
                                  &GlowFilter::combineShader(),
                                  &GlowFilter::innerCombineShader(),
                                  &GlowFilter::combineKnockoutShader(),
                                  &GlowFilter::innerCombineKnockoutShader(),
                                  &DropShadowFilter::hideShader(),
                                  &ColorMatrixFilter::colorMatrixShader(),
                                  &ConvolutionFilter::convolutionShader(),
                                  &DisplacementMapFilter::displacementMapShader()};
    // Nothing is drawn in this test, so the size has no bearing on the result.
    PassHarness gl(4, 4);
    for (auto* s : shaders) {
        std::string log;
        EXPECT_NE(gl.program(*s, &log), 0u) << s->classInfo_()->name.view() << ": " << log;
    }
}

// Straight, semi-transparent and transparent pixels of a 4 × 2 raster.
rt::Ref<display::BitmapData> mixed() {
    return bitmap(4, 2, {0xFFC80A0A, 0xFF102030, 0x80FF8040, 0x00000000, 0xFFFFFFFF, 0x40204080, 0xFF000000,
                         0xC0906030});
}

TEST_F(FilterGpuTest, ColorMatrixMatchesTheCpuForm) {
    auto doubleRed = numberList({2, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0});
    auto alphaOffset = numberList({1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 255});
    // Mixes all colours and uses a positive, a negative and an alpha offset. An opaque pixel gets
    // alpha 255 × 0.5 + 40 = 167.5.
    auto sepia = numberList({0.39, 0.77, 0.19, 0, 10, 0.35, 0.69, 0.17, 0, 0, 0.27, 0.53, 0.13, 0, -10, 0, 0, 0, 0.5, 40});
    struct Case {
        const char* name;
        rt::Ref<rt::Array> matrix;
    } cases[] = {{"identity", nullptr}, {"double red", doubleRed}, {"alpha offset", alphaOffset},
                 {"five entries", numberList({1, 0, 0, 0, 0})}, {"mixing", sepia}};
    PassHarness gl(4, 2);
    for (auto& c : cases) {
        ColorMatrixFilter f(c.matrix);
        // The CPU form writes over its input, so the GPU run below gets a fresh bitmap with the
        // same pixels.
        auto cpu = mixed();
        f.applyFilter_(cpu, cpu, geom::Rectangle(0, 0, 4, 2), geom::Point());
        // A difference of 2 is allowed because the two forms round at different points: one works
        // on straight bytes, the other on premultiplied ones.
        expectNear(gl.run(f, mixed()), premultiplied(*cpu), 2, c.name);
    }
}

// The 3 × 3 convolution of premultiplied pixels with edge pixels repeated, as a plain loop.
Raster convolve(const Raster& in, int32_t w, int32_t h, const std::vector<double>& k, double divisor, double bias) {
    Raster out(in.size());
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                double sum = 0;
                for (int32_t j = 0; j < 3; ++j)
                    for (int32_t i = 0; i < 3; ++i) {
                        // Beyond the border the nearest edge pixel is taken: at x = 0 the left
                        // neighbour -1 becomes 0, just as the texture's clamping does it.
                        const int32_t sx = std::clamp(x + i - 1, 0, w - 1), sy = std::clamp(y + j - 1, 0, h - 1);
                        // The kernel is applied without turning it round: entry 5, to the right of
                        // the middle, weighs the right-hand neighbour.
                        sum += k[3 * j + i] * in[sy * w + sx][c];
                    }
                // A divisor of 0 means that the sum is used undivided.
                if (divisor > 0) sum /= divisor;
                // The bias is a share of full intensity, so 1.0 adds 255 and fills every channel,
                // alpha included.
                out[y * w + x][c] = static_cast<int>(std::clamp(std::lround(sum + bias * 255), 0L, 255L));
            }
    return out;
}

TEST_F(FilterGpuTest, ConvolutionMatchesAPlainLoop) {
    auto source = mixed();
    const Raster in = premultiplied(*source);
    // The one-sided kernel is the case that tells a mirrored kernel from a right one, since the
    // others look alike from both sides.
    struct Case {
        const char* name;
        std::vector<double> kernel;
        double divisor, bias;
    } cases[] = {
        {"box", {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9, 0},
        {"no division", {0, 0, 0, 0, 2, 0, 0, 0, 0}, 0, 0},
        {"one-sided", {0, 0, 0, 0, 0, 1, 0, 0, 0}, 1, 0},
        {"bias", {0, 0, 0, 0, 1, 0, 0, 0, 0}, 1, 1.0},
    };
    PassHarness gl(4, 2);
    for (auto& c : cases) {
        auto k = rt::make<rt::Array>();
        for (double v : c.kernel) k->push(rt::Dynamic(v));
        // preserveAlpha is off, so alpha goes through the kernel like a colour, as it does in
        // convolve.
        ConvolutionFilter f(3, 3, k, c.divisor, c.bias, false);
        expectNear(gl.run(f, source), convolve(in, 4, 2, c.kernel, c.divisor, c.bias), 2, c.name);
    }

    // With preserveAlpha the identity reproduces the input and a sharpening kernel keeps every colour
    // within its alpha.
    ConvolutionFilter identity;
    // The constructor leaves the matrix null; this call puts the identity kernel in.
    identity.set_matrix(nullptr);
    expectNear(gl.run(identity, source), in, 1, "identity");
    // The weights add up to 5 - 4 = 1, yet a bright pixel beside dark ones overshoots and has to
    // be held.
    ConvolutionFilter sharpen(3, 3, numberList({0, -1, 0, -1, 5, -1, 0, -1, 0}));
    for (auto& p : gl.run(sharpen, source)) {
        // In premultiplied form a colour above its alpha stands for no real colour.
        for (int c = 0; c < 3; ++c) EXPECT_LE(p[c], p[3]);
    }
}

TEST_F(FilterGpuTest, DisplacementByGreenMovesAlongXOnBothForms) {
    auto ramp = bitmap(4, 1, {0xFF100000, 0xFF200000, 0xFF300000, 0xFF400000});
    auto green = bitmap(4, 1, std::vector<uint32_t>(4, 0xFF00FF00));
    // Full green moves by 127 / 255 of the scale on the CPU but by 0.5 of it in the shader: 2.02
    // gives about 1.006 and 1.01, so both pass one whole pixel by a little.
    DisplacementMapFilter f(green, std::nullopt, 2, 0, 2.02, 0);  // one pixel on both forms
    PassHarness gl(4, 1);
    Raster gpu = gl.run(f, ramp);
    auto dest = bitmap(4, 1);
    f.applyFilter_(dest, ramp, geom::Rectangle(0, 0, 4, 1), geom::Point());
    const Raster cpu = premultiplied(*dest);
    gpu.pop_back();  // beyond the edge the GPU clamps and the CPU reads transparency
    expectNear(gpu, Raster(cpu.begin(), cpu.end() - 1), 2, "moved");  // the CPU mixes in 1 % of the next
    // The first pixel now shows its right neighbour's red, which proves that the image moved and
    // that both forms do not merely agree on standing still.
    EXPECT_EQ(cpu[0][0], 0x20);

    // Without a map the passes have to return the input exactly, so no tolerance is given.
    DisplacementMapFilter none(nullptr, std::nullopt, 2, 0, 2.02, 0);
    expectNear(gl.run(none, ramp), premultiplied(*ramp), 0, "no map");
}

TEST_F(FilterGpuTest, HaloPassesDrawTheHaloAndTheObject) {
    // The object covers columns and rows 6 to 9, so (7, 7) lies inside it and (5, 7) is the first
    // pixel to its left.
    auto object = square(16, 6, 6, 4, 0xFFFFFFFF);
    PassHarness gl(16, 16);
    auto at = [](const Raster& r, int x, int y) { return r[y * 16 + x]; };

    GlowFilter outer(0xFF0000, 1, 4, 4, 2);
    const Raster glow = gl.run(outer, object);
    EXPECT_EQ(at(glow, 7, 7), (Rgba{255, 255, 255, 255}));
    EXPECT_GT(at(glow, 5, 7)[3], 100);
    EXPECT_EQ(at(glow, 5, 7)[0], at(glow, 5, 7)[3]);  // red, premultiplied
    EXPECT_EQ(at(glow, 5, 7)[1], 0);
    EXPECT_EQ(at(glow, 0, 0)[3], 0);

    // Alpha reaches the halo once, not once per pass.
    GlowFilter half(0xFF0000, 0.5, 4, 4, 2);
    // A ratio is taken so that the blur's own falloff cancels out. Applied in two passes, an alpha
    // of 0.5 would give 0.25.
    const double ratio = at(gl.run(half, object), 5, 7)[3] / double(at(glow, 5, 7)[3]);
    EXPECT_NEAR(ratio, 0.5, 0.05);

    GlowFilter knockout(0xFF0000, 1, 4, 4, 2, 1, false, true);
    // Knockout takes the object out of the result and leaves the halo around it.
    EXPECT_EQ(at(gl.run(knockout, object), 7, 7)[3], 0);
    GlowFilter inner(0xFF0000, 1, 4, 4, 2, 1, true);
    const Raster in = gl.run(inner, object);
    // An inner glow stays within the object's outline, so the pixel just outside is empty.
    EXPECT_EQ(at(in, 5, 7)[3], 0);
    EXPECT_GT(at(in, 6, 7)[0], at(in, 6, 7)[1]);  // the edge of the object tinted red

    // The shadow alone, shifted two pixels right: its edge lies inside the object's place.
    DropShadowFilter hidden(2, 0, 0x000000, 1, 2, 2, 1, 1, false, false, true);
    const Raster shadow = gl.run(hidden, object);
    // Columns 6 to 9 moved by two are 8 to 11, and these are the shadow's first and last.
    for (int x : {8, 11}) {
        EXPECT_GT(at(shadow, x, 7)[3], 100) << x;
        EXPECT_EQ(at(shadow, x, 7)[0], 0) << x;  // black: the white object is left out
    }
    // Column 5 lies three pixels outside the shifted shadow, so it has to be fainter than a column
    // within it.
    EXPECT_LT(at(shadow, 5, 7)[3], at(shadow, 11, 7)[3]);

    BlurFilter blur(4, 4, 1);
    auto dot = bitmap(16, 16);
    // One opaque pixel, far enough from the borders that a blur of 4 spreads nothing past them.
    dot->setPixel32(8, 8, static_cast<int32_t>(0xFFFFFFFF));
    double total = 0;
    for (auto& p : gl.run(blur, dot)) total += p[3];
    // A blur shares alpha out without adding or losing any, so the sum stays near 255. The tenth
    // allowed takes up the rounding to whole bytes in each pass.
    EXPECT_NEAR(total, 255, 255 * 0.1);  // spread, not lost
}

}  // namespace
}  // namespace kite::filters
