// Arbitrary bytes as an ATF container (after a few bytes of junk, checked for a 2D texture or a cube map of
// the size its own header names), with a callback that counts the blocks; then the same bytes as GLSL text
// through the declaration scan. Errors are thrown values; nothing may crash, allocate more than the input
// holds, or hand out a block that differs from its length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "kite/Classes.h"
#include "kite/display3D/Program3D.h"
#include "kite/display3D/_internal/ATFReader.h"
#include "plat/Classes.h"
#include "plat/utils/Bytes.h"
#include "plat/utils/Log.h"
#include "runtime/Registry.h"
#include "runtime/Thrown.h"

namespace {

using kite::display3D::_internal::ATFReader;

void readContainer(const uint8_t* data, size_t size) {
    if (size < 1) return;
    uint32_t offset = data[0] & 7;
    bool cube = (data[0] & 8) != 0;
    auto bytes = kite::utils::ByteArray::_new(0);
    for (size_t i = 1; i < size; ++i) bytes->writeByte(data[i]);
    try {
        auto reader = rt::make<ATFReader>(bytes, offset);
        // The size the header names, so that the walk over the blocks is reached.
        auto byteAt = [&](size_t i) { return i + 1 < size ? data[i + 1] : 0; };
        size_t header = offset + (byteAt(offset + 6) == 0xFF ? 12 : 6);
        int32_t w = 1 << (byteAt(header + 1) & 15);
        int32_t h = 1 << (byteAt(header + 2) & 15);
        reader->readHeader(w, h, cube);
        int64_t total = 0;
        reader->readTextures([&](int32_t side, int32_t level, int32_t index, int32_t, int32_t, int32_t length,
                                 const rt::Ref<plat::utils::Bytes>& block) {
            if (!block || block->length != length || length <= 0 || side < 0 || side > 5 || level < 0 || index < 0 ||
                index > 3)
                std::abort();
            total += length;
        });
        if (total > static_cast<int64_t>(size)) std::abort();
    } catch (const rt::Thrown&) {
    }
}

void scanText(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const char* keyword : {"uniform", "attribute"})
        for (auto& d : kite::display3D::Program3D::scanDeclarations_(text, keyword)) {
            if (d.type.empty() || d.name.empty() || d.type.data() < text.data() ||
                d.name.data() + d.name.size() > text.data() + text.size())
                std::abort();
            kite::display3D::Program3D::parameterTypeOf_(d.type);
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool registered = [] {
        plat::registerClasses();
        kite::registerClasses();
        plat::utils::Log::level = 0;  // the format warning is no failure
        return true;
    }();
    (void)registered;
    readContainer(data, size);
    scanText(data, size);
    return 0;
}
