#pragma once
// A GPU shader held by reference as a display object's shader; the display list only passes it on.
#include "runtime/Object.h"

namespace kite::display {

class Shader : public rt::Object {
public:
    static void registerClass();
};

}  // namespace kite::display
