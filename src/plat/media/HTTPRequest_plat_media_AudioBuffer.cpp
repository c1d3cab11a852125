#include "plat/media/HTTPRequest_plat_media_AudioBuffer.h"

#include "plat/media/AudioBuffer.h"
#include "runtime/ClassBuilder.h"

namespace plat::net {

rt::Dynamic HTTPRequest_plat_media_AudioBuffer::fromBytes(const rt::Ref<utils::Bytes>& bytes) {
    return rt::Dynamic(media::AudioBuffer::fromBytes(bytes));
}

void HTTPRequest_plat_media_AudioBuffer::registerClass() {
    // `load` and `fromBytes` by name come from the byte request and dispatch to this class.
    rt::ClassBuilder<HTTPRequest_plat_media_AudioBuffer, HTTPRequest_Bytes>(
        "plat.net._HTTPRequest_plat_media_AudioBuffer")
        .constructor<rt::String>();
}

}  // namespace plat::net
