#pragma once
// A uniform of a program translated from AGAL, tied to a run of the context's constant registers (four
// floats each), uploaded with one GL call.
#include <cstdint>

#include "plat/utils/TypedArray.h"
#include "runtime/Object.h"
#include "runtime/String.h"

namespace kite::display3D {

class Context3D;

class Uniform : public rt::Object {
public:
    explicit Uniform(Context3D* context);

    rt::String name;
    int32_t location = -1;
    int32_t type = 0;
    int32_t size = 0;
    plat::utils::Float32Array regData;
    int32_t regIndex = 0;
    int32_t regCount = 0;
    bool isDirty = true;
    rt::WeakRef<Context3D> context;

    // Uploads the registers from regIndex; a run past register 127 is cut there.
    void flush();

    static void registerClass();
};

}  // namespace kite::display3D
