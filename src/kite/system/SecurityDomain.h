#pragma once
// A placeholder sandbox: no state.
#include "runtime/Dynamic.h"

namespace kite::system {

class SecurityDomain : public rt::Object {
public:
    // Made when the class is registered; the same instance from then on.
    static rt::Ref<SecurityDomain> currentDomain;

    static void registerClass();
};

}  // namespace kite::system
