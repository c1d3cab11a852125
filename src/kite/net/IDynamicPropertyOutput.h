#pragma once
// Where a writer of dynamic properties puts each property while an object is serialized. Declared for
// content to implement; nothing in the system implements or calls it.
#include "runtime/Dynamic.h"
#include "runtime/Object.h"

namespace kite::net {

class IDynamicPropertyOutput : public rt::Object {
public:
    virtual void writeDynamicProperty(const rt::String& name, const rt::Dynamic& value) = 0;

    static void registerClass();
};

}  // namespace kite::net
