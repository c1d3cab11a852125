/*
 * Registers the header record by name, with a constructor taking name and value and both fields
 * exposed.
 */
#include "plat/net/HTTPRequestHeader.h"

#include "runtime/ClassBuilder.h"

namespace plat::net {

void HTTPRequestHeader::registerClass() {
    rt::ClassBuilder<HTTPRequestHeader>("plat.net.HTTPRequestHeader")
        .constructor<rt::String, rt::String>()
        .field("name", &HTTPRequestHeader::name)
        .field("value", &HTTPRequestHeader::value);
}

}  // namespace plat::net
