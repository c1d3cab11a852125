/*
 * Registers the seven media classes included here in one call. A class takes part only once its
 * own registerClass line is added to the list.
 */
#include "kite/media/Classes.h"

#include "kite/media/ID3Info.h"
#include "kite/media/Sound.h"
#include "kite/media/SoundChannel.h"
#include "kite/media/SoundLoaderContext.h"
#include "kite/media/SoundMixer.h"
#include "kite/media/SoundTransform.h"
#include "kite/media/Video.h"

namespace kite::media {

void registerClasses() {
    SoundTransform::registerClass();
    SoundMixer::registerClass();
    SoundChannel::registerClass();
    ID3Info::registerClass();
    SoundLoaderContext::registerClass();
    Sound::registerClass();
    Video::registerClass();
}

}  // namespace kite::media
