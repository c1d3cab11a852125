// System's command-line overrides of the window attributes: key=value arguments, keys beginning
// "--window-" setting window and context attributes, the others becoming window parameters.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <string_view>
#include <utility>

#include "plat/system/System.h"
#include "runtime/Anon.h"
#include "runtime/Number.h"
#include "runtime/Reflect.h"

namespace plat::system {

namespace {

// "^['\"](.*)['\"]$": one leading and one trailing quote, either kind. The limits bound the match work
// on hostile input; a match that hits them counts as no match.
rt::String unquote(const rt::String& value) {
    struct Pattern {
        pcre2_code* code = nullptr;
        pcre2_match_context* context = nullptr;
        Pattern() {
            int err = 0;
            PCRE2_SIZE offset = 0;
            code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>("^['\"](.*)['\"]$"), PCRE2_ZERO_TERMINATED, 0, &err,
                                 &offset, nullptr);
            context = pcre2_match_context_create(nullptr);
            pcre2_set_match_limit(context, 100000);
            pcre2_set_depth_limit(context, 10000);
        }
        ~Pattern() {
            pcre2_match_context_free(context);
            pcre2_code_free(code);
        }
    };
    static const Pattern pattern;
    if (!pattern.code) return value;
    std::string_view v = value.view();
    pcre2_match_data* md = pcre2_match_data_create_from_pattern(pattern.code, nullptr);
    rt::String result = value;
    int rc = pcre2_match(pattern.code, reinterpret_cast<PCRE2_SPTR>(v.data()), v.size(), 0, 0, md, pattern.context);
    if (rc >= 2) {
        PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
        result = rt::String(v.substr(ov[2], ov[3] - ov[2]));
    }
    pcre2_match_data_free(md);
    return result;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The integer reading of the command line: "0x" + hex digits as an unsigned 32-bit number (saturating
// at 0xFFFFFFFF) stored with the same bits; otherwise a leading decimal number clamped to 32 bits; null
// when there is no number.
rt::Dynamic parseInteger(const rt::String& text) {
    std::string_view s = text.view();
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        uint64_t v = 0;
        size_t i = 2;
        for (; i < s.size() && hexDigit(s[i]) >= 0; ++i) {
            v = v * 16 + static_cast<uint64_t>(hexDigit(s[i]));
            if (v > 0xFFFFFFFFu) v = 0x100000000u;  // saturated; stays above the limit
        }
        if (i == 2) return rt::Dynamic();
        uint32_t u = v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
        return rt::Dynamic(static_cast<int32_t>(u));
    }
    int64_t v = 0;
    if (!rt::num::parseInt(s, v)) return rt::Dynamic();
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    return rt::Dynamic(static_cast<int32_t>(v));
}

enum class Kind { Bool, Int, Text, Background };
struct Target {
    std::string_view key;
    bool context;
    const char* field;
    Kind kind;
};
constexpr Target kTargets[] = {
    {"allow-high-dpi", false, "allowHighDPI", Kind::Bool},
    {"always-on-top", false, "alwaysOnTop", Kind::Bool},
    {"antialiasing", true, "antialiasing", Kind::Int},
    {"background", true, "background", Kind::Background},
    {"borderless", false, "borderless", Kind::Bool},
    {"colorDepth", true, "colorDepth", Kind::Int},
    {"depth", true, "depth", Kind::Bool},
    {"depth-buffer", true, "depth", Kind::Bool},
    {"fullscreen", false, "fullscreen", Kind::Bool},
    {"hardware", true, "hardware", Kind::Bool},
    {"height", false, "height", Kind::Int},
    {"hidden", false, "hidden", Kind::Bool},
    {"maximized", false, "maximized", Kind::Bool},
    {"minimized", false, "minimized", Kind::Bool},
    {"render-type", true, "type", Kind::Text},
    {"renderer", true, "type", Kind::Text},
    {"render-version", true, "version", Kind::Text},
    {"renderer-version", true, "version", Kind::Text},
    {"resizable", false, "resizable", Kind::Bool},
    {"stencil", true, "stencil", Kind::Bool},
    {"stencil-buffer", true, "stencil", Kind::Bool},
    {"vsync", true, "vsync", Kind::Bool},
    {"width", false, "width", Kind::Int},
    {"x", false, "x", Kind::Int},
    {"y", false, "y", Kind::Int},
};

rt::Dynamic convert(Kind kind, const rt::String& value) {
    switch (kind) {
        case Kind::Bool: return rt::Dynamic(System::parseBool_(value));
        case Kind::Int: return parseInteger(value);
        case Kind::Text: return rt::Dynamic(value);
        case Kind::Background:
            if (value.empty() || value == "null") return rt::Dynamic();
            return parseInteger(value);
    }
    return rt::Dynamic();
}

}  // namespace

void System::parseArguments_(const rt::Dynamic& attributes) {
    const std::vector<rt::String>& args = arguments_();
    if (args.empty() || attributes.isNull()) return;
    // Argument order; a repeated key keeps its first place and takes the later value.
    std::vector<std::pair<rt::String, rt::String>> values;
    for (const rt::String& arg : args) {
        int32_t eq = arg.indexOf("=");
        if (eq < 1) continue;
        rt::String key = arg.substr(0, eq);
        rt::String value = unquote(arg.substr(eq + 1));
        bool found = false;
        for (auto& kv : values)
            if (kv.first == key) {
                kv.second = value;
                found = true;
            }
        if (!found) values.emplace_back(key, value);
    }
    if (values.empty()) return;

    if (rt::Reflect::field(attributes, "parameters").isNull())
        rt::Reflect::setField(attributes, "parameters", rt::make<rt::Anon>());
    if (rt::Reflect::field(attributes, "context").isNull())
        rt::Reflect::setField(attributes, "context", rt::make<rt::Anon>());
    rt::Dynamic parameters = rt::Reflect::field(attributes, "parameters");
    rt::Dynamic context = rt::Reflect::field(attributes, "context");

    constexpr std::string_view prefix = "--window-";
    for (const auto& [key, value] : values) {
        if (!key.startsWith(prefix)) {
            if (!rt::Reflect::hasField(parameters, key.view())) rt::Reflect::setField(parameters, key, value);
            continue;
        }
        std::string_view rest = key.view().substr(prefix.size());
        for (const Target& t : kTargets) {
            if (t.key != rest) continue;
            rt::Reflect::setField(t.context ? context : attributes, t.field, convert(t.kind, value));
            break;
        }
    }
}

}  // namespace plat::system
