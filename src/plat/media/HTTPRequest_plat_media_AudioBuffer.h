#pragma once
// The request whose result is an audio buffer: bytes read by the request layer, decoded by
// AudioBuffer::fromBytes on the main thread when they arrive. Bytes that do not decode complete the
// future with null. Registered as "plat.net._HTTPRequest_plat_media_AudioBuffer"; it lives beside its
// result type.
#include "plat/net/HTTPRequest.h"

namespace plat::net {

class HTTPRequest_plat_media_AudioBuffer : public HTTPRequest_Bytes {
public:
    using HTTPRequest_Bytes::HTTPRequest_Bytes;
    rt::Dynamic fromBytes(const rt::Ref<utils::Bytes>& bytes) override;
    // After the request classes: it derives from the registered byte request.
    static void registerClass();
};

}  // namespace plat::net
