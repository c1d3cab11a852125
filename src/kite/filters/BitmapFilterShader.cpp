/*
 * Turns a pair of GLSL sources into a filter shader, with a plain texture copy as the fallback.
 * The constructor stores the sources and then calls regenerate(), which reads the declarations
 * from them.
 */
#include "kite/filters/BitmapFilterShader.h"

#include <string>

#include "runtime/ClassBuilder.h"

namespace kite::filters {

const std::string_view BitmapFilterShader::DEFAULT_VERTEX = R"(attribute vec4 kite_Position;
attribute vec2 kite_TextureCoord;
varying vec2 kite_TextureCoordv;
uniform mat4 kite_Matrix;
uniform vec2 kite_TextureSize;

void main(void) {
    kite_TextureCoordv = kite_TextureCoord;
    gl_Position = kite_Matrix * kite_Position;
}
)";

const std::string_view BitmapFilterShader::DEFAULT_FRAGMENT = R"(varying vec2 kite_TextureCoordv;
uniform sampler2D kite_Texture;
uniform vec2 kite_TextureSize;

void main(void) {
    gl_FragColor = texture2D(kite_Texture, kite_TextureCoordv);
}
)";

BitmapFilterShader::BitmapFilterShader(std::string_view vertex, std::string_view fragment, rt::Ref<rt::Object> code)
    : Shader(std::move(code)) {
    // Each source falls back separately, so a subclass can bring its own fragment program and keep
    // the default vertex program. Both must be in place before regenerate() reads them.
    set_glFragmentSource(rt::String(std::string(fragment.empty() ? DEFAULT_FRAGMENT : fragment)));
    set_glVertexSource(rt::String(std::string(vertex.empty() ? DEFAULT_VERTEX : vertex)));
    regenerate();
}

void BitmapFilterShader::regenerate() {
    isGenerated_ = true;
    initGL_();
}

void BitmapFilterShader::registerClass() {
    // Runtime code can pass only the code object, so a shader made this way runs the default
    // program.
    rt::ClassBuilder<BitmapFilterShader, display::Shader>("kite.filters.BitmapFilterShader")
        .constructor<rt::Ref<rt::Object>>(rt::defaults(rt::Ref<rt::Object>()));
}

}  // namespace kite::filters
