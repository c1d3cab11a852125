/*
 * Supplies the shader program for mask drawing and the one-pixel bitmap that can stand in as its
 * texture. Construction hands the two sources to the Shader base, and the slot table ties the
 * shader's input names to the typed fields. The bitmap is shared by the whole process and lives
 * until a registry reset.
 */
#include "kite/display/_internal/Context3DMaskShader.h"

#include "kite/display/BitmapData.h"
#include "kite/display/_internal/DefaultShaderSources.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Registry.h"

namespace kite::display::_internal {

namespace {
rt::Ref<BitmapData> gOpaqueBitmapData;
}

const std::string_view Context3DMaskShader::VERTEX_SOURCE = sources::MASK_VERTEX;
const std::string_view Context3DMaskShader::FRAGMENT_SOURCE = sources::MASK_FRAGMENT;

// Returns a reference to the global itself, so it reads null after a reset; copy the Ref to keep
// the bitmap.
const rt::Ref<BitmapData>& Context3DMaskShader::opaqueBitmapData() {
    if (!gOpaqueBitmapData) gOpaqueBitmapData = rt::make<BitmapData>(1, 1, false, 0);
    return gOpaqueBitmapData;
}

// The base constructor was given nullptr, so the sources enter here.
void Context3DMaskShader::constructed_() { generate_(VERTEX_SOURCE, FRAGMENT_SOURCE); }

std::span<const Shader::Slot> Context3DMaskShader::slots_() const {
    using M = Context3DMaskShader;
    // Static because the returned span only points at the table.
    static const Slot slots[] = {
        {"kite_Position", &storeSlot<M, ShaderParameter_Float, &M::kite_Position>},
        {"kite_TextureCoord", &storeSlot<M, ShaderParameter_Float, &M::kite_TextureCoord>},
        {"kite_Matrix", &storeSlot<M, ShaderParameter_Float, &M::kite_Matrix>},
        {"kite_Texture", &storeSlot<M, ShaderInput, &M::kite_Texture>},
    };
    return slots;
}

void Context3DMaskShader::registerClass() {
    using M = Context3DMaskShader;
    // The bitmap's texture goes with it, before the context of a finished run.
    rt::Registry::addResetHook([] {
        // Disposing first matters if another Ref still holds the bitmap; the null then makes the
        // next opaqueBitmapData call build a new one.
        if (gOpaqueBitmapData) gOpaqueBitmapData->dispose();
        gOpaqueBitmapData = nullptr;
    });
    rt::ClassBuilder<Context3DMaskShader, Shader>("kite.display._internal.Context3DMaskShader")
        .constructor<>()
        .field("kite_Position", &M::kite_Position)
        .field("kite_TextureCoord", &M::kite_TextureCoord)
        .field("kite_Matrix", &M::kite_Matrix)
        .field("kite_Texture", &M::kite_Texture)
        .staticProperty("opaqueBitmapData", &opaqueBitmapData);
}

}  // namespace kite::display::_internal
