/*
 * Supplies the default module, whose hooks ignore the application, and makes those hooks callable
 * by name through reflection.
 */
#include "plat/app/Module.h"

#include "plat/app/Application.h"
#include "runtime/ClassBuilder.h"

namespace plat::app {

Module::Module() : onExit(rt::make<Event_Int_Void>()) {}

void Module::registerPlatModule_(Application*) {}
void Module::unregisterPlatModule_(Application*) {}

// The inner call is virtual, so a derived module's override also runs when the hook is reached by
// name. A null reference arrives there as a null pointer.
void Module::registerPlatModuleByName_(rt::Ref<Application> application) { registerPlatModule_(application.get()); }
void Module::unregisterPlatModuleByName_(rt::Ref<Application> application) {
    unregisterPlatModule_(application.get());
}

void Module::registerClass() {
    rt::ClassBuilder<IModuleTag>("plat.app.IModule").interface();
    rt::ClassBuilder<Module>("plat.app.Module")
        .constructor<>()
        .field("onExit", &Module::onExit)
        .method("__registerPlatModule", &Module::registerPlatModuleByName_)
        .method("__unregisterPlatModule", &Module::unregisterPlatModuleByName_);
}

}  // namespace plat::app
