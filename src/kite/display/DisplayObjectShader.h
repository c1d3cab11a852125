#pragma once
// The default shader of textured quads (bitmaps and cached bitmaps): the sampler "kite_Texture" under the
// renderer's alpha and colour transform.
#include <span>
#include <string_view>

#include "kite/display/_internal/QuadShader.h"

namespace kite::display {

class DisplayObjectShader : public _internal::QuadShader {
public:
    explicit DisplayObjectShader(rt::Ref<rt::Object> code = nullptr) : QuadShader(std::move(code)) {}

    static const std::string_view VERTEX_SOURCE;
    static const std::string_view FRAGMENT_SOURCE;

    rt::Ref<ShaderInput> kite_Texture;

    void constructed_() override;
    std::span<const Slot> slots_() const override;

    static void registerClass();
};

}  // namespace kite::display
