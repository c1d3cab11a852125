/*
 * Turns the bytes that an image request has loaded into an image, wrapped as a dynamic value, and
 * registers the request class by name with its base and one-string constructor.
 */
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
    rt::ClassBuilder<R, HTTPRequest_Bytes>("plat.net._HTTPRequest_plat_graphics_Image")
        .constructor<rt::String>()
        .method("fromBytes", &R::fromBytes);
}

}  // namespace plat::net
