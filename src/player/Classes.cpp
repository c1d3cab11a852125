#include "player/Classes.h"

#include "player/entry/ApplicationMain.h"
#include "player/entry/DocumentClass.h"
#include "player/entry/ManifestResources.h"
#include "runtime/Registry.h"

namespace player {

void registerClasses() {
    rt::Registry::addResetHook([] { ManifestResources::reset_(); });
    Main::registerClass();
    DocumentClass::registerClass();
    ApplicationMain::registerClass();
    ManifestResources::registerClass();
}

}  // namespace player
