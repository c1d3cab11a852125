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
    EXPECT_EQ(f->applyFilter_(dest, source, geom::Rectangle(0, 0, 2, 1), geom::Point()), source);
    EXPECT_EQ(pixels(*source), before);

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
uniform lowp vec4 uTint, uOther; // uniform float uCommented;
/* uniform float uBlock; */
uniform bvec2 uFlags;
uniform int uCount[3];
void main(void) { gl_FragColor = texture2D(kite_Texture, kite_TextureCoordv) * uTint; }
)") {}
};

TEST_F(FilterProtocolTest, ShaderReadsDeclarationsAndFilesThemByName) {
    auto s = rt::make<TintShader>();
    EXPECT_EQ(s->get_glVertexSource().view(), BitmapFilterShader::DEFAULT_VERTEX);
    EXPECT_TRUE(s->isGenerated_);
    EXPECT_FALSE(s->glSourceDirty_);

    struct Case {
        const char* name;
        display::ShaderValueKind kind;
        int32_t components;
        bool attribute;
    } cases[] = {
        {"kite_Position", display::ShaderValueKind::FLOAT, 4, true},
        {"kite_TextureCoord", display::ShaderValueKind::FLOAT, 2, true},
        {"kite_Matrix", display::ShaderValueKind::FLOAT, 16, false},
        {"kite_TextureSize", display::ShaderValueKind::FLOAT, 2, false},
        {"uTint", display::ShaderValueKind::FLOAT, 4, false},
        {"uOther", display::ShaderValueKind::FLOAT, 4, false},
        {"uFlags", display::ShaderValueKind::BOOL, 2, false},
        {"uCount", display::ShaderValueKind::INT, 1, false},
    };
    ASSERT_EQ(s->parameters().size(), std::size(cases));
    for (auto& c : cases) {
        auto* p = s->parameter(c.name);
        ASSERT_TRUE(p) << c.name;
        EXPECT_EQ(p->kind, c.kind) << c.name;
        EXPECT_EQ(p->components, c.components) << c.name;
        EXPECT_EQ(p->attribute, c.attribute) << c.name;
        EXPECT_EQ(rt::Reflect::field(rt::Dynamic(s), c.name).asObject(), p) << c.name;
    }
    EXPECT_FALSE(s->parameter("uCommented"));
    EXPECT_FALSE(s->parameter("uBlock"));
    ASSERT_EQ(s->inputs().size(), 1u);
    EXPECT_EQ(s->texture_.get(), s->input("kite_Texture"));
    EXPECT_EQ(rt::Reflect::field(rt::Dynamic(s), "kite_Texture").asObject(), s->texture_.get());

    // Reading again with unchanged sources keeps the objects and their values; a new source reads anew.
    auto* tint = s->parameter("uTint");
    tint->setNumbers({1, 2});
    s->initGL_();
    EXPECT_EQ(s->parameter("uTint"), tint);
    EXPECT_EQ(values(*s, "uTint"), (std::vector<double>{1, 2}));
    s->set_glFragmentSource(rt::String(std::string(BitmapFilterShader::DEFAULT_FRAGMENT)));
    s->initGL_();
    EXPECT_FALSE(s->parameter("uTint"));
    EXPECT_TRUE(s->parameter("kite_TextureSize"));
}

TEST_F(FilterProtocolTest, ShaderNotGeneratedKeepsNoFieldsAndPlainShaderHasNoSources) {
    auto s = rt::make<display::Shader>();
    s->set_glVertexSource(rt::String("attribute vec4 aPos;"));
    s->initGL_();
    EXPECT_TRUE(s->parameter("aPos"));
    EXPECT_TRUE(rt::Reflect::field(rt::Dynamic(s), "aPos").isNull());
    EXPECT_EQ(s->numPasses_, 1);

    auto byName = rt::Type::createInstance("kite.filters.BitmapFilterShader");
    auto* shader = dynamic_cast<display::Shader*>(byName.get());
    ASSERT_TRUE(shader);
    EXPECT_TRUE(shader->parameter("kite_Matrix"));
}

}  // namespace
}  // namespace kite::filters
