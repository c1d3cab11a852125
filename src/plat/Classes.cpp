#include "plat/Classes.h"

#include "plat/utils/Log.h"

namespace plat {

void registerClasses() {
    utils::Log::registerClass();
}

}  // namespace plat
