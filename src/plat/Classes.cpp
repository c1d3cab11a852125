#include "plat/Classes.h"

#include "plat/app/Shell.h"
#include "plat/utils/Log.h"

namespace plat {

void registerClasses() {
    utils::Log::registerClass();
    app::registerShellClasses();
}

}  // namespace plat
