#pragma once
// Writes the dynamic properties of an object being serialized into an output. Content may install one
// in ObjectEncoding.dynamicPropertyWriter; nothing in the system implements or calls it.
#include "runtime/Dynamic.h"
#include "runtime/Object.h"

namespace kite::net {

class IDynamicPropertyOutput;

class IDynamicPropertyWriter : public rt::Object {
public:
    virtual void writeDynamicProperties(const rt::Dynamic& object, IDynamicPropertyOutput& output) = 0;

    static void registerClass();
};

}  // namespace kite::net
