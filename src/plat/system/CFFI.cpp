/*
 * Holds the process-wide codec switch, exposes it by name and turns it back on at a registry
 * reset.
 */
#include "plat/system/CFFI.h"

#include "runtime/ClassBuilder.h"

namespace plat::system {

bool CFFI::enabled = true;

void CFFI::registerClass() {
    rt::Registry::addResetHook([] { enabled = true; });
    rt::ClassBuilder<CFFI>("plat.system.CFFI").staticField("enabled", &enabled);
}

}  // namespace plat::system
