#include "kite/system/ApplicationDomain.h"

#include "runtime/ClassBuilder.h"
#include "runtime/Type.h"

namespace kite::system {

rt::Ref<ApplicationDomain> ApplicationDomain::currentDomain;

ApplicationDomain::ApplicationDomain(rt::Ref<ApplicationDomain> parent)
    : parentDomain(parent ? std::move(parent) : currentDomain) {}

rt::Dynamic ApplicationDomain::getDefinition(const rt::String& name) const {
    if (name.isNull()) return rt::Dynamic();
    // Enumerations live apart from classes in the registry, so their names find nothing here.
    const rt::ClassInfo* cls = rt::Type::resolveClass(name.view());
    return cls ? rt::Dynamic(const_cast<rt::ClassInfo*>(cls)) : rt::Dynamic();
}

void ApplicationDomain::registerClass() {
    rt::ClassBuilder<ApplicationDomain> b("kite.system.ApplicationDomain");
    b.constructor<rt::Ref<ApplicationDomain>>()
        .field("parentDomain", &ApplicationDomain::parentDomain)
        .staticField("currentDomain", &ApplicationDomain::currentDomain);
    b.method("getDefinition", &ApplicationDomain::getDefinition);
    b.method("hasDefinition", &ApplicationDomain::hasDefinition);
    // The process-wide domain comes first, so it is the one whose parent is null; a reset puts a new one
    // in its place (registered again, the classes keep the one they have).
    auto start = [] {
        currentDomain = nullptr;
        currentDomain = rt::make<ApplicationDomain>();
    };
    if (!currentDomain) start();
    rt::Registry::addResetHook(start);
}

}  // namespace kite::system
