#pragma once
// Shared by the image writers and readers: the straight RGBA32 form an encoder works on, and images made
// from decoded pixels.
#include <optional>

#include "plat/graphics/Image.h"

namespace plat::_internal::backend::native {
struct DecodedImage;
}

namespace plat::graphics::_internal {

// The image itself when it is straight RGBA32, otherwise a converted clone (the caller's image is never
// changed).
rt::Ref<plat::graphics::Image> prepareForEncoding(const plat::graphics::Image& image);
// A new image over a buffer holding the decoded pixels; null for nothing.
rt::Ref<plat::graphics::Image> imageFromDecoded(std::optional<plat::_internal::backend::native::DecodedImage> decoded);

}  // namespace plat::graphics::_internal
