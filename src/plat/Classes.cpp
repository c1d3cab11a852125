#include "plat/Classes.h"

#include "plat/utils/BytesClasses.h"
#include "plat/utils/Log.h"

namespace plat {

void registerClasses() {
    utils::Log::registerClass();
    utils::registerBytesClasses();
}

}  // namespace plat
