#include "plat/Classes.h"

#include "plat/app/Future.h"
#include "plat/app/Shell.h"
#include "plat/app/Timer.h"
#include "plat/system/System.h"
#include "plat/system/ThreadPool.h"
#include "plat/utils/Log.h"

namespace plat {

void registerClasses() {
    utils::Log::registerClass();
    app::registerShellClasses();
    system::System::registerClass();
    app::Timer::registerClass();
    system::ThreadPool::registerClass();
    app::Future::registerClass();
}

}  // namespace plat
