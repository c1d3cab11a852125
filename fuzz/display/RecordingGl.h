#pragma once
// A Stage3D context over a GL interface that only records (no GL context), for the targets that run the
// GPU renderer: its calls are kept as text, and its failed programs are logged quietly, not thrown. Its back
// buffer has the frame's size, as the stage sizes its own context before the first frame.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kite/display/Stage.h"
#include "kite/display3D/Context3D.h"
#include "plat/graphics/_internal/NativeOpenGLRenderContext.h"

namespace fuzz {

inline rt::Ref<kite::display3D::Context3D> recordingContext(int32_t width, int32_t height) {
    auto context = rt::make<kite::display3D::Context3D>(static_cast<kite::display::Stage*>(nullptr));
    context->gl = rt::make<plat::graphics::_internal::NativeOpenGLRenderContext>("OpenGL ES 3.0 Mesa");
    context->gl->contextLost_();
    context->gl->record_ = std::make_shared<std::vector<std::string>>();
    context->configureBackBuffer(width, height, 0, true);
    return context;
}

}  // namespace fuzz
