#include "kite/utils/HTTPRequest_kite_utils_ByteArray.h"

#include "kite/utils/ByteArray.h"
#include "runtime/ClassBuilder.h"

namespace kite::utils {

rt::Dynamic HTTPRequest_kite_utils_ByteArray::fromBytes(const rt::Ref<plat::utils::Bytes>& bytes) {
    return rt::Dynamic(ByteArray::fromBytes(bytes));
}

void HTTPRequest_kite_utils_ByteArray::registerClass() {
    // `fromBytes` and `load` by name are the base's, which call the override.
    rt::ClassBuilder<HTTPRequest_kite_utils_ByteArray, plat::net::HTTPRequest_Bytes>(
        "plat.net._HTTPRequest_kite_utils_ByteArray")
        .constructor<rt::String>();
}

}  // namespace kite::utils
