/*
 * Converts compression algorithms between the C++ enumeration, its registered by-name form and
 * text.
 */
#include "plat/utils/CompressionAlgorithm.h"

#include "plat/utils/_internal/EnumThrown.h"
#include "runtime/ClassBuilder.h"

namespace plat::utils {

namespace {
constexpr std::string_view kAlgorithmName = "plat.utils.CompressionAlgorithm";
// The position of each name is its enumeration number, LZMA being 2 in both; toString indexes this
// list directly, so the orders must agree.
std::vector<rt::String> algorithmConstructors() {
    return {rt::String("DEFLATE"), rt::String("GZIP"), rt::String("LZMA"), rt::String("ZLIB")};
}
}  // namespace

rt::String CompressionAlgorithms::toString(CompressionAlgorithm a) {
    auto i = static_cast<int32_t>(a);
    // Checked before indexing, because a cast or a dynamic integer can carry any number.
    if (i < 0 || i > 3) return rt::String();
    return rt::String(_internal::qualifiedText("CompressionAlgorithm", algorithmConstructors()[i].view()));
}

rt::EnumValue CompressionAlgorithms::toEnum(CompressionAlgorithm a) {
    return _internal::enumValue(kAlgorithmName, algorithmConstructors(), static_cast<int32_t>(a));
}

CompressionAlgorithm CompressionAlgorithms::fromDynamic(const rt::Dynamic& v) {
    if (v.isEnum()) {
        rt::EnumValue e = v.asEnum();
        if (e.type && e.type->name == kAlgorithmName) return static_cast<CompressionAlgorithm>(e.index);
        return static_cast<CompressionAlgorithm>(-1);
    }
    // Integers pass through without a range check: 7 becomes an algorithm value that compress and
    // decompress answer with null.
    if (v.isInt()) return static_cast<CompressionAlgorithm>(v.asInt());
    return static_cast<CompressionAlgorithm>(-1);
}

void CompressionAlgorithms::registerClass() { rt::registerEnum(kAlgorithmName, algorithmConstructors()); }

}  // namespace plat::utils
