// The GL version-string reader: any bytes give a type and a finite version.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plat/graphics/_internal/NativeOpenGLRenderContext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using plat::graphics::_internal::NativeOpenGLRenderContext;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    rt::String type = NativeOpenGLRenderContext::typeOf(text);
    double version = NativeOpenGLRenderContext::versionOf(text);
    if (!(type == "opengl" || type == "opengles") || std::isnan(version) || version < 0) std::abort();
    return 0;
}
