/*
 * Binds two plain data classes to the runtime by name; their fields are reached through member
 * pointers, with no accessor in between.
 */
#include "kite/media/ID3Info.h"
#include "kite/media/SoundLoaderContext.h"
#include "runtime/ClassBuilder.h"

namespace kite::media {

void ID3Info::registerClass() {
    rt::ClassBuilder<ID3Info>("kite.media.ID3Info")
        .constructor<>()
        .field("album", &ID3Info::album)
        .field("artist", &ID3Info::artist)
        .field("comment", &ID3Info::comment)
        .field("genre", &ID3Info::genre)
        .field("songName", &ID3Info::songName)
        .field("track", &ID3Info::track)
        .field("year", &ID3Info::year);
}

// The defaults 1000 and false repeat those of the C++ constructor, so change both places together.
void SoundLoaderContext::registerClass() {
    rt::ClassBuilder<SoundLoaderContext>("kite.media.SoundLoaderContext")
        .constructor<double, bool>(rt::defaults(1000.0, false))
        .field("bufferTime", &SoundLoaderContext::bufferTime)
        .field("checkPolicyFile", &SoundLoaderContext::checkPolicyFile);
}

}  // namespace kite::media
