#include "kite/system/SecurityDomain.h"

#include "runtime/ClassBuilder.h"

namespace kite::system {

rt::Ref<SecurityDomain> SecurityDomain::currentDomain;

void SecurityDomain::registerClass() {
    rt::ClassBuilder<SecurityDomain>("kite.system.SecurityDomain")
        .constructor<>()
        .staticField("currentDomain", &SecurityDomain::currentDomain);
    // A reset puts a new domain in place of the process-wide one.
    auto start = [] { currentDomain = rt::make<SecurityDomain>(); };
    if (!currentDomain) start();
    rt::Registry::addResetHook(start);
}

}  // namespace kite::system
