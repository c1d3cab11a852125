#include "kite/system/SecurityDomain.h"

#include "runtime/ClassBuilder.h"

namespace kite::system {

rt::Ref<SecurityDomain> SecurityDomain::currentDomain;

void SecurityDomain::registerClass() {
    rt::ClassBuilder<SecurityDomain>("kite.system.SecurityDomain")
        .constructor<>()
        .staticField("currentDomain", &SecurityDomain::currentDomain);
    if (!currentDomain) {
        currentDomain = rt::make<SecurityDomain>();
        rt::Registry::addResetHook([] { currentDomain = nullptr; });
    }
}

}  // namespace kite::system
