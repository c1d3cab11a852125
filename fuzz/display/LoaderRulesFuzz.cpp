// A loader meets outside URLs and outside manifests. The first input line is a URL: its path, rewritten
// URL and content type must follow the loader's rules (no query, no trailing slash, a bundle's manifest
// path, a type from the table). The rest is manifest text, opened as the loader's manifest branch opens
// it against that path: it gives a display-level library or an error text, never both, never neither.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "kite/Classes.h"
#include "kite/display/Loader.h"
#include "kite/utils/AssetLibrary.h"
#include "plat/Classes.h"
#include "runtime/Thrown.h"

namespace {

using kite::display::Loader;

void check(bool ok) {
    if (!ok) std::abort();
}

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

void checkRules(const rt::String& url) {
    Loader::UrlRules rules = Loader::urlRules_(url);
    std::string_view path = rules.path.view(), rewritten = rules.url.view(), full = url.view();
    // The rules as read: the query off, trailing slashes off, a ".bundle" folder names its manifest and
    // only then is the URL rewritten, keeping its query.
    const size_t q = full.find('?');
    std::string_view base = full.substr(0, q);
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    const std::string_view query = q == std::string_view::npos ? std::string_view() : full.substr(q);
    if (endsWith(base, ".bundle")) {
        check(path.size() == base.size() + 13 && path.substr(0, base.size()) == base &&
              path.substr(base.size()) == "/library.json");
        check(rewritten.size() == path.size() + query.size() && rewritten.substr(0, path.size()) == path &&
              rewritten.substr(path.size()) == query);
    } else {
        check(path == base);
        check(rewritten == full);
    }
    static constexpr std::string_view types[] = {"image/gif", "image/jpeg", "application/javascript",
                                                 "application/json", "image/png",
                                                 "application/x-www-form-urlencoded"};
    bool known = false;
    for (std::string_view t : types) known |= rules.contentType.view() == t;
    check(known);
    check(Loader::isTextType_(rules.contentType) == (rules.contentType.view() == "application/json" ||
                                                     rules.contentType.view() == "application/javascript"));
    const rt::String directory = Loader::directoryOf_(rules.path);
    std::string_view dir = directory.view();
    check(dir.size() <= path.size() && path.substr(0, dir.size()) == dir);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = [] {
        plat::registerClasses();
        kite::registerClasses();
        return true;
    }();
    (void)registered;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t line = input.find('\n');
    rt::String url(input.substr(0, line));
    checkRules(url);
    if (line == std::string_view::npos) return 0;
    rt::String text(input.substr(line + 1));
    try {
        Loader::ManifestResult opened = Loader::openManifest_(text, Loader::urlRules_(url).path);
        check(!opened.library != opened.error.isNull());
    } catch (const rt::Thrown&) {
        std::abort();  // the branch reports every failure as text; nothing escapes it
    }
    return 0;
}
