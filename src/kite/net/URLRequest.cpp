#include "kite/net/URLRequest.h"

#include "runtime/ClassBuilder.h"

namespace kite::net {

void URLRequest::registerClass() {
    rt::ClassBuilder<URLRequest>("kite.net.URLRequest")
        .constructor<rt::String>()
        .field("url", &URLRequest::url)
        .field("data", &URLRequest::data);
}

}  // namespace kite::net
