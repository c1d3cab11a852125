#pragma once
// PNG decoding and encoding through the native back end.
#include <span>

#include "plat/graphics/Image.h"

namespace plat::graphics::_internal {

class PNG {
public:
    // Null when the native switch is off or the encoder fails.
    static rt::Ref<plat::graphics::Image::Bytes> encode(const plat::graphics::Image& image);
    // Null when the bytes are not a decodable PNG; decodeData false gives the size over empty data.
    static rt::Ref<plat::graphics::Image> decodeBytes(std::span<const uint8_t> bytes, bool decodeData = true);
    static rt::Ref<plat::graphics::Image> decodeFile(const rt::String& path, bool decodeData = true);
    static void registerClass();
};

}  // namespace plat::graphics::_internal
