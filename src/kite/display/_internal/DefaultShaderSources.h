#pragma once
// The GLSL ES sources of the renderer's default shaders, without precision header.
#include <string_view>

namespace kite::display::_internal::sources {

// The vertex stage of the display-object and graphics shaders: alpha and texture coordinate passed on,
// the colour transform only while it is on (offsets given in 0 to 255 units).
inline constexpr std::string_view QUAD_VERTEX = R"(attribute float kite_Alpha;
attribute vec4 kite_ColorMultiplier;
attribute vec4 kite_ColorOffset;
attribute vec4 kite_Position;
attribute vec2 kite_TextureCoord;

varying float kite_Alphav;
varying vec4 kite_ColorMultiplierv;
varying vec4 kite_ColorOffsetv;
varying vec2 kite_TextureCoordv;

uniform mat4 kite_Matrix;
uniform bool kite_HasColorTransform;
uniform vec2 kite_TextureSize;

void main(void) {

	kite_Alphav = kite_Alpha;
	kite_TextureCoordv = kite_TextureCoord;

	if (kite_HasColorTransform) {

		kite_ColorMultiplierv = kite_ColorMultiplier;
		kite_ColorOffsetv = kite_ColorOffset / 255.0;

	}

	gl_Position = kite_Matrix * kite_Position;

})";

// The fragment stage over premultiplied texels: transparent black for alpha 0; under a colour transform
// un-premultiplied, multiplied (alpha by 1), offset, clamped and premultiplied again; times the alpha.
#define KITE_QUAD_FRAGMENT(DECLARATIONS, SAMPLER) \
    "varying float kite_Alphav;\n" \
    "varying vec4 kite_ColorMultiplierv;\n" \
    "varying vec4 kite_ColorOffsetv;\n" \
    "varying vec2 kite_TextureCoordv;\n" \
    "\n" \
    "uniform bool kite_HasColorTransform;\n" \
    DECLARATIONS \
    "\n" \
    "void main(void) {\n" \
    "\n" \
    "\tvec4 color = texture2D (" SAMPLER ", kite_TextureCoordv);\n" \
    "\n" \
    "\tif (color.a == 0.0) {\n" \
    "\n" \
    "\t\tgl_FragColor = vec4 (0.0, 0.0, 0.0, 0.0);\n" \
    "\n" \
    "\t} else if (kite_HasColorTransform) {\n" \
    "\n" \
    "\t\tcolor = vec4 (color.rgb / color.a, color.a);\n" \
    "\n" \
    "\t\tmat4 colorMultiplier = mat4 (0);\n" \
    "\t\tcolorMultiplier[0][0] = kite_ColorMultiplierv.x;\n" \
    "\t\tcolorMultiplier[1][1] = kite_ColorMultiplierv.y;\n" \
    "\t\tcolorMultiplier[2][2] = kite_ColorMultiplierv.z;\n" \
    "\t\tcolorMultiplier[3][3] = 1.0; // kite_ColorMultiplierv.w;\n" \
    "\n" \
    "\t\tcolor = clamp (kite_ColorOffsetv + (color * colorMultiplier), 0.0, 1.0);\n" \
    "\n" \
    "\t\tif (color.a > 0.0) {\n" \
    "\n" \
    "\t\t\tgl_FragColor = vec4 (color.rgb * color.a * kite_Alphav, color.a * kite_Alphav);\n" \
    "\n" \
    "\t\t} else {\n" \
    "\n" \
    "\t\t\tgl_FragColor = vec4 (0.0, 0.0, 0.0, 0.0);\n" \
    "\n" \
    "\t\t}\n" \
    "\n" \
    "\t} else {\n" \
    "\n" \
    "\t\tgl_FragColor = color * kite_Alphav;\n" \
    "\n" \
    "\t}\n" \
    "\n" \
    "}"

inline constexpr std::string_view DISPLAY_FRAGMENT = KITE_QUAD_FRAGMENT(
    "uniform sampler2D kite_Texture;\nuniform vec2 kite_TextureSize;\n", "kite_Texture");
inline constexpr std::string_view GRAPHICS_FRAGMENT = KITE_QUAD_FRAGMENT(
    "uniform vec2 kite_TextureSize;\nuniform sampler2D bitmap;\n", "bitmap");

#undef KITE_QUAD_FRAGMENT

inline constexpr std::string_view MASK_VERTEX = R"(attribute vec4 kite_Position;
attribute vec2 kite_TextureCoord;
varying vec2 kite_TextureCoordv;

uniform mat4 kite_Matrix;

void main(void) {

	kite_TextureCoordv = kite_TextureCoord;

	gl_Position = kite_Matrix * kite_Position;

})";

inline constexpr std::string_view MASK_FRAGMENT = R"(varying vec2 kite_TextureCoordv;

uniform sampler2D kite_Texture;

void main(void) {

	vec4 color = texture2D (kite_Texture, kite_TextureCoordv);

	if (color.a == 0.0) {

		discard;

	} else {

		gl_FragColor = color;

	}

})";

}  // namespace kite::display::_internal::sources
