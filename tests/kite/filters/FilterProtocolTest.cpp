/*
 * Pins the contract between a bitmap filter and its shaders. A bare filter asks for no passes,
 * hands its source back untouched and clones to constructor values rather than to its current
 * state. A shader turns the declarations in its GLSL text into typed parameters, which the tests
 * look up by name, directly and through reflection. Changing a source does not refresh them by
 * itself: initGL_ has to run before the new declarations show.
 */
#include <gtest/gtest.h>

#include "kite/KiteTest.h"
#include "kite/filters/FilterTestSupport.h"
#include "kite/filters/BitmapFilter.h"
#include "kite/filters/BitmapFilterShader.h"
#include "runtime/Reflect.h"
#include "runtime/Type.h"

namespace kite::filters {
namespace {

using namespace testing;

struct FilterProtocolTest : KiteTest {};

TEST_F(FilterProtocolTest, PlainFilterAddsNothingAndClonesToConstructorValues) {
    auto f = rt::make<BitmapFilter>();
    EXPECT_EQ(f->numShaderPasses_, 0);
    EXPECT_EQ(f->leftExtension_ + f->rightExtension_ + f->topExtension_ + f->bottomExtension_, 0);
    EXPECT_TRUE(f->needSecondBitmapData_);
    EXPECT_FALSE(f->preserveObject_);
    EXPECT_FALSE(f->renderDirty_);
    EXPECT_EQ(f->shaderBlendMode_, display::BlendMode::NORMAL);
    EXPECT_TRUE(f->smooth_);
    EXPECT_FALSE(f->initShader_(nullptr, 0, nullptr));

    auto source = bitmap(2, 1, {0xFF112233, 0x80FFFFFF});
    auto before = pixels(*source);
    auto dest = bitmap(2, 1);
    // The result is the source reference itself, not dest, so the outcome has to be taken from the
    // return value.
    EXPECT_EQ(f->applyFilter_(dest, source, geom::Rectangle(0, 0, 2, 1), geom::Point()), source);
    EXPECT_EQ(pixels(*source), before);

    // Each field is moved off its constructor value first, so a clone that copied the current
    // state would fail the checks below.
    f->leftExtension_ = 7;
    f->numShaderPasses_ = 3;
    f->renderDirty_ = true;
    f->smooth_ = false;
    auto c = f->clone();
    EXPECT_NE(c, f);
    EXPECT_EQ(c->leftExtension_, 0);
    EXPECT_EQ(c->numShaderPasses_, 0);
    EXPECT_FALSE(c->renderDirty_);
    EXPECT_TRUE(c->smooth_);
}

// A shader of the filter family that brings its own fragment program only.
struct TintShader : BitmapFilterShader {
    TintShader()
        : BitmapFilterShader({}, R"(varying vec2 kite_TextureCoordv;
uniform sampler2D kite_Texture;
uniform vec4 uTint;
uniform bvec2 uFlags;
uniform int uCount;
void main(void) { gl_FragColor = texture2D(kite_Texture, kite_TextureCoordv) * uTint; }
)") {}
};

TEST_F(FilterProtocolTest, ShaderReadsDeclarationsAndFilesThemByName) {
    auto s = rt::make<TintShader>();
    EXPECT_EQ(s->get_glVertexSource().view(), BitmapFilterShader::DEFAULT_VERTEX);
    EXPECT_TRUE(s->isGenerated_);
    // Construction has already read the sources, so the lookups below need no initGL_ call.
    EXPECT_FALSE(s->glSourceDirty_);

    // Each declaration is a parameter of its element kind, reachable as a field of the same name.
    const char* floats[] = {"kite_Position", "kite_TextureCoord", "kite_Matrix", "kite_TextureSize", "uTint"};
    // Only uTint stands in TintShader's own text; the other four names are found without it
    // declaring them.
    for (const char* name : floats) {
        auto* p = s->floatParameter(name);
        ASSERT_TRUE(p) << name;
        EXPECT_EQ(rt::Reflect::field(rt::Dynamic(s), name).asObject(), p) << name;
    }
    // Vectors are filed by element type, so a bvec2 counts as a bool parameter.
    EXPECT_TRUE(s->boolParameter("uFlags"));
    EXPECT_TRUE(s->intParameter("uCount"));
    ASSERT_EQ(s->inputBitmapData_.size(), 1u);
    EXPECT_EQ(s->texture_.get(), s->input("kite_Texture"));
    EXPECT_EQ(rt::Reflect::field(rt::Dynamic(s), "kite_Texture").asObject(), s->texture_.get());

    // Reading again with unchanged sources keeps the objects and their values; a new source reads anew.
    auto* tint = s->floatParameter("uTint");
    // Two values for a vec4 are kept as given and not padded to four.
    tint->setValues({1, 2});
    s->initGL_();
    EXPECT_EQ(s->floatParameter("uTint"), tint);
    EXPECT_EQ(values(*s, "uTint"), (std::vector<double>{1, 2}));
    s->set_glFragmentSource(rt::String(std::string(BitmapFilterShader::DEFAULT_FRAGMENT)));
    // The pointer in tint is not used past this call, because uTint is no longer among the
    // parameters.
    s->initGL_();
    EXPECT_FALSE(s->floatParameter("uTint"));
    EXPECT_TRUE(s->floatParameter("kite_TextureSize"));
}

TEST_F(FilterProtocolTest, ShaderNotGeneratedKeepsNoFieldsAndPlainShaderHasNoSources) {
    auto s = rt::make<display::Shader>();
    s->set_glVertexSource(rt::String("attribute vec4 aPos;"));
    s->initGL_();
    EXPECT_TRUE(s->floatParameter("aPos"));
    // The parameter exists, but without isGenerated_ it is not published as a field, so reflection
    // yields null.
    EXPECT_TRUE(rt::Reflect::field(rt::Dynamic(s), "aPos").isNull());
    EXPECT_EQ(s->numPasses_, 1);

    // byName owns the instance and shader only borrows it. No arguments are given, so kite_Matrix
    // has to come from the default sources.
    auto byName = rt::Type::createInstance("kite.filters.BitmapFilterShader");
    auto* shader = dynamic_cast<display::Shader*>(byName.get());
    ASSERT_TRUE(shader);
    EXPECT_TRUE(shader->floatParameter("kite_Matrix"));
}

}  // namespace
}  // namespace kite::filters
