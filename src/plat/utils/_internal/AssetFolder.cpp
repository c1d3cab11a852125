/*
 * Keeps the files of an asset library beneath one folder, first by the text of a path and then at
 * the open. An AssetFolder holds two canonical texts of its folder: depthOf compares with the one
 * as written, file with the normalised one. depthOf and holds count folders down and up along a
 * path, while file splits a library path into the folder and the rest, the pair readAssetFile
 * hands to the native read. normalisedPath only tidies text and refuses nothing.
 */
#include "plat/utils/_internal/AssetFolder.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "plat/_internal/backend/native/PosixFile.h"
#include "plat/utils/Bytes.h"
#include "runtime/Thrown.h"

namespace plat::utils::_internal {

namespace native = plat::_internal::backend::native;

namespace {

// A backslash counts as a separator, so "..\x" climbs just as "../x" does.
bool separator(char c) { return c == '/' || c == '\\'; }

// Calls `each` with every segment of the path in order, empty ones included.
template <class F>
void forEachSegment(std::string_view path, F each) {
    std::size_t start = 0;
    // Runs one step past the end so that the last segment is delivered too: "a//b" gives "a", ""
    // and "b".
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !separator(path[i])) continue;
        each(path.substr(start, i - start));
        start = i + 1;
    }
}

// Slashes only, empty and "." segments dropped (".." kept); an absolute path keeps one leading "/".
std::string canonical(std::string_view path) {
    std::string out = !path.empty() && separator(path.front()) ? "/" : "";
    forEachSegment(path, [&](std::string_view s) {
        if (s.empty() || s == ".") return;
        // The test of the last character keeps the root slash from doubling: "/a//./b/" becomes
        // "/a/b", and "." becomes "".
        if (!out.empty() && out.back() != '/') out += '/';
        out += s;
    });
    return out;
}

// The part of `path` below `folder` (both canonical): "" for the folder itself, nothing when the path
// lies elsewhere. Below the working directory lies every relative path.
std::optional<std::string_view> below(std::string_view folder, std::string_view path) {
    if (folder.empty()) return path.starts_with('/') ? std::nullopt : std::optional(path);
    if (!path.starts_with(folder)) return std::nullopt;
    if (path.size() == folder.size()) return std::string_view();
    // The root already ends in its slash, so the rest starts at 1, not at size + 1.
    if (folder == "/") return path.substr(1);
    // Without this, "assets2/x" would count as lying below "assets".
    if (path[folder.size()] != '/') return std::nullopt;
    return path.substr(folder.size() + 1);
}

// Where a walk along `path`, from `depth` folders below the folder, ends; nothing when it climbs above it.
// Every path of a manifest passes here when its library is made: one pass, no copy.
std::optional<int> walk(std::string_view path, int depth) {
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = start;
        while (end < path.size() && !separator(path[end])) ++end;
        const std::size_t length = end - start;
        if (length == 2 && path[start] == '.' && path[start + 1] == '.') {
            // Fails at the first step above the folder, even if later segments would come back:
            // "a/../../b" from depth 0 runs 1, 0, -1.
            if (--depth < 0) return std::nullopt;
        } else if (length > 1 || (length == 1 && path[start] != '.')) {
            // Empty and "." segments leave the depth alone; a name such as "..." counts as a
            // folder.
            ++depth;
        }
        start = end + 1;
    }
    return depth;
}

}  // namespace

AssetFolder::AssetFolder(std::string_view folder)
    : text_(canonical(folder)), opened_(canonical(normalisedPath(folder).view())) {}

std::optional<int> AssetFolder::depthOf(std::string_view root) const {
    const std::string text = canonical(root);
    std::optional<std::string_view> rest = below(text_, text);
    return rest ? walk(*rest, 0) : std::nullopt;
}

bool AssetFolder::holds(std::string_view path, int depth) const {
    // The leading separator must be caught here, because walk would take it for an empty segment
    // and accept "/a".
    if (opened_ == "/" || (!path.empty() && separator(path.front()))) return false;
    return walk(path, depth).has_value();
}

std::optional<AssetFile> AssetFolder::file(std::string_view path, const rt::String& written) const {
    if (opened_ == "/") return std::nullopt;
    const std::string text = canonical(path);
    std::optional<std::string_view> rest = below(opened_, text);
    if (!rest) return std::nullopt;
    // When nothing remains, the path is the folder itself, written "." for the open.
    return AssetFile{opened_, rest->empty() ? std::string(".") : std::string(*rest), written};
}

// Most paths need no normalisation (no backslash, "//" or "./"): one pass finds that, and they come back
// without a copy.
rt::String normalisedPath(std::string_view input) {
    bool plain = true;
    for (std::size_t i = 0; plain && i < input.size(); ++i) {
        const char c = input[i];
        plain = c != '\\' && !((c == '/' || c == '.') && i + 1 < input.size() && input[i + 1] == '/');
    }
    if (plain) return rt::String(input);
    std::string p(input);
    std::replace(p.begin(), p.end(), '\\', '/');
    auto collapse = [](std::string_view s) {
        std::string out;
        for (std::size_t i = 0; i < s.size(); ++i) {
            out += s[i];
            if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '/') ++i;
        }
        return out;
    };
    std::size_t colon = p.find(':');
    if (p.starts_with("http") && colon != std::string::npos && colon > 0) {
        std::size_t keep = std::min(p.size(), colon + 3);
        p = p.substr(0, keep) + collapse(std::string_view(p).substr(keep));
    } else {
        p = collapse(p);
    }
    if (p.find("./") != std::string::npos) {
        std::vector<std::string> segments, out;
        for (std::size_t start = 0;;) {
            std::size_t slash = p.find('/', start);
            segments.push_back(p.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        for (std::size_t i = 0; i < segments.size(); ++i) {
            const std::string& s = segments[i];
            if (s == "..") {
                // Leading ".." segments stay, so "../../x" is unchanged, but "a/../../b" becomes
                // "b", as the second ".." finds nothing to remove. A climb therefore has to be
                // judged on the written path, as holds does.
                if (i == 0 || (i - 1 < out.size() && out[i - 1] == "..")) out.push_back("..");
                else if (!out.empty()) out.pop_back();
            } else if (s == ".") {
                if (i == 0) out.push_back(".");
            } else {
                out.push_back(s);
            }
        }
        p.clear();
        for (std::size_t i = 0; i < out.size(); ++i) p += (i ? "/" : "") + out[i];
    }
    return rt::String(p);
}

rt::String assetPathRefusal(std::string_view written) {
    return rt::String(std::string("Asset path outside the asset root: \"").append(written).append(1, '"'));
}

void refuseAssetPath(std::string_view written) { rt::throwValue(assetPathRefusal(written)); }

rt::Ref<Bytes> readAssetFile(const AssetFile& file, bool& outside) {
    std::optional<std::vector<std::uint8_t>> bytes = native::plat_file_read_beneath(file.folder, file.relative, outside);
    if (!bytes || bytes->empty()) return nullptr;
    // Taken before the move below, since the evaluation order of one call's arguments is not
    // fixed.
    const auto length = static_cast<std::int32_t>(bytes->size());
    return rt::make<Bytes>(length, rt::make<BytesData>(std::move(*bytes)));
}

rt::Ref<Bytes> readAssetFile(const AssetFile& file) {
    bool outside = false;
    rt::Ref<Bytes> bytes = readAssetFile(file, outside);
    // The refusal names the record's own text, not the canonical path that was opened.
    if (outside) refuseAssetPath(file.written.view());
    return bytes;
}

}  // namespace plat::utils::_internal
