/*
 * Fills the runtime registry with the player's classes by calling registerClass on each in turn,
 * and first adds a hook so that a registry reset also runs ManifestResources::reset_.
 */
#include "player/Classes.h"

#include "player/Main.h"
#include "player/MyLoading.h"
#include "player/SongPlayer.h"
#include "player/entry/ApplicationMain.h"
#include "player/entry/DocumentClass.h"
#include "player/entry/ManifestResources.h"
#include "runtime/Registry.h"

namespace player {

void registerClasses() {
    rt::Registry::addResetHook([] { ManifestResources::reset_(); });
    SongPlayer::registerClass();
    MyLoading::registerClass();
    Main::registerClass();
    DocumentClass::registerClass();
    ApplicationMain::registerClass();
    ManifestResources::registerClass();
}

}  // namespace player
