#include "kite/display/_internal/ShaderBuffer.h"

#include "kite/display/BitmapData.h"
#include "runtime/ClassBuilder.h"

namespace kite::display::_internal {

void ShaderBuffer::update(const rt::Ref<rt::Object>&) {
    // Shaders hold no inputs of their own yet, so every snapshot is the empty one.
    inputCount = 0;
    inputs.clear();
    inputWrap.clear();
    inputFilter.clear();
}

void ShaderBuffer::registerClass() {
    rt::ClassBuilder<ShaderBuffer>("kite.display._internal.ShaderBuffer")
        .constructor<>()
        .field("inputCount", &ShaderBuffer::inputCount)
        .method("update", &ShaderBuffer::update);
}

}  // namespace kite::display::_internal
