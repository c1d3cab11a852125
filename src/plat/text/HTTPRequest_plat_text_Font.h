#pragma once
// The request whose result is a font: bytes read by the request layer, made a font by
// Font::fromBytes on the main thread when they arrive. Bytes that hold no loadable face complete the
// future with null. Registered as "plat.net._HTTPRequest_plat_text_Font"; it lives beside its
// result type.
#include "plat/net/HTTPRequest.h"

namespace plat::net {

class HTTPRequest_plat_text_Font : public HTTPRequest_Bytes {
public:
    using HTTPRequest_Bytes::HTTPRequest_Bytes;
    rt::Dynamic fromBytes(const rt::Ref<utils::Bytes>& bytes) override;
    // After the request classes: it derives from the registered byte request.
    static void registerClass();
};

}  // namespace plat::net
