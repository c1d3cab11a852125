/*
 * Answers font file and folder queries by converting between the runtime's nullable strings and
 * the native layer's std::string arguments and optional results.
 */
#include "plat/text/SystemFonts.h"

#include "plat/_internal/backend/native/FontConfig.h"
#include "plat/_internal/backend/native/PosixDirectory.h"

namespace plat::text {

namespace native = plat::_internal::backend::native;

rt::String SystemFonts::matchFile(const rt::String& family, bool bold, bool italic) {
    if (family.isNull()) return {};
    auto file = native::plat_fc_match_file(std::string(family.view()), bold, italic);
    return file ? rt::String(*file) : rt::String();
}

std::optional<std::vector<rt::String>> SystemFonts::listFolder(const rt::String& path) {
    if (path.isNull()) return std::nullopt;
    auto names = native::plat_dir_list(std::string(path.view()));
    // A folder that lists without entries gives an empty vector, which callers can tell from this
    // nullopt.
    if (!names) return std::nullopt;
    std::vector<rt::String> out;
    out.reserve(names->size());
    for (const std::string& n : *names) out.emplace_back(n);
    return out;
}

rt::String SystemFonts::userFontsFolder() {
    auto base = native::plat_env_get("LocalAppData");
    // The path is only put together here; whether the folder exists shows when it is listed.
    return base ? rt::String(*base + "/Microsoft/Windows/Fonts") : rt::String();
}

}  // namespace plat::text
