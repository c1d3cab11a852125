// The shader machinery without a GL: enumerations and sampler states, discovery, precision headers, the
// shader buffer, and the exact GL calls of parameter uploads through a recording GL interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "kite/KiteTest.h"
#include "kite/display/BitmapData.h"
#include "kite/display/DisplayObjectShader.h"
#include "kite/display/GraphicsShader.h"
#include "kite/display/ShaderData.h"
#include "kite/display/ShaderParameterType.h"
#include "kite/display/ShaderPrecision.h"
#include "kite/display/ShaderTestSupport.h"
#include "kite/display/_internal/Context3DMaskShader.h"
#include "kite/display/_internal/SamplerState.h"
#include "kite/display/_internal/ShaderBuffer.h"
#include "plat/utils/Log.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"

namespace kite::display {
namespace {

using namespace testing;
using _internal::SamplerState;
using _internal::ShaderBuffer;
using Type = ShaderParameterType;

// Checks the shader classes without a GPU: conversion of the enumerations, sampler state equality
// and copying, the parameters found in shader sources, and the GL calls that uploads make.
// Discovery reads the source text and fills one list for each kind of parameter; the shader buffer
// later flattens those lists into one float array. The upload tests give parameters made-up
// locations, call the update methods against a recording context and compare the text of the
// calls. Taking the calls also empties the record, but the on or off state of vertex arrays stays
// with the context, so cases in a table depend on their order.
struct ShaderTest : KiteTest {};

// Reaches a static method as a script would: the class is found by its registered name, and the
// method is read from it as a field. The cast is needed because the registry hands out const class
// objects.
rt::Dynamic callStatic(std::string_view cls, std::string_view name, std::vector<rt::Dynamic> args) {
    rt::Dynamic c(const_cast<rt::ClassInfo*>(rt::Registry::findClass(cls)));
    return rt::Reflect::callMethod(rt::Reflect::field(c, name), args);
}

// Keeps the order of the list, so comparing the result checks discovery order as well as the
// names.
template <class P>
std::vector<std::string> namesOf(const std::vector<rt::Ref<P>>& list) {
    std::vector<std::string> out;
    for (auto& p : list) out.emplace_back(p->name.view());
    return out;
}

// ---- Values

TEST_F(ShaderTest, EnumerationsConvertExactTextsAndCodesOnly) {
    // The texts are the enumeration's own names, not GLSL's: "vec4" has no code, and "Bool" fails
    // because case counts.
    struct {
        const char* text;
        std::optional<int32_t> code;
    } from[] = {{"bool3", 2}, {"bool4", 3}, {"matrix4x3", 19}, {"Bool", {}}, {"vec4", {}}, {"", {}}};
    for (auto& c : from) EXPECT_EQ(Type::fromString(rt::String(c.text)), c.code) << c.text;
    EXPECT_EQ(Type::fromString(rt::String()), std::nullopt);
    // The codes 0 to 20 must each come back from their own text, so no two of them can share one.
    for (int32_t code = 0; code <= 20; ++code) EXPECT_EQ(Type::fromString(Type::toString(code)), code);
    // The values just outside the range on both sides, and a missing code, give a null string and
    // not an error.
    for (std::optional<int32_t> code : {std::optional<int32_t>(21), std::optional<int32_t>(-1), std::optional<int32_t>()})
        EXPECT_TRUE(Type::toString(code).isNull());

    const char* typeClass = "kite.display._ShaderParameterType.ShaderParameterType_Impl_";
    // The code is passed as a floating-point 20.0 to show that the reflected call converts it to
    // an integer.
    EXPECT_EQ(callStatic(typeClass, "toString", {rt::Dynamic(20.0)}).toString().view(), "matrix4x4");
    rt::Dynamic typeStatics(const_cast<rt::ClassInfo*>(rt::Registry::findClass(typeClass)));
    EXPECT_EQ(rt::Reflect::field(typeStatics, "BOOL3").toInt(), 2);
    const char* precisionClass = "kite.display._ShaderPrecision.ShaderPrecision_Impl_";
    EXPECT_EQ(callStatic(precisionClass, "fromString", {rt::Dynamic(rt::String("full"))}).toInt(), 1);
    EXPECT_TRUE(callStatic(precisionClass, "fromString", {rt::Dynamic(rt::String("FULL"))}).isNull());
    EXPECT_TRUE(ShaderPrecision::toString(2).isNull());
    EXPECT_EQ(ShaderPrecision::toString(ShaderPrecision::FAST).view(), "fast");
}

TEST_F(ShaderTest, SamplerStatesCompareCopyAndCloneTheirSamplingFields) {
    // A state made without arguments is the reference for the cases below, so its defaults are
    // fixed first.
    auto fresh = rt::make<SamplerState>();
    EXPECT_EQ(fresh->wrap, 0);
    EXPECT_EQ(fresh->filter, 5);
    EXPECT_EQ(fresh->mipfilter, 2);
    EXPECT_EQ(fresh->lodBias, 0);
    EXPECT_FALSE(fresh->centroid || fresh->ignoreSampler || fresh->mipmapGenerated || fresh->textureAlpha);

    struct {
        const char* what;
        void (*change)(SamplerState&);
        // Whether the changed state still equals a fresh one. The first three flags take no part
        // in the comparison; textureAlpha does.
        bool equal;
    } cases[] = {
        {"centroid", [](SamplerState& s) { s.centroid = true; }, true},
        {"ignoreSampler", [](SamplerState& s) { s.ignoreSampler = true; }, true},
        {"mipmapGenerated", [](SamplerState& s) { s.mipmapGenerated = true; }, true},
        {"textureAlpha", [](SamplerState& s) { s.textureAlpha = true; }, false},
        {"wrap", [](SamplerState& s) { s.wrap = 2; }, false},
        {"no filter", [](SamplerState& s) { s.filter = std::nullopt; }, false},
        {"lodBias NaN", [](SamplerState& s) { s.lodBias = std::nan(""); }, false},
    };
    for (auto& c : cases) {
        auto s = rt::make<SamplerState>();
        c.change(*s);
        EXPECT_EQ(fresh->equals(s.get()), c.equal) << c.what;
    }
    auto nan = rt::make<SamplerState>(std::nullopt, std::nullopt, std::nullopt, std::nan(""));
    // NaN is unequal to itself, so a state with such a bias does not even equal itself. Code that
    // looks for changes with equals will see one every time.
    EXPECT_FALSE(nan->equals(nan.get()));
    EXPECT_FALSE(fresh->equals(nullptr));

    auto source = rt::make<SamplerState>(2, 4, 0, 0.5, false, true, true);
    // Separates the two ways of copying: clone carries this flag over, copyFrom leaves the
    // target's own value.
    source->mipmapGenerated = true;
    auto clone = source->clone();
    EXPECT_TRUE(clone->equals(source.get()));
    EXPECT_TRUE(clone->mipmapGenerated);
    EXPECT_TRUE(clone->centroid);
    auto target = rt::make<SamplerState>();
    // Set before the copy to show that copyFrom does not overwrite it, although the source has
    // sampling fields that do get copied.
    target->ignoreSampler = true;
    target->copyFrom(source.get());
    EXPECT_TRUE(target->equals(source.get()));
    EXPECT_FALSE(target->mipmapGenerated);
    EXPECT_TRUE(target->ignoreSampler);
    auto ignored = source->clone();
    ignored->ignoreSampler = true;
    ignored->wrap = 3;
    // Copying from a state marked ignoreSampler does nothing, and neither does copying from null.
    // The wrap therefore stays 2 from the first copy and does not become 3.
    target->copyFrom(ignored.get());
    target->copyFrom(nullptr);
    EXPECT_EQ(target->wrap, 2);
}

// ---- Discovery

TEST_F(ShaderTest, DefaultShadersDiscoverTheRenderersNamesInOrder) {
    auto g = rt::make<GraphicsShader>();
    // The order matters beyond this test: the shader buffer lays out its values by it, and the
    // buffered update test hands out locations along it, so that kite_Alpha gets 0 and kite_Matrix
    // 5.
    const std::vector<std::string> floats = {"kite_Alpha",    "kite_ColorMultiplier", "kite_ColorOffset", "kite_Position",
                                             "kite_TextureCoord", "kite_Matrix",      "kite_TextureSize"};
    EXPECT_EQ(namesOf(g->paramFloat_), floats);
    EXPECT_EQ(namesOf(g->paramBool_), std::vector<std::string>{"kite_HasColorTransform"});
    EXPECT_TRUE(g->paramInt_.empty());
    EXPECT_EQ(namesOf(g->inputBitmapData_), std::vector<std::string>{"bitmap"});
    // The sampler here is called "bitmap", so it fills bitmap_ and leaves texture_ empty. Code
    // that handles both default shaders has to test which one is set.
    EXPECT_EQ(g->bitmap_, g->inputBitmapData_[0]);
    EXPECT_FALSE(g->texture_);

    // Each renderer member and each generated field holds the bag's object of that name.
    struct {
        // The same name is used for the lookup in the data bag and for the reflected field.
        const char* name;
        rt::Object* member;
        rt::Object* field;
    } held[] = {{"kite_Alpha", g->alpha_.get(), g->kite_Alpha.get()},
                {"kite_ColorMultiplier", g->colorMultiplier_.get(), g->kite_ColorMultiplier.get()},
                {"kite_ColorOffset", g->colorOffset_.get(), g->kite_ColorOffset.get()},
                {"kite_Position", g->position_.get(), g->kite_Position.get()},
                {"kite_TextureCoord", g->textureCoord_.get(), g->kite_TextureCoord.get()},
                {"kite_Matrix", g->matrix_.get(), g->kite_Matrix.get()},
                {"kite_TextureSize", g->textureSize_.get(), g->kite_TextureSize.get()},
                {"kite_HasColorTransform", g->hasColorTransform_.get(), g->kite_HasColorTransform.get()},
                {"bitmap", g->bitmap_.get(), g->bitmap.get()}};
    for (auto& h : held) {
        rt::Ref<rt::Object> bagged = g->data_->get(h.name);
        ASSERT_TRUE(bagged) << h.name;
        // Addresses are compared, not contents. If a member held another object, values set
        // through the field would never reach the upload.
        EXPECT_EQ(h.member, bagged.get()) << h.name;
        EXPECT_EQ(h.field, bagged.get()) << h.name;
        EXPECT_EQ(rt::Reflect::field(rt::Dynamic(g), h.name).asObject(), bagged.get()) << h.name;
    }
    EXPECT_EQ(g->matrix_->type, Type::MATRIX4X4);
    // A 4x4 matrix has 16 values and, as an attribute, would take 4 locations, one for each
    // column. The upload array holds 4 * 4 = 16 floats.
    EXPECT_EQ(g->matrix_->length_, 16);
    EXPECT_EQ(g->matrix_->arrayLength_, 4);
    EXPECT_EQ(g->matrix_->uniformMatrix_.get_length(), 16);
    EXPECT_TRUE(g->matrix_->isUniform_ && g->matrix_->internal_ && g->matrix_->isFloat_);
    EXPECT_FALSE(g->position_->isUniform_);

    auto d = rt::make<DisplayObjectShader>();
    EXPECT_EQ(namesOf(d->paramFloat_), floats);
    EXPECT_EQ(d->texture_, d->kite_Texture);
    auto m = rt::make<_internal::Context3DMaskShader>();
    // The mask shader has no alpha or colour parameters, so the renderer's members for those have
    // nothing to point at.
    EXPECT_EQ(namesOf(m->paramFloat_), (std::vector<std::string>{"kite_Position", "kite_TextureCoord", "kite_Matrix"}));
    EXPECT_EQ(m->texture_, m->kite_Texture);
    auto opaque = _internal::Context3DMaskShader::opaqueBitmapData();
    EXPECT_EQ(opaque->width, 1);
    EXPECT_EQ(static_cast<uint32_t>(opaque->getPixel32(0, 0)), 0xFF000000u);
}

TEST_F(ShaderTest, DiscoveryKeepsThePatternsQuirks) {
    // Discovery matches text and does not parse GLSL: the word after the qualifier is the type and
    // the next one the name. In "uniform highp vec4 c;" the type is therefore "highp" and the name
    // "vec4". An unknown type becomes a float of length 1, and more than one blank, or a tab,
    // prevents a match.
    struct {
        const char* what;
        const char* vertex;
        const char* fragment;
        const char* name;  // the one parameter expected, or null for none
        // Empty when the type word is not known. The non-square matrix has its type but is still
        // sized as a single value.
        std::optional<int32_t> type;
        int32_t length, arrayLength;
    } cases[] = {
        {"a qualifier is read as the type", "", "uniform highp vec4 c;", "vec4", {}, 1, 1},
        {"non-square matrices", "uniform mat3x2 m;", "", "m", Type::MATRIX3X2, 1, 1},
        {"unknown words are floats", "uniform sampler3DRect x; uniform thing t;", "", "t", {}, 1, 1},
        {"two blanks match nothing", "uniform  vec4 a;", "uniform vec4\tb;", nullptr, {}, 0, 0},
        {"varyings are not scanned", "varying vec4 kite_Alphav;", "", nullptr, {}, 0, 0},
        {"gl_ names are skipped", "uniform vec4 gl_X; uniform vec2 after;", "", "after", Type::FLOAT2, 2, 1},
        {"inside longer words", "nonuniform vec3 n;", "", "n", Type::FLOAT3, 3, 1},
    };
    for (auto& c : cases) {
        auto s = shaderOf(c.vertex, c.fragment);
        if (!c.name) {
            // An empty list in all three kinds is needed, since a misread type could put the
            // parameter in another one.
            EXPECT_TRUE(s->paramFloat_.empty() && s->paramInt_.empty() && s->paramBool_.empty()) << c.what;
            continue;
        }
        auto* p = s->floatParameter(c.name);
        ASSERT_TRUE(p) << c.what;
        EXPECT_EQ(p->type, c.type) << c.what;
        EXPECT_EQ(p->length_, c.length) << c.what;
        EXPECT_EQ(p->arrayLength_, c.arrayLength) << c.what;
        // The array is square in the number of columns, so anything that is not a square matrix
        // has one element.
        EXPECT_EQ(p->uniformMatrix_.get_length(), c.arrayLength * c.arrayLength) << c.what;
    }

    // The unsigned vector is treated as a signed one: both words give INT3 in the integer list.
    for (const char* word : {"ivec3", "uvec3"}) {
        auto s = shaderOf(std::string("uniform ") + word + " n;");
        ASSERT_EQ(s->paramInt_.size(), 1u) << word;
        EXPECT_EQ(s->paramInt_[0]->type, Type::INT3) << word;
        EXPECT_EQ(s->paramInt_[0]->length_, 3) << word;
        // Integer parameters have no matrix form, so no upload array is made for them.
        EXPECT_FALSE(s->paramInt_[0]->uniformMatrix_) << word;
    }

    // A uniform in both sources is made once, a sampler twice; the renderer's names need their kind.
    auto twice = shaderOf("uniform vec2 size; uniform sampler2D tex;", "uniform vec2 size; uniform sampler2D tex;");
    EXPECT_EQ(twice->paramFloat_.size(), 1u);
    ASSERT_EQ(twice->inputBitmapData_.size(), 2u);
    // Both samplers stay in the list, but the name leads to the second one, which replaced the
    // first in the data bag.
    EXPECT_EQ(twice->input("tex"), twice->inputBitmapData_[1].get());
    // The two renderer names swap their types. The parameters are still found by name, but the
    // typed members stay empty, so the renderer does not write a bool into a float parameter.
    auto kinds = shaderOf("uniform float kite_HasColorTransform; uniform bool kite_Alpha;");
    EXPECT_FALSE(kinds->hasColorTransform_);
    EXPECT_FALSE(kinds->alpha_);
    EXPECT_TRUE(kinds->floatParameter("kite_HasColorTransform"));
    EXPECT_TRUE(kinds->boolParameter("kite_Alpha"));
}

TEST_F(ShaderTest, SourcesMarkDirtyOnlyWhenChangedAndRediscoveryStartsEmpty) {
    auto s = rt::make<Shader>();
    EXPECT_TRUE(s->glSourceDirty_);
    EXPECT_EQ(s->precisionHint, ShaderPrecision::FULL);
    // The lists do not exist until the first discovery, and reflection shows them as null, not as
    // empty arrays.
    EXPECT_FALSE(s->listsMade_);
    EXPECT_TRUE(rt::Reflect::field(rt::Dynamic(s), "__paramFloat").isNull());
    s->set_glVertexSource(rt::String("uniform vec4 a; uniform vec4 b;"));
    s->set_glFragmentSource(rt::String(""));
    s->initGL_();
    EXPECT_FALSE(s->glSourceDirty_);
    // Setting the same text again must not count as a change, or each such assignment would cost a
    // new discovery and program lookup.
    s->set_glVertexSource(rt::String("uniform vec4 a; uniform vec4 b;"));
    EXPECT_FALSE(s->glSourceDirty_);
    rt::Ref<ShaderParameter_Float> oldA(s->floatParameter("a"));  // held, so that its address is not reused

    // The new sources declare "a" again: it is made anew and listed.
    s->set_glVertexSource(rt::String("uniform vec4 a;"));
    EXPECT_TRUE(s->glSourceDirty_);
    s->initGL_();
    EXPECT_EQ(namesOf(s->paramFloat_), std::vector<std::string>{"a"});
    // Parameters are not carried over to the new sources. Anyone who kept the old object holds one
    // that the shader no longer uploads.
    EXPECT_NE(s->floatParameter("a"), oldA.get());
    // The old name must be gone from the data bag too, not just from the list.
    EXPECT_FALSE(s->floatParameter("b"));

    // A generated shader keeps sources set before it was made; get_data discovers.
    auto plain = rt::make<Shader>();
    plain->set_glVertexSource(rt::String("uniform vec3 v;"));
    plain->set_glFragmentSource(rt::String(""));
    // No init call comes first: asking for the data is enough to start discovery.
    ASSERT_TRUE(plain->get_data()->has("v"));
    EXPECT_TRUE(rt::Reflect::field(rt::Dynamic(plain->get_data()), "v").isObject());
}

TEST_F(ShaderTest, PrecisionHeadersGoBeforeEachSourceUnchanged) {
    EXPECT_EQ(Shader::precisionHeader(ShaderPrecision::FULL),
              "#ifdef GL_ES\n#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#else\n"
              "precision mediump float;\n#endif\n#endif\n\n");
    const std::string_view fast = "#ifdef GL_ES\nprecision lowp float;\n#endif\n\n";
    EXPECT_EQ(Shader::precisionHeader(ShaderPrecision::FAST), fast);
    // A missing hint and an unknown one both fall back to the fast header, so only the exact full
    // code asks for high precision.
    EXPECT_EQ(Shader::precisionHeader(std::nullopt), fast);
    EXPECT_EQ(Shader::precisionHeader(7), fast);

    // Two shaders with the same sources and different hints get programs under different keys.
    RecordingContext r;
    std::vector<rt::Ref<Shader>> shaders;
    for (auto hint : {std::optional<int32_t>(ShaderPrecision::FULL), std::optional<int32_t>(ShaderPrecision::FAST)}) {
        auto s = rt::make<Shader>();
        s->set_glVertexSource(rt::String("void main() {}"));
        s->set_glFragmentSource(rt::String("void main() {}"));
        // The hint has to be set before init_, because the header it selects becomes part of the
        // program's key.
        s->precisionHint = hint;
        s->context_ = rt::WeakRef<display3D::Context3D>(r.context);
        // A lost GL compiles nothing and answers 0 for the link status too: a failure, printed here.
        plat::utils::Log::throwErrors = false;
        ::testing::internal::CaptureStdout();
        s->init_();
        const std::string printed = ::testing::internal::GetCapturedStdout();
        // The setting is shared by the whole process, so it is put back straight after the call
        // that needed it off.
        plat::utils::Log::throwErrors = true;
        EXPECT_NE(printed.find("[kite.display.Shader] ERROR: Unable to initialize the shader program\n"),
                  std::string::npos);
        shaders.push_back(s);
    }
    ASSERT_EQ(r.context->programs_.size(), 2u);
    for (auto& [key, program] : r.context->programs_) {
        // Only the full header contains "highp", so the word tells which of the two programs this
        // key belongs to.
        const bool full = key.view().find("highp") != std::string_view::npos;
        const std::string header(Shader::precisionHeader(full ? ShaderPrecision::FULL : ShaderPrecision::FAST));
        // The key is the two complete sources joined with nothing between them, each with its own
        // header. Without the headers both shaders would get the same key and share one program.
        EXPECT_EQ(key.view(), header + "void main() {}" + header + "void main() {}");
    }
}

// ---- Parameters

TEST_F(ShaderTest, UniformUploadsTakeTheFirstElementsOrZeros) {
    RecordingContext r;
    auto s = shaderOf("uniform vec4 f4; uniform mat3 m3; uniform bvec2 b2; uniform int i1; uniform mat2x3 odd;");
    auto* f4 = s->floatParameter("f4");
    auto* m3 = s->floatParameter("m3");
    auto* b2 = s->boolParameter("b2");
    auto* odd = s->floatParameter("odd");
    // The locations are made up, since nothing is linked here. A fixed 3 makes the location easy
    // to see in the expected calls.
    for (auto* p : {f4, m3, odd}) p->index = 3;
    b2->index = 3;
    // The cases run in order on shared parameters. Too few values count as none: three for a vec4
    // send four zeros, not the three and a zero. Too many are cut, so 1 to 5 sends 1 to 4. The
    // override is sent although value still holds those five numbers. A mat2x3 has no upload, so
    // its list of calls is empty.
    struct {
        const char* what;
        std::function<void()> upload;
        std::vector<std::string> calls;
    } cases[] = {
        {"vec4 null", [&] { f4->value = nullptr, f4->updateGL_(r.context.get()); }, {"uniform4f(3, 0, 0, 0, 0)"}},
        {"vec4 short", [&] { f4->value = valuesOf<double>({0.5, 1, 2}), f4->updateGL_(r.context.get()); },
         {"uniform4f(3, 0, 0, 0, 0)"}},
        {"vec4 long", [&] { f4->value = valuesOf<double>({1, 2, 3, 4, 5}), f4->updateGL_(r.context.get()); },
         {"uniform4f(3, 1, 2, 3, 4)"}},
        {"override", [&] { f4->updateGL_(r.context.get(), valuesOf<double>({0.25, 0, 0, 1}).get()); },
         {"uniform4f(3, 0.25, 0, 0, 1)"}},
        {"mat3", [&] { m3->value = valuesOf<double>({1, 2, 3, 4, 5, 6, 7, 8, 9}), m3->updateGL_(r.context.get()); },
         {"uniformMatrix3fv(3, 1, false, float 0)"}},
        {"bvec2", [&] { b2->value = valuesOf<bool>({true, false}), b2->updateGL_(r.context.get()); },
         {"uniform2i(3, 1, 0)"}},
        {"mat2x3", [&] { odd->value = valuesOf<double>({1}), odd->updateGL_(r.context.get()); }, {}},
    };
    for (auto& c : cases) {
        c.upload();
        EXPECT_EQ(r.take(), c.calls) << c.what;
    }
    // The values left by the mat3 case are read here: element i holds i + 1, so they were copied
    // in order and not transposed.
    for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(m3->uniformMatrix_.get(i), i + 1);
    m3->value = nullptr;
    m3->updateGL_(r.context.get());
    // The array is kept between uploads, so a null value has to overwrite it with zeros or the old
    // matrix would be sent again.
    for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(m3->uniformMatrix_.get(i), 0);
}

TEST_F(ShaderTest, AttributeUploadsSetConstantsOrSwitchArraysOn) {
    RecordingContext r;
    auto s = shaderOf("attribute bvec2 b2; attribute ivec3 i3; attribute mat4 m4; attribute vec2 f2; attribute mat2x3 odd;");
    auto* b2 = s->boolParameter("b2");
    auto* i3 = s->intParameter("i3");
    auto* m4 = s->floatParameter("m4");
    auto* f2 = s->floatParameter("f2");
    auto* odd = s->floatParameter("odd");
    // All of them share location 3, so the on or off state that one leaves behind is what the next
    // one finds.
    b2->index = i3->index = m4->index = f2->index = odd->index = 3;
    b2->value = valuesOf<bool>({true, false});
    // Attributes take floats only, so the bools are sent as 1 and 0.
    b2->updateGL_(r.context.get());
    // The arrays of a new context are off: only the constant goes.
    EXPECT_EQ(r.take(), (std::vector<std::string>{"vertexAttrib2f(3, 1, 0)"}));
    i3->value = valuesOf<int32_t>({1, 2, 3});
    i3->updateGL_(r.context.get());
    EXPECT_EQ(r.take(), (std::vector<std::string>{"vertexAttrib3f(3, 1, 2, 3)"}));

    // Element i is i, so the expected calls show which values go to which location.
    auto sixteen = rt::make<ShaderParameter_Float::Values>();
    for (int i = 0; i < 16; ++i) sixteen->items.push_back(i);
    m4->value = sixteen;
    m4->updateGL_(r.context.get());
    // A matrix attribute takes four locations in a row, 3 to 6, with four values each.
    EXPECT_EQ(r.take(), (std::vector<std::string>{"vertexAttrib4f(3, 0, 1, 2, 3)", "vertexAttrib4f(4, 4, 5, 6, 7)",
                                                  "vertexAttrib4f(5, 8, 9, 10, 11)", "vertexAttrib4f(6, 12, 13, 14, 15)"}));
    m4->useArray_ = true;
    m4->updateGL_(r.context.get());
    // The flag turns the same 16 values from constants into arrays: one call for each of the four
    // locations, and four again when they are disabled.
    EXPECT_EQ(r.take().size(), 4u);
    m4->disableGL_(r.context.get());
    EXPECT_EQ(r.take().size(), 4u);
    m4->useArray_ = false;

    // Per-vertex values (a length other than the type's, or the array flag) only switch the array on.
    f2->value = valuesOf<double>({1, 2, 3, 4, 5, 6});
    EXPECT_TRUE(f2->updateGL_(r.context.get()));
    EXPECT_EQ(r.take(), std::vector<std::string>{"enableVertexAttribArray(3)"});
    // With the flag set, even a null value means per-vertex data; the renderer feeds the position
    // in this way.
    f2->value = nullptr;
    f2->useArray_ = true;
    EXPECT_TRUE(f2->updateGL_(r.context.get()));
    EXPECT_EQ(r.take(), std::vector<std::string>{});  // already on
    odd->updateGL_(r.context.get());
    // The unsupported matrix type sends no constant, but it still switches off the array that f2
    // left on at this location.
    EXPECT_EQ(r.take(), std::vector<std::string>{"disableVertexAttribArray(3)"});

    // An unused location makes no call at all.
    f2->index = -1;
    f2->updateGL_(r.context.get());
    f2->updateGLFromBuffer_(r.context.get(), plat::utils::Float32Array(8), 0, 2, 0, 1);
    f2->disableGL_(r.context.get());
    auto uniformShader = shaderOf("uniform vec4 u;");
    // A uniform has no vertex array, so disabling it has nothing to switch off.
    uniformShader->floatParameter("u")->disableGL_(r.context.get());
    EXPECT_TRUE(r.take().empty());
}

TEST_F(ShaderTest, BufferedUploadsReadFlatFloats) {
    RecordingContext r;
    plat::utils::Float32Array data(64);
    // Each float equals its own index, so a value in a call shows where it was read.
    for (int32_t i = 0; i < 64; ++i) data.set(i, i);
    // The first two get fractions, to tell truncation from rounding: 0.9 must become 0 and not 1,
    // and -2.7 must become -2 and not -3.
    data.set(0, 0.9);
    data.set(1, -2.7);
    auto s = shaderOf("attribute vec2 f2; attribute vec4 kite_Position; attribute mat4 m4;",
                      "uniform bool b; uniform int n; uniform vec4 u;");
    auto* b = s->boolParameter("b");
    auto* n = s->intParameter("n");
    auto* u = s->floatParameter("u");
    auto* f2 = s->floatParameter("f2");
    auto* position = s->position_.get();
    auto* m4 = s->floatParameter("m4");
    for (auto* p : {u, f2, position, m4}) p->index = 3;
    b->index = n->index = 3;
    // A start other than zero, so that a forgotten start would show in the values and byte
    // offsets.
    const int32_t p = 10;
    // The cases run in order and rely on the array state at location 3. Position switches it on,
    // finds it on in the next case, and switches it off when the data is too short; the matrix
    // then has to enable it again.
    struct {
        const char* what;
        std::function<void()> upload;
        // Offsets are in bytes. For the position it is start 10 plus 3 vertices of 4 floats, 22
        // floats or 88 bytes. From start 50, vertex 3 begins at 62 and two vertices would end at
        // 70, past the 64 floats, so a constant is sent. One matrix vertex is 16 floats: it starts
        // at byte 64, and its columns follow 16 bytes apart.
        std::vector<std::string> calls;
    } cases[] = {
        {"bool truncates", [&] { b->updateGLFromBuffer_(r.context.get(), data, 0, 1, 0, 1); }, {"uniform1i(3, 0)"}},
        {"int truncates", [&] { n->updateGLFromBuffer_(r.context.get(), data, 1, 1, 0, 1); }, {"uniform1i(3, -2)"}},
        {"short uniform keeps its value", [&] { u->updateGLFromBuffer_(r.context.get(), data, 0, 0, 0, 1); }, {}},
        {"constant attribute", [&] { f2->updateGLFromBuffer_(r.context.get(), data, p, 2, 0, 1); },
         {"vertexAttrib2f(3, 10, 11)"}},
        {"internal array", [&] { position->updateGLFromBuffer_(r.context.get(), data, p, 8, 3, 1); },
         {"enableVertexAttribArray(3)", "vertexAttribPointer(3, 4, 5126, false, 16, " + std::to_string((p + 12) * 4) + ")"}},
        {"internal without values", [&] { position->updateGLFromBuffer_(r.context.get(), data, p, 0, 3, 1); },
         {}},  // the array is on already
        {"past the data: constant", [&] { position->updateGLFromBuffer_(r.context.get(), data, 50, 8, 3, 2); },
         {"disableVertexAttribArray(3)", "vertexAttrib4f(3, 50, 51, 52, 53)"}},
        {"matrix array", [&] { m4->updateGLFromBuffer_(r.context.get(), data, 0, 32, 1, 1); },
         {"enableVertexAttribArray(3)", "enableVertexAttribArray(4)", "enableVertexAttribArray(5)",
          "enableVertexAttribArray(6)", "vertexAttribPointer(3, 4, 5126, false, 64, 64)",
          "vertexAttribPointer(4, 4, 5126, false, 64, 80)", "vertexAttribPointer(5, 4, 5126, false, 64, 96)",
          "vertexAttribPointer(6, 4, 5126, false, 64, 112)"}},
    };
    for (auto& c : cases) {
        c.upload();
        EXPECT_EQ(r.take(), c.calls) << c.what;
    }
}

// ---- Shader buffer

// A graphics shader with other sources.
rt::Ref<GraphicsShader> graphicsShaderOf(std::string_view vertex) {
    // The constructor has already discovered the default sources. Replacing them marks the shader
    // dirty, so the caller must run init_ before using the new parameters.
    auto g = rt::make<GraphicsShader>();
    g->set_glVertexSource(rt::String(vertex));
    g->set_glFragmentSource(rt::String(""));
    return g;
}

TEST_F(ShaderTest, ShaderBufferFlattensValuesInKindOrder) {
    auto g = graphicsShaderOf("uniform ivec2 n; uniform vec4 f; uniform bool b; uniform vec2 unset;");
    // No context is set, so this finds the parameters and builds no program.
    g->init_();
    g->intParameter("n")->value = valuesOf<int32_t>({2, 3});
    // 16777217 is 2^24 + 1, which a 32-bit float cannot hold. It is stored as 16777216, and 0.1 as
    // the nearest float.
    g->floatParameter("f")->value = valuesOf<double>({0.5, 0.1, -1, 16777217});
    g->boolParameter("b")->value = valuesOf<bool>({true});
    auto buffer = rt::make<ShaderBuffer>();
    // Added before update on purpose: the count of zero below shows that update drops overrides
    // from an earlier use.
    buffer->addFloatOverride(rt::String("x"), nullptr);
    buffer->update(g.get());
    EXPECT_EQ(buffer->paramCount, 4);
    EXPECT_EQ(buffer->overrideFloatCount, 0);
    // Bools come first, then floats, then ints, whatever the order in the source: b at 0, f at 1
    // to 4, n at 5 and 6. The parameter without a value has length 0 and shares position 5 with n,
    // so a position alone does not tell whether there is data.
    EXPECT_EQ(std::vector<int32_t>(buffer->paramPositions.begin(), buffer->paramPositions.begin() + 4),
              (std::vector<int32_t>{0, 1, 5, 5}));
    EXPECT_EQ(std::vector<int32_t>(buffer->paramLengths.begin(), buffer->paramLengths.begin() + 4),
              (std::vector<int32_t>{1, 4, 0, 2}));
    EXPECT_EQ(std::vector<int32_t>(buffer->paramTypes.begin(), buffer->paramTypes.begin() + 4),
              (std::vector<int32_t>{0, 1, 1, 2}));
    // 1 bool, 4 floats, none for the unset vector and 2 ints make 7.
    EXPECT_EQ(buffer->paramDataLength, 7);
    const float expected[] = {1, 0.5f, 0.1f, -1, 16777216.0f, 2, 3};
    for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(buffer->paramData.get(i), expected[i]) << i;
    EXPECT_EQ(buffer->shader, g);

    // A shader needing fewer floats reuses the array; a null one empties the counts and keeps it.
    auto big = graphicsShaderOf("uniform mat4 a; uniform mat4 b; uniform vec4 c; uniform vec4 d;");
    big->init_();
    for (auto& p : big->paramFloat_) {
        p->value = rt::make<ShaderParameter_Float::Values>();
        // Every parameter is filled to its full length, 16 + 16 + 4 + 4, which gives the 40 floats
        // expected below.
        p->value->items.assign(static_cast<size_t>(p->length_), 1.0);
    }
    buffer->update(big.get());
    EXPECT_EQ(buffer->paramData.get_length(), 40);
    buffer->update(g.get());
    EXPECT_EQ(buffer->paramData.get_length(), 40);
    EXPECT_EQ(buffer->paramDataLength, 7);
    // Element 7 is left over from the larger shader. Readers must stop at paramDataLength and not
    // at the length of the array.
    EXPECT_EQ(buffer->paramData.get(7), 1.0);
    buffer->update(nullptr);
    EXPECT_EQ(buffer->paramCount + buffer->paramDataLength + buffer->inputCount, 0);
    EXPECT_FALSE(buffer->shader);
    EXPECT_EQ(buffer->paramData.get_length(), 40);
}

TEST_F(ShaderTest, BufferedShaderUpdateTakesOverridesFirstAndBindsTheData) {
    RecordingContext r;
    auto g = rt::make<GraphicsShader>();
    int32_t location = 0;
    // Locations follow discovery order: alpha 0, matrix 5 and texture size 6 among the seven
    // floats, and then 7 for the bool.
    for (auto& p : g->paramFloat_) p->index = location++;
    g->hasColorTransform_->index = location++;
    g->textureSize_->value = valuesOf<double>({8, 4});
    g->matrix_->value = valuesOf<double>({9});  // too short: the override must win anyway
    auto buffer = rt::make<ShaderBuffer>();
    // The buffer holds three floats: two for the texture size and the single one for the matrix.
    // At 4 bytes each, that is the 12 bytes uploaded below.
    buffer->update(g.get());
    g->context_ = rt::WeakRef<display3D::Context3D>(r.context);  // after building: the recording GL builds nothing
    buffer->addFloatOverride(rt::String("kite_Alpha"), valuesOf<double>({0.5}));
    // A second override for the same name. The expected upload of 0.5 shows that the first one
    // added wins.
    buffer->addFloatOverride(rt::String("kite_Alpha"), valuesOf<double>({0.25}));
    auto matrix = rt::make<ShaderParameter_Float::Values>();
    matrix->items.assign(16, 2.0);
    buffer->addFloatOverride(rt::String("kite_Matrix"), matrix);
    // Binds a made-up buffer so that the context starts from a known binding other than zero. The
    // call after it discards what this recorded.
    r.context->bindGLArrayBuffer_(77);
    r.take();
    g->updateGLFromBuffer_(buffer.get(), 0, 4);
    const auto calls = r.take();
    auto has = [&](const std::string& c) { return std::find(calls.begin(), calls.end(), c) != calls.end(); };
    EXPECT_TRUE(has("createBuffer()"));  // the values are 3 floats, uploaded in one block
    EXPECT_TRUE(has("bufferData(34962, bytes 12, 35048)"));
    EXPECT_TRUE(has("vertexAttrib1f(0, 0.5)"));
    EXPECT_TRUE(has("uniformMatrix4fv(5, 1, false, float 0)"));
    // The last element comes from the override; the one value in the buffer would have been too
    // short to fill the matrix.
    EXPECT_EQ(g->matrix_->uniformMatrix_.get(15), 2.0);
    EXPECT_TRUE(has("uniform2f(6, 8, 4)"));
    EXPECT_FALSE(has("uniform1i(7, 0)"));  // no value in the buffer: the uniform keeps its own

    // No data: nothing stays bound, and every parameter is still sent.
    r.context->bindGLArrayBuffer_(77);
    r.take();
    auto empty = graphicsShaderOf("uniform vec2 kite_TextureSize;");
    empty->init_();
    empty->textureSize_->index = 1;
    // Updating for the new shader also drops the overrides for kite_Alpha and kite_Matrix, which
    // it does not declare.
    buffer->update(empty.get());
    empty->context_ = rt::WeakRef<display3D::Context3D>(r.context);
    empty->updateGLFromBuffer_(buffer.get(), 0, 4);
    // The texture size has no value, so it makes no upload call. The one call left is the
    // unbinding of buffer 77.
    EXPECT_EQ(r.take(), (std::vector<std::string>{"bindBuffer(34962, 0)"}));
}

}  // namespace
}  // namespace kite::display
