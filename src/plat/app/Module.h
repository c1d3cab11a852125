#pragma once
// The base module: an exit signal and two hooks that do nothing.
#include "plat/app/EventTypes.h"
#include "plat/app/IModule.h"

namespace plat::app {

class Module : public rt::Object, public IModule {
public:
    Module();

    // Dispatched with the exit code when the application exits.
    rt::Ref<Event_Int_Void> onExit;

    void registerPlatModule_(Application* application) override;
    void unregisterPlatModule_(Application* application) override;

    // The hooks as reflection reaches them, with the application as a reference.
    void registerPlatModuleByName_(rt::Ref<Application> application);
    void unregisterPlatModuleByName_(rt::Ref<Application> application);

    static void registerClass();
};

// The C++ type behind the registered interface name "plat.app.IModule".
struct IModuleTag {};

}  // namespace plat::app
