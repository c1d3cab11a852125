#pragma once
// Installed system fonts: matching by family and style, and the folders that hold font files.
#include <optional>
#include <vector>

#include "runtime/String.h"

namespace plat::text {

struct SystemFonts {
    // The file of the installed font that best matches the family at bold or regular weight and italic
    // or roman slant (classic names such as "Arial" map to metric-compatible families); null when the
    // system has no match.
    static rt::String matchFile(const rt::String& family, bool bold, bool italic);
    // The names of the folder's entries ("." and ".." left out) in the byte order of the names; nothing
    // when the folder cannot be listed.
    static std::optional<std::vector<rt::String>> listFolder(const rt::String& path);
    // The per-user fonts folder, $LocalAppData/Microsoft/Windows/Fonts; null when the variable is unset.
    static rt::String userFontsFolder();
};

}  // namespace plat::text
