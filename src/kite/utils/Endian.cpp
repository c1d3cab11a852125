/*
 * Converts byte-order and compression codes between the integer code, its text name and, for byte
 * order, the platform's enum value. The functions keep no state, and what they do not recognise
 * becomes null instead of an error: an empty optional, a null string or a null dynamic value.
 */
#include "kite/utils/Endian.h"

#include "kite/utils/CompressionAlgorithm.h"
#include "plat/system/System.h"
#include "runtime/Registry.h"

namespace kite::utils {

std::optional<int32_t> Endian_Impl_::fromPlatEndian(const rt::Dynamic& value) {
    rt::EnumValue e = value.asEnum();
    // The index alone would let another enum's value pass, so the type is compared too. A null
    // type is refused first, since an unregistered platform enum makes findEnum null and the two
    // would match.
    if (!e.type || e.type != rt::Registry::findEnum("plat.system.Endian")) return std::nullopt;
    if (e.index == plat::system::Endian::LITTLE) return Endian::LITTLE;
    if (e.index == plat::system::Endian::BIG) return Endian::BIG;
    return std::nullopt;
}

rt::Dynamic Endian_Impl_::toPlatEndian(std::optional<int32_t> value) {
    if (!rt::Registry::findEnum("plat.system.Endian")) return rt::Dynamic();  // the platform registered none
    // An empty optional equals no code, so null is not mistaken for BIG, whose code is 0.
    if (value == Endian::BIG) return rt::Dynamic(plat::system::Endian::value(plat::system::Endian::BIG));
    if (value == Endian::LITTLE) return rt::Dynamic(plat::system::Endian::value(plat::system::Endian::LITTLE));
    return rt::Dynamic();
}

std::optional<int32_t> Endian_Impl_::fromString(const rt::String& text) {
    if (text.isNull()) return std::nullopt;
    if (text.view() == "bigEndian") return Endian::BIG;
    if (text.view() == "littleEndian") return Endian::LITTLE;
    return std::nullopt;
}

rt::String Endian_Impl_::toString(std::optional<int32_t> value) {
    if (value == Endian::BIG) return rt::String("bigEndian");
    if (value == Endian::LITTLE) return rt::String("littleEndian");
    return rt::String();
}

std::optional<int32_t> CompressionAlgorithm_Impl_::fromString(const rt::String& text) {
    if (text.isNull()) return std::nullopt;
    if (text.view() == "deflate") return CompressionAlgorithm::DEFLATE;
    if (text.view() == "lzma") return CompressionAlgorithm::LZMA;
    if (text.view() == "zlib") return CompressionAlgorithm::ZLIB;
    return std::nullopt;
}

rt::String CompressionAlgorithm_Impl_::toString(std::optional<int32_t> value) {
    if (value == CompressionAlgorithm::DEFLATE) return rt::String("deflate");
    if (value == CompressionAlgorithm::LZMA) return rt::String("lzma");
    if (value == CompressionAlgorithm::ZLIB) return rt::String("zlib");
    return rt::String();
}

}  // namespace kite::utils
