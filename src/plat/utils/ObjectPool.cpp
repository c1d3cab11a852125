/*
 * Exposes the pool to reflection through a single instantiation, ObjectPool<rt::Object>, so
 * by-name callers run the same template code as C++ ones.
 */
#include "plat/utils/ObjectPool.h"

#include "runtime/ClassBuilder.h"
#include "runtime/Reflect.h"

namespace plat::utils {

namespace {

using DynPool = ObjectPool<rt::Object>;

}  // namespace

// size is a property, so assigning it by name runs set_size and fills or trims the pool. The two
// counts are plain fields: writing them by name changes the numbers without moving any object.
void registerObjectPool() {
    // By name the callbacks are function values; null ones keep the defaults.
    rt::ClassBuilder<DynPool>("plat.utils.ObjectPool")
        .constructor<DynPool::Create, DynPool::Clean, std::optional<std::int32_t>>()
        .field("activeObjects", &DynPool::activeObjects)
        .field("inactiveObjects", &DynPool::inactiveObjects)
        .field("create", &DynPool::create)
        .field("clean", &DynPool::clean)
        .property("size", &DynPool::get_size, &DynPool::set_size)
        .method("get", &DynPool::get)
        .method("release", &DynPool::release)
        .method("add", &DynPool::add)
        .method("remove", &DynPool::remove)
        .method("clear", &DynPool::clear)
        .method("get_size", &DynPool::get_size)
        .method("set_size", &DynPool::set_size)
        .method("__addInactive", &DynPool::addInactive_)
        .method("__getInactive", &DynPool::getInactive_)
        .method("__removeInactive", &DynPool::removeInactive_);
}

}  // namespace plat::utils
