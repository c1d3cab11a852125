#pragma once
// Folder listings and environment variables.
#include <optional>
#include <string>
#include <vector>

namespace plat::_internal::backend::native {

// The names of a folder's entries, "." and ".." left out, sorted by their bytes; nothing when the path
// is no folder that can be read.
std::optional<std::vector<std::string>> plat_dir_list(const std::string& path);
// Nothing when the variable is not set.
std::optional<std::string> plat_env_get(const std::string& name);

}  // namespace plat::_internal::backend::native
