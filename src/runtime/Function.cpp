/*
 * Invokes function values and matches them: ordinary equality first, then Function::same for
 * separately made bindings of one method.
 */
#include "runtime/Function.h"

#include "runtime/Thrown.h"

namespace rt {

Dynamic Function::call(Args args) const {
    if (!body_) throwNullFunction();
    return body_(args);
}

bool sameFunction(const Dynamic& a, const Dynamic& b) noexcept {
    if (a == b) return true;
    Function* fa = a.asFunction();
    Function* fb = b.asFunction();
    return fa && fb && fa->same(*fb);
}

}  // namespace rt
