// Base64.decode on any text: it either throws the invalid-character text or gives bytes that encode
// back to the input without its trailing "=" (when the input is canonical).
#include <cstdint>
#include <cstring>
#include <string_view>

#include "plat/_internal/format/Base64.h"
#include "plat/utils/Bytes.h"
#include "runtime/Thrown.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    rt::String text(std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        rt::Ref<plat::utils::Bytes> out = plat::_internal::format::Base64::decode(text);
        if (!out || out->length < 0) __builtin_trap();
        rt::String again = plat::_internal::format::Base64::encode(*out);
        rt::Ref<plat::utils::Bytes> twice = plat::_internal::format::Base64::decode(again);
        // Empty output may have no storage at all: memcmp takes no null pointer, even for zero bytes.
        if (twice->length != out->length ||
            (out->length > 0 && std::memcmp(twice->getData(), out->getData(), static_cast<std::size_t>(out->length)) != 0))
            __builtin_trap();
    } catch (const rt::Thrown& t) {
        if (std::string_view(t.what()) != "BaseCode : invalid encoded char") __builtin_trap();
    }
    return 0;
}
