#include "plat/text/HTTPRequest_plat_text_Font.h"

#include "plat/text/Font.h"
#include "runtime/ClassBuilder.h"

namespace plat::net {

rt::Dynamic HTTPRequest_plat_text_Font::fromBytes(const rt::Ref<utils::Bytes>& bytes) {
    return rt::Dynamic(text::Font::fromBytes(bytes));
}

void HTTPRequest_plat_text_Font::registerClass() {
    // `load` and `fromBytes` by name come from the byte request and dispatch to this class.
    rt::ClassBuilder<HTTPRequest_plat_text_Font, HTTPRequest_Bytes>("plat.net._HTTPRequest_plat_text_Font")
        .constructor<rt::String>();
}

}  // namespace plat::net
