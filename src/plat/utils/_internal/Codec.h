#pragma once
// What the four codec classes share: hand the input's first `length` bytes and a fresh output block
// to the back end, and wrap the output as a buffer. Include only in the codecs' .cpp files.
#include <span>
#include <vector>

#include "plat/utils/Bytes.h"
#include "runtime/ClassBuilder.h"

namespace plat::utils::_internal::codec {

using Primitive = bool (*)(std::span<const std::uint8_t>, std::vector<std::uint8_t>&);

inline rt::Ref<utils::Bytes> run(const rt::Ref<utils::Bytes>& bytes, Primitive primitive) {
    if (!bytes) return nullptr;
    auto out = rt::make<utils::BytesData>();
    if (!primitive(bytes->span(), out->bytes)) return nullptr;
    if (out->bytes.size() > static_cast<std::size_t>(INT32_MAX)) return nullptr;
    auto n = static_cast<std::int32_t>(out->bytes.size());
    return rt::make<utils::Bytes>(n, std::move(out));
}

template <class C>
void registerCodec(std::string_view name) {
    rt::ClassBuilder<C>(name).staticMethod("compress", &C::compress).staticMethod("decompress", &C::decompress);
}

}  // namespace plat::utils::_internal::codec
