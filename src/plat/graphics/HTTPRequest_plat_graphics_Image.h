#pragma once
// The image request ("plat.net._HTTPRequest_plat_graphics_Image"): a byte request whose loaded bytes
// become an image through Image.fromBytes (null when they do not decode). It lives beside Image, whose
// loadFromFile makes it; by name it belongs to the request package.
#include "plat/net/HTTPRequest.h"

namespace plat::net {

class HTTPRequest_plat_graphics_Image : public HTTPRequest_Bytes {
public:
    using HTTPRequest_Bytes::HTTPRequest_Bytes;
    rt::Dynamic fromBytes(const rt::Ref<utils::Bytes>& bytes) override;

    // Call after the request classes are registered: the class names its base.
    static void registerClass();
};

}  // namespace plat::net
