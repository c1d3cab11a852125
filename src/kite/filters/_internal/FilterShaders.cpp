/*
 * Holds the GLSL programs for blurs, halos, colour matrices, convolutions and displacements,
 * together with the small classes that hand them to BitmapFilterShader. A constructor that sets
 * starting uniform values does so before calling regenerate(), and the names it passes must match
 * the uniforms declared in the GLSL text. A blur pass works along the direction of uRadius, so a
 * two-dimensional blur takes separate passes per axis. A halo runs through several programs: alpha
 * is inverted for an inner halo, blurred and tinted, then merged with the object by a combine
 * program or drawn alone.
 */
#include "kite/filters/_internal/FilterShaders.h"

#include "kite/filters/_internal/FilterMath.h"
#include "runtime/ClassBuilder.h"

namespace kite::filters::_internal {

// Keeps the order of the values. An empty initializer list still yields a list object, never null.
rt::Ref<rt::Array> numberList(std::initializer_list<double> values) {
    auto list = rt::make<rt::Array>();
    for (double v : values) list->push(rt::Dynamic(v));
    return list;
}

rt::Ref<display::ShaderParameter_Float::Values> floatValues(const rt::Array* list) {
    // Null stays null, so a caller can tell an absent list from an empty one, which gives a Values
    // object without items.
    if (!list) return nullptr;
    auto values = rt::make<display::ShaderParameter_Float::Values>();
    // Each entry goes through toNumber(), so the items keep the positions of the list while their
    // types may differ from what was stored there.
    for (const auto& v : list->items) values->items.push_back(v.toNumber());
    return values;
}

namespace {

// ---- Blur

constexpr std::string_view BLUR_VERTEX = R"(attribute vec4 kite_Position;
attribute vec2 kite_TextureCoord;
uniform mat4 kite_Matrix;
uniform vec2 uRadius;
uniform vec2 uTextureSize;
varying vec2 vBlurCoords[7];

void main(void) {
    gl_Position = kite_Matrix * kite_Position;
    vec2 r = uRadius / uTextureSize;
    vBlurCoords[0] = kite_TextureCoord - r;
    vBlurCoords[1] = kite_TextureCoord - r * 0.75;
    vBlurCoords[2] = kite_TextureCoord - r * 0.5;
    vBlurCoords[3] = kite_TextureCoord;
    vBlurCoords[4] = kite_TextureCoord + r * 0.5;
    vBlurCoords[5] = kite_TextureCoord + r * 0.75;
    vBlurCoords[6] = kite_TextureCoord + r;
}
)";

constexpr std::string_view BLUR_FRAGMENT = R"(uniform sampler2D kite_Texture;
varying vec2 vBlurCoords[7];

void main(void) {
    vec4 sum = vec4(0.0);
    sum += texture2D(kite_Texture, vBlurCoords[0]) * 0.00443;
    sum += texture2D(kite_Texture, vBlurCoords[1]) * 0.05399;
    sum += texture2D(kite_Texture, vBlurCoords[2]) * 0.24197;
    sum += texture2D(kite_Texture, vBlurCoords[3]) * 0.39894;
    sum += texture2D(kite_Texture, vBlurCoords[4]) * 0.24197;
    sum += texture2D(kite_Texture, vBlurCoords[5]) * 0.05399;
    sum += texture2D(kite_Texture, vBlurCoords[6]) * 0.00443;
    gl_FragColor = sum;
}
)";

// ---- Halo (glow and drop shadow)

constexpr std::string_view INVERT_ALPHA_VERTEX = R"(attribute vec4 kite_Position;
attribute vec2 kite_TextureCoord;
uniform mat4 kite_Matrix;
varying vec2 vTexCoord;

void main(void) {
    gl_Position = kite_Matrix * kite_Position;
    vTexCoord = kite_TextureCoord;
}
)";

// Turns the outside of the object into the opaque part, so that blurring it afterwards spreads
// coverage inwards from the edge. An alpha of 0.25 becomes 0.75. The colour passes through without
// being premultiplied again, which does no harm ahead of the alpha blur, since that reads only the
// alpha channel.
constexpr std::string_view INVERT_ALPHA_FRAGMENT = R"(uniform sampler2D kite_Texture;
varying vec2 vTexCoord;

void main(void) {
    vec4 t = texture2D(kite_Texture, vTexCoord);
    gl_FragColor = vec4(t.rgb, 1.0 - t.a);
}
)";

// Six offset taps and the centre, which has a varying of its own. The offsets are those of the
// plain blur, but the pixel radius is divided by kite_TextureSize instead of a uniform that the
// class fills itself.
constexpr std::string_view BLUR_ALPHA_VERTEX = R"(attribute vec4 kite_Position;
attribute vec2 kite_TextureCoord;
uniform mat4 kite_Matrix;
uniform vec2 kite_TextureSize;
uniform vec2 uRadius;
varying vec2 vTexCoord;
varying vec2 vBlurCoords[6];

void main(void) {
    gl_Position = kite_Matrix * kite_Position;
    vTexCoord = kite_TextureCoord;
    vec2 r = uRadius / kite_TextureSize;
    vBlurCoords[0] = kite_TextureCoord - r;
    vBlurCoords[1] = kite_TextureCoord - r * 0.75;
    vBlurCoords[2] = kite_TextureCoord - r * 0.5;
    vBlurCoords[3] = kite_TextureCoord + r * 0.5;
    vBlurCoords[4] = kite_TextureCoord + r * 0.75;
    vBlurCoords[5] = kite_TextureCoord + r;
}
)";

// The weighted alpha is multiplied by uStrength and clamped before tinting: 0.4 at strength 2
// gives 0.8, while strength 3 gives 1.2 and is cut to 1. The whole of uColor is scaled, so colour
// and alpha fade together. As the next pass reads the alpha written here, strength and the alpha
// of uColor compound over a chain: two passes with alpha 0.5 and strength 1 leave a solid area at
// about 0.25.
constexpr std::string_view BLUR_ALPHA_FRAGMENT = R"(uniform sampler2D kite_Texture;
uniform vec4 uColor;
uniform float uStrength;
varying vec2 vTexCoord;
varying vec2 vBlurCoords[6];

void main(void) {
    float a = 0.39894 * texture2D(kite_Texture, vTexCoord).a;
    a += 0.00443 * texture2D(kite_Texture, vBlurCoords[0]).a;
    a += 0.05399 * texture2D(kite_Texture, vBlurCoords[1]).a;
    a += 0.24197 * texture2D(kite_Texture, vBlurCoords[2]).a;
    a += 0.24197 * texture2D(kite_Texture, vBlurCoords[3]).a;
    a += 0.05399 * texture2D(kite_Texture, vBlurCoords[4]).a;
    a += 0.00443 * texture2D(kite_Texture, vBlurCoords[5]).a;
    gl_FragColor = uColor * clamp(a * uStrength, 0.0, 1.0);
}
)";

// Packs two coordinate pairs into one varying: xy for the object, zw for the halo. The offset is
// subtracted because moving an image forwards means reading from further back: with offset (4, 0),
// the pixel at x = 10 shows the halo from x = 6.
constexpr std::string_view COMBINE_VERTEX = R"(attribute vec4 kite_Position;
attribute vec2 kite_TextureCoord;
uniform mat4 kite_Matrix;
uniform vec2 kite_TextureSize;
uniform vec2 offset;
varying vec4 textureCoords;

void main(void) {
    gl_Position = kite_Matrix * kite_Position;
    textureCoords = vec4(kite_TextureCoord, kite_TextureCoord - offset / kite_TextureSize);
}
)";

// The four combine programs differ only in the line that writes the colour.
#define KITE_COMBINE_FRAGMENT(body)                                                                                    \
    "uniform sampler2D kite_Texture;\n"                                                                                \
    "uniform sampler2D sourceBitmap;\n"                                                                                \
    "varying vec4 textureCoords;\n\n"                                                                                  \
    "void main(void) {\n"                                                                                              \
    "    vec4 src = texture2D(sourceBitmap, textureCoords.xy);\n"                                                      \
    "    vec4 glow = texture2D(kite_Texture, textureCoords.zw);\n"                                                     \
    "    gl_FragColor = " body ";\n"                                                                                   \
    "}\n"

// Premultiplied source-over: the object lies on the halo, which shows through only as far as the
// object is transparent. At a source alpha of 0.25, three quarters of the halo is added.
constexpr std::string_view COMBINE_FRAGMENT = KITE_COMBINE_FRAGMENT("src + glow * (1.0 - src.a)");
// The same halo share as above without the object, so fully opaque source pixels come out empty.
constexpr std::string_view COMBINE_KNOCKOUT_FRAGMENT = KITE_COMBINE_FRAGMENT("glow * (1.0 - src.a)");
// The halo lies on the object but is confined to its shape, as the source alpha is written back
// unchanged. With a source alpha of 0.5 under an opaque halo, the object's colour vanishes and
// half of the halo's colour is added, which still fits an alpha of 0.5.
constexpr std::string_view INNER_COMBINE_FRAGMENT =
    KITE_COMBINE_FRAGMENT("vec4(src.rgb * (1.0 - glow.a) + glow.rgb * src.a, src.a)");
// Only the halo within the object's shape remains: colour and alpha are both scaled by the source
// alpha, so the result stays premultiplied.
constexpr std::string_view INNER_COMBINE_KNOCKOUT_FRAGMENT = KITE_COMBINE_FRAGMENT("glow * src.a");
#undef KITE_COMBINE_FRAGMENT

// Shares the combine vertex program and its varying, hence the zw pair: xy would give the
// unshifted position.
constexpr std::string_view HIDE_FRAGMENT = R"(uniform sampler2D kite_Texture;
uniform sampler2D sourceBitmap;
varying vec4 textureCoords;

void main(void) {
    gl_FragColor = texture2D(kite_Texture, textureCoords.zw);
}
)";

// ---- Colour matrix. Straight colour after clamping, so that both forms clamp each channel before
// premultiplying and a result never holds more colour than alpha.

constexpr std::string_view COLOR_MATRIX_FRAGMENT = R"(varying vec2 kite_TextureCoordv;
uniform sampler2D kite_Texture;
uniform mat4 uMultipliers;
uniform vec4 uOffsets;

void main(void) {
    vec4 color = texture2D(kite_Texture, kite_TextureCoordv);
    if (color.a == 0.0) {
        gl_FragColor = vec4(0.0, 0.0, 0.0, 0.0);
    } else {
        color = vec4(color.rgb / color.a, color.a);
        color = clamp(uOffsets + color * uMultipliers, 0.0, 1.0);
        gl_FragColor = vec4(color.rgb * color.a, color.a);
    }
}
)";

// ---- Convolution. Nine varyings: more than the eight vectors GL ES 2 guarantees, within GL ES 3's.

constexpr std::string_view CONVOLUTION_VERTEX = R"(attribute vec4 kite_Position;
attribute vec2 kite_TextureCoord;
uniform mat4 kite_Matrix;
uniform vec2 kite_TextureSize;
varying vec2 vBlurCoords[9];

void main(void) {
    vec2 r = vec2(1.0, 1.0) / kite_TextureSize;
    vec2 t = kite_TextureCoord;
    vBlurCoords[0] = t + r * vec2(-1.0, -1.0);
    vBlurCoords[1] = t + r * vec2(0.0, -1.0);
    vBlurCoords[2] = t + r * vec2(1.0, -1.0);
    vBlurCoords[3] = t + r * vec2(-1.0, 0.0);
    vBlurCoords[4] = t;
    vBlurCoords[5] = t + r * vec2(1.0, 0.0);
    vBlurCoords[6] = t + r * vec2(-1.0, 1.0);
    vBlurCoords[7] = t + r * vec2(0.0, 1.0);
    vBlurCoords[8] = t + r * vec2(1.0, 1.0);
    gl_Position = kite_Matrix * kite_Position;
}
)";

// With uPreserveAlpha the straight colours are convolved and the result is premultiplied by the centre's
// alpha, so that no colour exceeds the alpha it keeps; without it the premultiplied samples are.
constexpr std::string_view CONVOLUTION_FRAGMENT = R"(varying vec2 vBlurCoords[9];
uniform sampler2D kite_Texture;
uniform float uBias;
uniform mat3 uConvoMatrix;
uniform float uDivisor;
uniform bool uPreserveAlpha;

vec4 tap(vec2 coord) {
    vec4 c = texture2D(kite_Texture, coord);
    if (uPreserveAlpha) c.rgb = c.a > 0.0 ? c.rgb / c.a : vec3(0.0);
    return c;
}

void main(void) {
    vec4 centre = texture2D(kite_Texture, vBlurCoords[4]);
    vec4 c = tap(vBlurCoords[0]) * uConvoMatrix[0][0];
    c += tap(vBlurCoords[1]) * uConvoMatrix[0][1];
    c += tap(vBlurCoords[2]) * uConvoMatrix[0][2];
    c += tap(vBlurCoords[3]) * uConvoMatrix[1][0];
    c += tap(vBlurCoords[4]) * uConvoMatrix[1][1];
    c += tap(vBlurCoords[5]) * uConvoMatrix[1][2];
    c += tap(vBlurCoords[6]) * uConvoMatrix[2][0];
    c += tap(vBlurCoords[7]) * uConvoMatrix[2][1];
    c += tap(vBlurCoords[8]) * uConvoMatrix[2][2];
    if (uDivisor > 0.0) c /= uDivisor;
    c += vec4(uBias, uBias, uBias, uBias);
    if (uPreserveAlpha) c = vec4(clamp(c.rgb, 0.0, 1.0) * centre.a, centre.a);
    gl_FragColor = c;
}
)";

// ---- Displacement map. The map is read as straight colour, as the CPU form reads it.

constexpr std::string_view DISPLACEMENT_VERTEX = R"(uniform mat4 kite_Matrix;
uniform vec2 mapTextureCoordsOffset;
attribute vec4 kite_Position;
attribute vec2 kite_TextureCoord;
varying vec2 kite_TextureCoordV;
varying vec2 mapTextureCoords;

void main(void) {
    gl_Position = kite_Matrix * kite_Position;
    kite_TextureCoordV = kite_TextureCoord;
    mapTextureCoords = kite_TextureCoord - mapTextureCoordsOffset;
}
)";

// Dividing by map.a is skipped at zero alpha to avoid a division by zero. In m * uDisplacements
// the vector stands on the left, so d.x is the product of m with the first column and d.y with the
// second; d.z and d.w are ignored. The shift is added to texture coordinates, not pixels, so the
// matrix must already be scaled by the texture size. For an opaque map pixel, a red of 0.75 less
// an offset of 0.5, times a factor of 0.2, moves the sample by 0.05 of the width.
constexpr std::string_view DISPLACEMENT_FRAGMENT = R"(uniform sampler2D kite_Texture;
uniform sampler2D mapTexture;
uniform vec4 uOffsets;
uniform mat4 uDisplacements;
varying vec2 kite_TextureCoordV;
varying vec2 mapTextureCoords;

void main(void) {
    vec4 map = texture2D(mapTexture, mapTextureCoords);
    if (map.a > 0.0) map.rgb /= map.a;
    vec4 m = (map - uOffsets) * vec4(map.a, map.a, 1.0, 1.0);
    vec4 d = m * uDisplacements;
    gl_FragColor = texture2D(kite_Texture, kite_TextureCoordV + d.xy);
}
)";

}  // namespace

// A zero radius puts all seven taps on the same texel. uTextureSize is left to update_, because no
// raster is known yet.
BlurShader::BlurShader() : BitmapFilterShader(BLUR_VERTEX, BLUR_FRAGMENT) {
    floatParameter("uRadius")->setValues({0, 0});
    regenerate();
}

// Looks up the size anew at each update, since the raster bound to this shared shader can change
// between draws. Both the texture and its input may be null, in which case the size is written as
// 0 × 0.
void BlurShader::update_() {
    display::BitmapData* raster = texture_ ? texture_->input.get() : nullptr;
    floatParameter("uTextureSize")->setValues({raster ? double(raster->width) : 0.0, raster ? double(raster->height) : 0.0});
    // Comes last, so that the base class works with the size of the current raster and not with
    // that of the previous one.
    BitmapFilterShader::update_();
}

InvertAlphaShader::InvertAlphaShader() : BitmapFilterShader(INVERT_ALPHA_VERTEX, INVERT_ALPHA_FRAGMENT) {}

// With uColor at zero a pass writes fully transparent pixels, so a colour must be set before
// anything shows. Strength 1 leaves the blurred alpha unscaled.
BlurAlphaShader::BlurAlphaShader() : BitmapFilterShader(BLUR_ALPHA_VERTEX, BLUR_ALPHA_FRAGMENT) {
    floatParameter("uRadius")->setValues({0, 0});
    floatParameter("uColor")->setValues({0, 0, 0, 0});
    floatParameter("uStrength")->setValues({1});
    regenerate();
}

// A zero offset makes both coordinate pairs equal, so the halo sits exactly on the object until a
// filter shifts it. The other shaders built on COMBINE_VERTEX start the same way.
CombineShader::CombineShader() : BitmapFilterShader(COMBINE_VERTEX, COMBINE_FRAGMENT) {
    floatParameter("offset")->setValues({0, 0});
    regenerate();
}

CombineKnockoutShader::CombineKnockoutShader() : BitmapFilterShader(COMBINE_VERTEX, COMBINE_KNOCKOUT_FRAGMENT) {
    floatParameter("offset")->setValues({0, 0});
    regenerate();
}

InnerCombineShader::InnerCombineShader() : BitmapFilterShader(COMBINE_VERTEX, INNER_COMBINE_FRAGMENT) {
    floatParameter("offset")->setValues({0, 0});
    regenerate();
}

InnerCombineKnockoutShader::InnerCombineKnockoutShader()
    : BitmapFilterShader(COMBINE_VERTEX, INNER_COMBINE_KNOCKOUT_FRAGMENT) {
    floatParameter("offset")->setValues({0, 0});
    regenerate();
}

// Needs `offset` like the combine shaders, as it runs the same vertex program.
HideShader::HideShader() : BitmapFilterShader(COMBINE_VERTEX, HIDE_FRAGMENT) {
    floatParameter("offset")->setValues({0, 0});
    regenerate();
}

// Starts as the identity matrix with zero offsets, which leaves colours unchanged until init loads
// others.
ColorMatrixShader::ColorMatrixShader() : BitmapFilterShader({}, COLOR_MATRIX_FRAGMENT) {
    floatParameter("uMultipliers")->setValues({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    floatParameter("uOffsets")->setValues({0, 0, 0, 0});
    regenerate();
}

// Splits a matrix of four rows of five into the 4 × 4 factors and the column of offsets. A null
// list counts as all zeros, which draws every pixel transparent.
void ColorMatrixShader::init(const rt::Array* m) {
    auto e = [m](int32_t i) { return entry(m, i); };
    // Indices 4, 9, 14 and 19 are skipped because they hold the offsets. Each group of four fills
    // one matrix column, and the shader's color * uMultipliers multiplies the colour by columns,
    // so the rows must go in as they are, without transposing.
    floatParameter("uMultipliers")->setValues({e(0), e(1), e(2), e(3), e(5), e(6), e(7), e(8), e(10), e(11), e(12),
                                           e(13), e(15), e(16), e(17), e(18)});
    // The list gives offsets on the 0 to 255 scale, the shader adds them to channels of 0 to 1. A
    // red row of 0.5, 0, 0, 0, 51 turns a red of 1 into 0.5 + 0.2 = 0.7.
    floatParameter("uOffsets")->setValues({e(4) / 255, e(9) / 255, e(14) / 255, e(19) / 255});
}

// uConvoMatrix gets no starting value, so it must be loaded before a draw. The shader pairs
// uConvoMatrix[0] with the row of samples at y - 1, so a kernel listed row by row can be passed on
// unchanged. The division is done only for a divisor above 0.
ConvolutionShader::ConvolutionShader() : BitmapFilterShader(CONVOLUTION_VERTEX, CONVOLUTION_FRAGMENT) {
    floatParameter("uDivisor")->setValues({1.0});
    floatParameter("uBias")->setValues({0.0});
    boolParameter("uPreserveAlpha")->setValues({true});
    regenerate();
}

// Sets no starting values: the map, its offset, uOffsets and uDisplacements all have to be
// supplied before the first draw.
DisplacementMapShader::DisplacementMapShader() : BitmapFilterShader(DISPLACEMENT_VERTEX, DISPLACEMENT_FRAGMENT) {}

// The registered name follows the filter that the shader belongs to, not the C++ namespace, so
// moving or renaming the C++ class must leave this string alone.
void BlurShader::registerClass() {
    rt::ClassBuilder<BlurShader, BitmapFilterShader>("kite.filters._BlurFilter.BlurShader").constructor<>();
}
void InvertAlphaShader::registerClass() {
    rt::ClassBuilder<InvertAlphaShader, BitmapFilterShader>("kite.filters._GlowFilter.InvertAlphaShader")
        .constructor<>();
}
void BlurAlphaShader::registerClass() {
    rt::ClassBuilder<BlurAlphaShader, BitmapFilterShader>("kite.filters._GlowFilter.BlurAlphaShader").constructor<>();
}
// The combine shaders are registered under the glow filter's name although drop shadows use the
// halo programs too.
void CombineShader::registerClass() {
    rt::ClassBuilder<CombineShader, BitmapFilterShader>("kite.filters._GlowFilter.CombineShader").constructor<>();
}
void CombineKnockoutShader::registerClass() {
    rt::ClassBuilder<CombineKnockoutShader, BitmapFilterShader>("kite.filters._GlowFilter.CombineKnockoutShader")
        .constructor<>();
}
void InnerCombineShader::registerClass() {
    rt::ClassBuilder<InnerCombineShader, BitmapFilterShader>("kite.filters._GlowFilter.InnerCombineShader")
        .constructor<>();
}
void InnerCombineKnockoutShader::registerClass() {
    rt::ClassBuilder<InnerCombineKnockoutShader, BitmapFilterShader>(
        "kite.filters._GlowFilter.InnerCombineKnockoutShader")
        .constructor<>();
}
void HideShader::registerClass() {
    rt::ClassBuilder<HideShader, BitmapFilterShader>("kite.filters._DropShadowFilter.HideShader").constructor<>();
}
// Exposes init as well, so that the matrix can also be loaded by calling the method by name.
void ColorMatrixShader::registerClass() {
    rt::ClassBuilder<ColorMatrixShader, BitmapFilterShader>("kite.filters._ColorMatrixFilter.ColorMatrixShader")
        .constructor<>()
        .method("init", &ColorMatrixShader::init);
}
void ConvolutionShader::registerClass() {
    rt::ClassBuilder<ConvolutionShader, BitmapFilterShader>("kite.filters._ConvolutionFilter.ConvolutionShader")
        .constructor<>();
}
void DisplacementMapShader::registerClass() {
    rt::ClassBuilder<DisplacementMapShader, BitmapFilterShader>(
        "kite.filters._DisplacementMapFilter.DisplacementMapShader")
        .constructor<>();
}

}  // namespace kite::filters::_internal
