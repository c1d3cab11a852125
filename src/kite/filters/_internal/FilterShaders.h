#pragma once
// The filter shaders: each is a BitmapFilterShader with its own GLSL ES 1.00 program, shared by every
// filter of its class, whose filter writes the uniforms of a pass right before the pass is drawn.
#include "kite/filters/BitmapFilterShader.h"

namespace kite::filters::_internal {

// Seven-tap one-dimensional blur of all four channels along uRadius (pixels); uTextureSize comes from
// the bound raster at each draw.
class BlurShader : public BitmapFilterShader {
public:
    BlurShader();
    void update_() override;
    static void registerClass();
};

// Alpha inverted, colour kept: the first pass of an inner halo.
class InvertAlphaShader : public BitmapFilterShader {
public:
    InvertAlphaShader();
    static void registerClass();
};

// Six-tap blur of alpha alone, scaled by uStrength, clamped and tinted by uColor.
class BlurAlphaShader : public BitmapFilterShader {
public:
    BlurAlphaShader();
    static void registerClass();
};

// The final halo passes: the unfiltered object (sourceBitmap) and the halo shifted by `offset` pixels.
class CombineShader : public BitmapFilterShader {
public:
    CombineShader();
    static void registerClass();
};
class CombineKnockoutShader : public BitmapFilterShader {
public:
    CombineKnockoutShader();
    static void registerClass();
};
class InnerCombineShader : public BitmapFilterShader {
public:
    InnerCombineShader();
    static void registerClass();
};
class InnerCombineKnockoutShader : public BitmapFilterShader {
public:
    InnerCombineKnockoutShader();
    static void registerClass();
};
// The shifted shadow alone.
class HideShader : public BitmapFilterShader {
public:
    HideShader();
    static void registerClass();
};

// Straight colour times a 4 × 4 matrix plus offsets, premultiplied again.
class ColorMatrixShader : public BitmapFilterShader {
public:
    ColorMatrixShader();
    // Loads the 20-entry colour matrix (missing entries 0) into uMultipliers and uOffsets.
    void init(const rt::Array* matrix);
    static void registerClass();
};

// 3 × 3 convolution with divisor and bias.
class ConvolutionShader : public BitmapFilterShader {
public:
    ConvolutionShader();
    static void registerClass();
};

// Samples the raster at an offset read from mapTexture.
class DisplacementMapShader : public BitmapFilterShader {
public:
    DisplacementMapShader();
    static void registerClass();
};

}  // namespace kite::filters::_internal
