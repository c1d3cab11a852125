/*
 * Settles the kind of audio at construction, making the OpenAL facade when that kind is used, and
 * publishes the fields by name.
 */
#include "plat/media/AudioContext.h"

#include "plat/media/OpenALAudioContext.h"
#include "runtime/ClassBuilder.h"

namespace plat::media {

AudioContext::AudioContext(const rt::String& type) {
    if (type == "custom") {
        this->type = "custom";
        return;
    }
    // The stored type can differ from the one asked for: "web" ends here and is recorded as
    // "openal".
    openal = rt::make<OpenALAudioContext>();
    this->type = "openal";
}

void AudioContext::registerClass() {
    rt::ClassBuilder<AudioContext> b("plat.media.AudioContext");
    b.constructor<rt::String>()
        .field("custom", &AudioContext::custom)
        .field("plugin", &AudioContext::plugin)
        .field("html5", &AudioContext::html5)
        .field("openal", &AudioContext::openal)
        .field("type", &AudioContext::type)
        .field("web", &AudioContext::web);
}

}  // namespace plat::media
