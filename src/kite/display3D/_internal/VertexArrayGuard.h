#pragma once
// What the context asks of its current display shader right before a draw: switch off the attribute arrays
// that the shader enabled for a source set elsewhere when no vertex buffer of this draw points at them
// (ES checks no array bounds, and an array without a buffer reads from address 0).
#include <cstdint>

namespace kite::display3D::_internal {

class VertexArrayGuard {
public:
    // `pointed` has bit n set for every attribute location n that setVertexBufferAt pointed at a buffer
    // since the shader's last update.
    virtual void guardVertexArrays_(uint64_t pointed) = 0;

protected:
    ~VertexArrayGuard() = default;
};

}  // namespace kite::display3D::_internal
