// Uniforms and uniform maps.
#include <algorithm>

#include "kite/display3D/Context3D.h"
#include "kite/display3D/Uniform.h"
#include "kite/display3D/UniformMap.h"
#include "runtime/ClassBuilder.h"

namespace kite::display3D {

using GL = plat::graphics::_internal::NativeOpenGLRenderContext;

Uniform::Uniform(Context3D* c) : context(rt::WeakRef<Context3D>(c)) {}

// Sends nothing when the context is gone, has no GL object, or regIndex lies outside the 128
// registers of a bank. It reads isDirty nowhere and leaves it set; UniformMap::flush decides which
// uniforms to send and clears the flag.
void Uniform::flush() {
    auto c = context.lock();
    if (!c || !c->gl || regIndex < 0 || regIndex >= 128) return;
    GL& gl = *c->gl;
    int32_t offset = regIndex * 4;
    int32_t registersLeft = 128 - regIndex;
    // A run of 4 starting at register 126 has 2 registers left, so only 2 are sent and the read
    // stays inside the bank.
    int32_t count = std::min(regCount, registersLeft);
    switch (type) {
        case GL::FLOAT_VEC2: gl.uniform2fv(location, count, regData, offset); break;
        case GL::FLOAT_VEC3: gl.uniform3fv(location, count, regData, offset); break;
        // The matrix calls count matrices rather than registers, so the limit is the registers
        // left divided by those one matrix takes. A FLOAT_MAT4 at regIndex 120 has 8 left and
        // sends at most 2, whatever size says.
        case GL::FLOAT_MAT2: gl.uniformMatrix2fv(location, std::min(size, registersLeft / 2), false, regData, offset); break;
        case GL::FLOAT_MAT3: gl.uniformMatrix3fv(location, std::min(size, registersLeft / 3), false, regData, offset); break;
        case GL::FLOAT_MAT4: gl.uniformMatrix4fv(location, std::min(size, registersLeft / 4), false, regData, offset); break;
        default: gl.uniform4fv(location, count, regData, offset); break;
    }
}

void Uniform::registerClass() {
    rt::ClassBuilder<Uniform>("kite.display3D.Uniform")
        .field("name", &Uniform::name)
        .field("location", &Uniform::location)
        .field("type", &Uniform::type)
        .field("size", &Uniform::size)
        .field("regIndex", &Uniform::regIndex)
        .field("regCount", &Uniform::regCount)
        .field("isDirty", &Uniform::isDirty)
        .method("flush", &Uniform::flush);
}

UniformMap::UniformMap(std::vector<rt::Ref<Uniform>> uniforms) : uniforms_(std::move(uniforms)) {
    // The sort is stable, so uniforms with the same regIndex keep the order they were passed in,
    // which settles whose entry stays in the lookup below.
    std::stable_sort(uniforms_.begin(), uniforms_.end(),
                     [](const rt::Ref<Uniform>& a, const rt::Ref<Uniform>& b) { return a->regIndex < b->regIndex; });
    int64_t total = 0;
    // Ends up one past the highest register used: runs 0 to 3 and 10 to 10 give 11 entries, with 4
    // to 9 left null. The sum is 64-bit so that large values cannot overflow.
    for (auto& u : uniforms_) total = std::max<int64_t>(total, int64_t{u->regIndex} + u->regCount);
    // The registers of a bank are 128; a uniform claiming more covers only those.
    registerLookup_.assign(static_cast<size_t>(std::clamp<int64_t>(total, 0, 128)), nullptr);
    // Where two runs overlap, the uniform later in the sorted order overwrites the entry.
    for (auto& u : uniforms_)
        for (int64_t j = 0; j < u->regCount; ++j) {
            int64_t r = int64_t{u->regIndex} + j;
            if (r >= 0 && r < static_cast<int64_t>(registerLookup_.size())) registerLookup_[static_cast<size_t>(r)] = u.get();
        }
}

// The flags of the single uniforms stay as they are, because flush tests allDirty_ first.
void UniformMap::markAllDirty() { allDirty_ = anyDirty_ = true; }

void UniformMap::markDirty(int32_t start, int32_t count) {
    if (allDirty_) return;
    int64_t end = std::min<int64_t>(int64_t{start} + count, static_cast<int64_t>(registerLookup_.size()));
    int64_t r = std::max<int32_t>(start, 0);  // registers below 0 have no uniform
    while (r < end) {
        Uniform* u = registerLookup_[static_cast<size_t>(r)];
        if (u) {
            u->isDirty = true;
            anyDirty_ = true;
            // One hit marks the whole uniform, so the walk jumps past its run. With a uniform on
            // registers 4 to 7, markDirty(5, 4) marks it at 5 and goes on at 8. The r + 1
            // guarantees progress even if the uniform's public fields changed after the lookup was
            // built.
            r = std::max<int64_t>(int64_t{u->regIndex} + u->regCount, r + 1);
        } else {
            ++r;
        }
    }
}

void UniformMap::flush() {
    if (!anyDirty_) return;
    for (auto& u : uniforms_)
        if (allDirty_ || u->isDirty) {
            u->flush();
            u->isDirty = false;
        }
    // Cleared only after the loop, which reads allDirty_ for each uniform.
    allDirty_ = anyDirty_ = false;
}

void UniformMap::registerClass() {
    rt::ClassBuilder<UniformMap>("kite.display3D.UniformMap")
        .field("__allDirty", &UniformMap::allDirty_)
        .field("__anyDirty", &UniformMap::anyDirty_)
        .method("markAllDirty", &UniformMap::markAllDirty)
        .method("markDirty", &UniformMap::markDirty)
        .method("flush", &UniformMap::flush);
}

}  // namespace kite::display3D
