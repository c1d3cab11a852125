#pragma once
// The uniforms of one constant bank of a program: which uniform covers each register, which changed, and
// an upload of only those before a draw.
#include <cstdint>
#include <vector>

#include "kite/display3D/Uniform.h"

namespace kite::display3D {

class UniformMap : public rt::Object {
public:
    // Sorts the uniforms by register, builds the lookup, marks everything dirty.
    explicit UniformMap(std::vector<rt::Ref<Uniform>> uniforms);

    bool allDirty_ = true;
    bool anyDirty_ = true;
    std::vector<Uniform*> registerLookup_;  // the uniforms are held by uniforms_
    std::vector<rt::Ref<Uniform>> uniforms_;

    void markAllDirty();
    void markDirty(int32_t start, int32_t count);
    void flush();

    static void registerClass();
};

}  // namespace kite::display3D
