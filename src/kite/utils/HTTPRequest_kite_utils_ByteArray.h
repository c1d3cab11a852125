#pragma once
// The byte request whose result is a byte array, registered as "plat.net._HTTPRequest_kite_utils_ByteArray"
// beside the platform's typed requests. It lives with the byte array because the platform layer does not
// see the display framework. Loading is the byte request's; the bytes become an array on their storage.
#include "plat/net/HTTPRequest.h"

namespace kite::utils {

class HTTPRequest_kite_utils_ByteArray : public plat::net::HTTPRequest_Bytes {
public:
    using plat::net::HTTPRequest_Bytes::HTTPRequest_Bytes;
    // ByteArray.fromBytes: null stays null, a byte array stays itself, other bytes share their storage.
    rt::Dynamic fromBytes(const rt::Ref<plat::utils::Bytes>& bytes) override;

    static void registerClass();
};

}  // namespace kite::utils
