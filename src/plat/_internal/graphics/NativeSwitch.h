#pragma once
// Stand-in for the platform layer's switch for native calls (on from start-up) until the system services
// provide it: the PNG and JPEG encoders and the file decoder of images return their empty result while it
// is off. The image registration resets it to on.

namespace plat::_internal::graphics {

struct NativeSwitch {
    static inline bool enabled = true;
};

}  // namespace plat::_internal::graphics
