#include "plat/graphics/HTTPRequest_plat_graphics_Image.h"

#include "plat/graphics/Image.h"
#include "plat/utils/Bytes.h"
#include "runtime/ClassBuilder.h"

namespace plat::net {

rt::Dynamic HTTPRequest_plat_graphics_Image::fromBytes(const rt::Ref<utils::Bytes>& bytes) {
    return rt::Dynamic(graphics::Image::fromBytes(bytes));
}

void HTTPRequest_plat_graphics_Image::registerClass() {
    using R = HTTPRequest_plat_graphics_Image;
    rt::ClassBuilder<R>("plat.net._HTTPRequest_plat_graphics_Image", rt::Registry::classOf<HTTPRequest_Bytes>())
        .constructor<rt::String>()
        .method("fromBytes", [](rt::Object& o, rt::Args a) {
            return static_cast<R&>(o).fromBytes(rt::arg(a, 0).as<utils::Bytes>());
        });
}

}  // namespace plat::net
