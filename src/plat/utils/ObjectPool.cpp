#include "plat/utils/ObjectPool.h"

#include "runtime/ClassBuilder.h"
#include "runtime/Reflect.h"

namespace plat::utils {

namespace {

using DynPool = ObjectPool<rt::Object>;


std::optional<std::int32_t> optSize(const rt::Dynamic& d) {
    if (d.isNull()) return std::nullopt;
    return d.toInt();
}

// Function values as the pool's callbacks; null stays null, so calling it throws "Null Function Pointer".
DynPool::Create createOf(const rt::Dynamic& fn) {
    if (fn.isNull()) return nullptr;
    return [fn] { return rt::Ref<rt::Object>(rt::Reflect::callMethod(fn, {}).asObject()); };
}
DynPool::Clean cleanOf(const rt::Dynamic& fn) {
    if (fn.isNull()) return nullptr;
    return [fn](const rt::Ref<rt::Object>& o) {
        rt::Dynamic a[] = {rt::Dynamic(o)};
        rt::Reflect::callMethod(fn, a);
    };
}

rt::Dynamic functionOf(const DynPool::Create& c) {
    if (!c) return {};
    return rt::Dynamic(rt::make<rt::Function>([c](rt::Args) { return rt::Dynamic(c()); }));
}
rt::Dynamic functionOf(const DynPool::Clean& c) {
    if (!c) return {};
    return rt::Dynamic(rt::make<rt::Function>([c](rt::Args a) {
        c(rt::arg(a, 0).as<rt::Object>());
        return rt::Dynamic();
    }));
}

rt::Dynamic sizeOf(std::optional<std::int32_t> s) { return s ? rt::Dynamic(*s) : rt::Dynamic(); }

}  // namespace

void registerObjectPool() {
    rt::ClassBuilder<DynPool> b("plat.utils.ObjectPool");
    b.factory([](rt::Args a) -> rt::Ref<rt::Object> {
         // Null callbacks keep the defaults.
         return rt::make<DynPool>(createOf(rt::arg(a, 0)), cleanOf(rt::arg(a, 1)), optSize(rt::arg(a, 2)));
     })
        .field("activeObjects", &DynPool::activeObjects)
        .field("inactiveObjects", &DynPool::inactiveObjects);
    rt::ClassInfo& info = b.info();
    auto prop = [&info](std::string_view name, std::function<rt::Dynamic(DynPool&)> get,
                        std::function<void(DynPool&, const rt::Dynamic&)> set) {
        info.properties.push_back(rt::PropertyInfo{
            rt::String(name), [get](rt::Object& o) { return get(static_cast<DynPool&>(o)); },
            [set](rt::Object& o, const rt::Dynamic& v) { set(static_cast<DynPool&>(o), v); }, true});
    };
    prop("create", [](DynPool& p) { return functionOf(p.create); }, [](DynPool& p, const rt::Dynamic& v) { p.create = createOf(v); });
    prop("clean", [](DynPool& p) { return functionOf(p.clean); }, [](DynPool& p, const rt::Dynamic& v) { p.clean = cleanOf(v); });
    info.properties.push_back(rt::PropertyInfo{
        rt::String("size"), [](rt::Object& o) { return sizeOf(static_cast<DynPool&>(o).get_size()); },
        [](rt::Object& o, const rt::Dynamic& v) { static_cast<DynPool&>(o).set_size(optSize(v)); }, false});
    auto method = [&info](std::string_view name, std::function<rt::Dynamic(DynPool&, rt::Args)> fn) {
        info.methods.push_back(rt::MethodInfo{
            rt::String(name), [fn](rt::Object& o, rt::Args a) { return fn(static_cast<DynPool&>(o), a); }});
    };
    method("get", [](DynPool& p, rt::Args) { return rt::Dynamic(p.get()); });
    method("release", [](DynPool& p, rt::Args a) { p.release(rt::arg(a, 0).as<rt::Object>()); return rt::Dynamic(); });
    method("add", [](DynPool& p, rt::Args a) { p.add(rt::arg(a, 0).as<rt::Object>()); return rt::Dynamic(); });
    method("remove", [](DynPool& p, rt::Args a) { p.remove(rt::arg(a, 0).as<rt::Object>()); return rt::Dynamic(); });
    method("clear", [](DynPool& p, rt::Args) { p.clear(); return rt::Dynamic(); });
    method("get_size", [](DynPool& p, rt::Args) { return sizeOf(p.get_size()); });
    method("set_size", [](DynPool& p, rt::Args a) { return sizeOf(p.set_size(optSize(rt::arg(a, 0)))); });
    method("__addInactive", [](DynPool& p, rt::Args a) { p.addInactive_(rt::arg(a, 0).as<rt::Object>()); return rt::Dynamic(); });
    method("__getInactive", [](DynPool& p, rt::Args) { return rt::Dynamic(p.getInactive_()); });
    method("__removeInactive", [](DynPool& p, rt::Args a) { p.removeInactive_(rt::arg(a, 0).toInt()); return rt::Dynamic(); });
}

}  // namespace plat::utils
