#include "plat/system/CFFI.h"

#include "plat/app/Builder.h"

namespace plat::system {

bool CFFI::enabled = true;

void CFFI::registerClass() {
    rt::Registry::addResetHook([] { enabled = true; });
    plat::app::Builder<CFFI>("plat.system.CFFI").staticField("enabled", &enabled);
}

}  // namespace plat::system
