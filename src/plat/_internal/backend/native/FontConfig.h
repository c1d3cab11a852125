#pragma once
// Installed fonts by family and style, through fontconfig's matching (its aliases map classic family
// names such as "Arial" to metric-compatible installed families).
#include <optional>
#include <string>

namespace plat::_internal::backend::native {

// The file of the best installed match for the family at bold (or regular) weight and italic (or roman)
// slant; nothing when fontconfig has no fonts or no file for the match.
std::optional<std::string> plat_fc_match_file(const std::string& family, bool bold, bool italic);

}  // namespace plat::_internal::backend::native
