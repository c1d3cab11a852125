#pragma once
// The folder an asset library reads beneath. Every file of the library is opened beneath it, and a path
// that leads out of it is refused by the name its record gave it, with nothing read: by its text (written
// absolute, or climbing above the folder), or by what the file system makes of it (a symbolic link that is
// absolute or leaves the folder, or a folder that is the root of the file system). A path that names
// nothing is left to its reader. The text is checked when a library is made, which costs a scan of each
// path; the file system only when a file is opened, where the kernel (or a walk that follows no link by
// itself) checks each step of the very open that reads it.
#include <optional>
#include <string>
#include <string_view>

#include "runtime/String.h"

namespace plat::utils {
class Bytes;
}

namespace plat::utils::_internal {

// One file of a library, as it is opened.
struct AssetFile {
    std::string folder;    // the library's folder; "" is the working directory
    std::string relative;  // the path taken from the folder
    rt::String written;    // the path as its record wrote it, which a refusal names
};

class AssetFolder {
public:
    // A folder as its caller names it: "" and "." are the working directory; "/" holds nothing.
    explicit AssetFolder(std::string_view folder);

    // How many folders below this one `root` lies, by its text ("a/b/.." lies 1 below); nothing when it
    // lies elsewhere or climbs above the folder on its way.
    std::optional<int> depthOf(std::string_view root) const;
    // Whether `path`, as a record wrote it relative to a root `depth` folders below this one, stays in the
    // folder by its text: relative, and never climbing above the folder on its way.
    bool holds(std::string_view path, int depth) const;
    // The file that a library path (one joined to its root and normalised) names; nothing when the path
    // lies elsewhere by its text.
    std::optional<AssetFile> file(std::string_view path, const rt::String& written) const;

private:
    std::string text_;    // the folder's text: slashes only, no "." segment, no doubled or trailing slash
    std::string opened_;  // the same of the normalised folder, which files are opened beneath
};

// Path normalisation of asset libraries (`__resolvePath`): slashes only, doubled ones collapsed (but the
// "//" of an address), and "." and ".." segments applied as far as they can be.
rt::String normalisedPath(std::string_view path);

// "Asset path outside the asset root: \"<written>\"".
rt::String assetPathRefusal(std::string_view written);
[[noreturn]] void refuseAssetPath(std::string_view written);

// The file's bytes, read whole: null when it names nothing readable, or is empty. `outside` tells whether
// the path led out of the folder (nothing was read).
rt::Ref<Bytes> readAssetFile(const AssetFile& file, bool& outside);
// The same, throwing the refusal for a path that led out.
rt::Ref<Bytes> readAssetFile(const AssetFile& file);

}  // namespace plat::utils::_internal
