/*
 * Lists folders and looks up environment variables through the C library, copying each result into
 * strings the caller owns.
 */
#include "plat/_internal/backend/native/PosixDirectory.h"

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace plat::_internal::backend::native {

std::optional<std::vector<std::string>> plat_dir_list(const std::string& path) {
    // An embedded NUL would cut c_str() short, and opendir would list a different folder.
    if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
    DIR* dir = opendir(path.c_str());
    if (!dir) return std::nullopt;
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        names.emplace_back(e->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> plat_env_get(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    // A variable set to nothing gives an empty string, not nullopt.
    return v ? std::optional<std::string>(v) : std::nullopt;
}

}  // namespace plat::_internal::backend::native
