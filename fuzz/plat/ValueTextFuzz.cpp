// The value text reader on any text, then the text as a manifest made into a library: either a value
// that writes and reads back to the same text, or one of the reader's messages; the library is made or
// refused with a thrown message.
#include <cstdint>
#include <string>
#include <string_view>

#include "plat/Classes.h"
#include "plat/_internal/format/ValueText.h"
#include "plat/utils/AssetLibrary.h"
#include "plat/utils/AssetManifest.h"
#include "runtime/Json.h"
#include "runtime/Thrown.h"

using plat::_internal::format::ValueText;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    rt::String text(std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        rt::Dynamic v = ValueText::read(text);
        rt::String once = ValueText::write(v);
        if (ValueText::write(ValueText::read(once)) != once) __builtin_trap();
    } catch (const rt::Thrown& t) {
        std::string_view m = t.what();
        if (!m.starts_with("Invalid ")) __builtin_trap();
    }
    static const bool registered = (plat::registerClasses(), true);
    (void)registered;
    try {
        plat::utils::AssetLibrary::fromManifest(plat::utils::AssetManifest::parse(text));
    } catch (const rt::Thrown&) {
    }
    return 0;
}
