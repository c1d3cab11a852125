/*
 * Asks fontconfig for the font file that best fits a family, weight and slant. The request pattern
 * must pass through both substitution steps before FcFontMatch, which relies on the aliases and
 * defaults they fill in.
 */
#include "plat/_internal/backend/native/FontConfig.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace plat::_internal::backend::native {

namespace {

// Lets unique_ptr release patterns, so each early return below frees what was made so far.
struct PatternFree {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;

}  // namespace

std::optional<std::string> plat_fc_match_file(const std::string& family, bool bold, bool italic) {
    if (!FcInit()) return std::nullopt;
    Pattern pattern(FcPatternCreate());
    if (!pattern) return std::nullopt;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern)) return std::nullopt;
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match || result != FcResultMatch) return std::nullopt;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file) return std::nullopt;
    // The path belongs to `match`, which is destroyed on return, hence the copy.
    return std::string(reinterpret_cast<const char*>(file));
}

}  // namespace plat::_internal::backend::native
