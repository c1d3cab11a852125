#pragma once
// Something that plugs into the application object: the application calls registerPlatModule_ with
// itself when the module is added, and unregisterPlatModule_ when it is removed.
namespace plat::app {

class Application;

class IModule {
public:
    virtual ~IModule() = default;
    virtual void registerPlatModule_(Application* application) = 0;
    virtual void unregisterPlatModule_(Application* application) = 0;
};

}  // namespace plat::app
