// The zip reader on any bytes, under a small output limit: it either gives a bundle whose names all
// map to bytes, or throws one of its own messages.
#include <cstdint>
#include <string_view>

#include "plat/_internal/backend/native/Compression.h"
#include "plat/utils/AssetBundle.h"
#include "plat/utils/Bytes.h"
#include "runtime/Thrown.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::_internal::backend::native::plat_compression_set_output_limit(1 << 20);
    auto bytes = plat::utils::Bytes::alloc(static_cast<std::int32_t>(size));
    for (std::size_t i = 0; i < size; ++i) bytes->getData()[i] = data[i];
    try {
        auto bundle = plat::utils::AssetBundle::fromBytes(bytes);
        for (std::int32_t i = 0; i < bundle->paths->length(); ++i)
            if (!bundle->data->get(bundle->paths->get(i).toString().view()).as<plat::utils::Bytes>()) __builtin_trap();
    } catch (const rt::Thrown& t) {
        std::string_view m = t.what();
        if (m != "Invalid Zip Data" && m != "Eof" && m != "Invalid extra fields data" &&
            m != "Zip data over size limit" && !m.starts_with("Unsupported ") &&
            !m.starts_with("Invalid deflated data: "))
            __builtin_trap();
    }
    return 0;
}
