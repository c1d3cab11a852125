#pragma once
// The pixel storage of images: one block of pixel bytes with its size, depth, byte order and alpha flags.
// Several images may share one buffer, each seeing a window of it through its own offsets. The fields are
// public and written directly by images, the pixel operations and the codecs; the buffer does not check
// that `data` holds width × height pixels (the pixel operations check it before walking).
#include <cstdint>

#include "plat/graphics/PixelFormat.h"
#include "plat/utils/LayoutField.h"
#include "plat/utils/TypedArray.h"

namespace plat::graphics {

class ImageBuffer : public rt::Object {
public:
    // Layout fields: writing one raises the layout epoch (plat/utils/LayoutField.h).
    utils::LayoutField<int32_t> bitsPerPixel = 32;
    utils::LayoutField<utils::UInt8Array> data;
    utils::LayoutField<PixelFormat> format = PixelFormat::RGBA32;
    utils::LayoutField<int32_t> height = 0;
    utils::LayoutField<bool> premultiplied = false;
    utils::LayoutField<bool> transparent = true;
    utils::LayoutField<int32_t> width = 0;
    // An outside object that the buffer stands for; reached through `src`.
    rt::Ref<rt::Object> srcCustom_;

    explicit ImageBuffer(utils::UInt8Array data = {}, int32_t width = 0, int32_t height = 0,
                         int32_t bitsPerPixel = 32, PixelFormat format = PixelFormat::RGBA32);

    // An independent buffer: the same settings over a copy of the bytes (or no data when this has none).
    rt::Ref<ImageBuffer> clone() const;

    // Bytes of one row: width × (bitsPerPixel / 8, truncated), wrapped to 32 bits as integer arithmetic
    // is (a width written by name may be past what a row can hold).
    int32_t get_stride() const noexcept {
        return static_cast<int32_t>(static_cast<uint32_t>(width) * static_cast<uint32_t>(bitsPerPixel / 8));
    }
    const rt::Ref<rt::Object>& get_src() const noexcept { return srcCustom_; }
    rt::Ref<rt::Object> set_src(rt::Ref<rt::Object> value) {
        srcCustom_ = value;
        return value;
    }

    static void registerClass();
};

}  // namespace plat::graphics
