#pragma once
// The asset records of a manifest as the libraries read them. A record is checked by one set of rules,
// whether it was read straight from the manifest's JSON text or from the dynamic values of its `assets`
// list (a bundle's manifest, an older manifest's value text, a list made by a caller).
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "runtime/Array.h"
#include "runtime/String.h"

namespace plat::utils::_internal {

// One record's keys, viewed in place: valid while the list or the document it came from lives.
struct AssetRecord {
    enum Key : std::uint8_t { Id = 1, Path = 2, PathGroup = 4, Type = 8, Size = 16, Preload = 32, ClassName = 64 };
    std::string_view id;  // the "id", or the "path" when the record has no "id"
    std::string_view path;
    std::vector<std::string_view> pathGroup;
    std::string_view type;
    std::string_view className;
    double size = 0;
    bool preload = false;
    std::uint8_t keys = 0;
    bool has(Key k) const { return keys & k; }
};

// The JSON text of a manifest read by the fast reader; holds the asset list in its parsed form.
class ManifestDocument;

// The fields of a manifest that the fast reader read. Each is set only when the text has the key.
struct ManifestFields {
    std::optional<rt::String> name, libraryType, rootPath;
    std::optional<rt::Ref<rt::Array>> libraryArgs;  // null when the value is not an array
    std::optional<double> version;                  // a number; absent for a missing or null "version"
    enum class Assets { Absent, List, Text, Other } assets = Assets::Absent;
    rt::String assetsText;  // the value when it is text
};

// Reads a manifest's JSON text with the fast reader. Null when it cannot: text the fast reader refuses,
// and the rarer shapes (a non-object root, a name or version of another kind, library arguments that are
// not plain values), which the general JSON reader then reads. Throws "Invalid JSON: ..." for text nested
// past the parser's depth.
std::shared_ptr<const ManifestDocument> readManifestText(std::string_view text, ManifestFields& fields);

// The records of a list of dynamic values, or of the asset list in a document; a null list is refused.
// Throws "Invalid asset record" when the list is not an array, an element is not a record, a key holds
// a value of another kind (null included), or a record has neither "id" nor "path".
std::vector<AssetRecord> readAssetRecords(const rt::Array* assets);
std::vector<AssetRecord> readAssetRecords(const ManifestDocument& document);

}  // namespace plat::utils::_internal
