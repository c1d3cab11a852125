// System's command-line overrides of the window attributes: key=value arguments, keys beginning
// "--window-" setting window and context attributes, the others becoming window parameters.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plat/system/System.h"
#include "runtime/Anon.h"
#include "runtime/Number.h"
#include "runtime/Reflect.h"

namespace plat::system {

namespace {

// "^['\"](.*)['\"]$": one leading and one trailing quote, either kind. The limits bound the match work
// on hostile input; a match that hits them counts as no match.
rt::String unquote(const rt::String& value) {
    // Keeps the compiled expression together with the match context that carries the limits.
    // PCRE2's free functions accept null, so the destructor needs no special case when the compile
    // failed.
    struct Pattern {
        pcre2_code* code = nullptr;
        pcre2_match_context* context = nullptr;
        Pattern() {
            int err = 0;
            PCRE2_SIZE offset = 0;
            // The single capture group is the text between the quotes. The two quotes need not be
            // the same kind, and a dot does not match a newline by default, so a value with a line
            // break between its quotes keeps them.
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
    // Built on the first call and shared by later ones. Matching only reads it, and what a match
    // writes goes into the match data made below for that call.
    static const Pattern pattern;
    // When the expression could not be compiled, values pass through with their quotes.
    if (!pattern.code) return value;
    std::string_view v = value.view();
    pcre2_match_data* md = pcre2_match_data_create_from_pattern(pattern.code, nullptr);
    // Starts as the input, so no match and a match error (a negative result) both return the value
    // unchanged.
    rt::String result = value;
    int rc = pcre2_match(pattern.code, reinterpret_cast<PCRE2_SPTR>(v.data()), v.size(), 0, 0, md, pattern.context);
    // The result is one more than the highest group that matched, so 2 means group 1 is set and
    // its offsets are in ov[2] and ov[3]. For 'abc' in quotes these are 1 and 4, which gives abc.
    // The offsets live in the match data and must be read before it is freed.
    if (rc >= 2) {
        PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
        result = rt::String(v.substr(ov[2], ov[3] - ov[2]));
    }
    pcre2_match_data_free(md);
    return result;
}

// Gives 0 to 15, or -1 for a character that is not a hexadecimal digit; the callers use the sign
// as their test.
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
        // Stops at the first character that is not a hexadecimal digit and keeps what came before:
        // "0x1Fz" reads as 31.
        for (; i < s.size() && hexDigit(s[i]) >= 0; ++i) {
            v = v * 16 + static_cast<uint64_t>(hexDigit(s[i]));
            // Without this reset a long run of digits would overflow the 64 bits and could wrap
            // back to a small number. From 0x100000000 the next digit gives at least 0x1000000000,
            // which is cut back again.
            if (v > 0xFFFFFFFFu) v = 0x100000000u;  // saturated; stays above the limit
        }
        // "0x" with no digit after it is no number, which is kept apart from a zero.
        if (i == 2) return rt::Dynamic();
        uint32_t u = v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
        // Numbers with the top bit set come out negative: 0xFF000000 is stored as -16777216, and
        // 0xFFFFFFFF, like anything larger, as -1.
        return rt::Dynamic(static_cast<int32_t>(u));
    }
    int64_t v = 0;
    if (!rt::num::parseInt(s, v)) return rt::Dynamic();
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    return rt::Dynamic(static_cast<int32_t>(v));
}

enum class Kind { Bool, Int, Text, Background, Renderer };
// One row of the option table. The key is written without the "--window-" prefix, and the kind
// decides how the value is converted, checked and described.
struct Target {
    std::string_view key;
    // True when the field belongs to the nested context object, false when it is set on the
    // attributes themselves.
    bool context;
    const char* field;
    Kind kind;
    const char* use;  // what the value sets, for the help text; null for the other name of an option
};
// The rows' order is the order of the help text. A second name for an option is a row with the
// same field and context flag and a null use; argumentHelp_ pairs the two by these, so a second
// name whose field differs from its partner's would not appear in the help.
constexpr Target kTargets[] = {
    {"allow-high-dpi", false, "allowHighDPI", Kind::Bool, "a high-DPI drawable where the display has one"},
    {"always-on-top", false, "alwaysOnTop", Kind::Bool, "keep the window above the others"},
    {"antialiasing", true, "antialiasing", Kind::Int, "multisampling: 2 or 4 samples a pixel (0: none)"},
    {"background", true, "background", Kind::Background, "the window's colour behind the stage"},
    {"borderless", false, "borderless", Kind::Bool, "a window without frame or title bar"},
    {"colorDepth", true, "colorDepth", Kind::Int, "bits a pixel; 32 gives the window an alpha channel"},
    {"depth", true, "depth", Kind::Bool, "a depth buffer for the GPU context"},
    {"depth-buffer", true, "depth", Kind::Bool, nullptr},
    {"fullscreen", false, "fullscreen", Kind::Bool, "start full screen"},
    {"hardware", true, "hardware", Kind::Bool, "draw on the GPU (false: the software renderer)"},
    {"height", false, "height", Kind::Int, "the window's height in pixels before the piece sets it"},
    {"hidden", false, "hidden", Kind::Bool, "open the window hidden"},
    {"maximized", false, "maximized", Kind::Bool, "open the window maximized"},
    {"minimized", false, "minimized", Kind::Bool, "open the window minimized"},
    {"render-type", true, "type", Kind::Renderer, nullptr},
    {"renderer", true, "type", Kind::Renderer, "the renderer: the GPU (opengl) or software (cairo)"},
    {"render-version", true, "version", Kind::Text, nullptr},
    {"renderer-version", true, "version", Kind::Text, "the renderer version asked for (any text)"},
    {"resizable", false, "resizable", Kind::Bool, "let the window be resized"},
    {"stencil", true, "stencil", Kind::Bool, "a stencil buffer for the GPU context"},
    {"stencil-buffer", true, "stencil", Kind::Bool, nullptr},
    {"vsync", true, "vsync", Kind::Bool, "wait for the display's refresh before each flip"},
    {"width", false, "width", Kind::Int, "the window's width in pixels before the piece sets it"},
    {"x", false, "x", Kind::Int, "the window's left edge on the screen"},
    {"y", false, "y", Kind::Int, "the window's top edge on the screen"},
};

constexpr std::string_view kWindowPrefix = "--window-";

// The log's own switches, read by the log at start-up.
constexpr std::string_view kLogSwitches[] = {"-v", "-verbose"};

// The match is exact and case-sensitive: "--window-vsync" finds the "vsync" row, "--window-VSync"
// finds none. Null covers both a key without the prefix and an unknown name behind it. The result
// points into the constant table, so it stays valid.
const Target* targetOf(std::string_view key) {
    if (!key.starts_with(kWindowPrefix)) return nullptr;
    key.remove_prefix(kWindowPrefix.size());
    for (const Target& t : kTargets)
        if (t.key == key) return &t;
    return nullptr;
}

// What a value of that kind is, as the help and the warnings say it.
const char* takes(Kind kind) {
    switch (kind) {
        case Kind::Bool: return "true or false";
        case Kind::Int: return "a whole number";
        case Kind::Text: return "any text";
        case Kind::Background: return "a colour number such as 0xRRGGBB, or null";
        case Kind::Renderer: return "opengl or cairo";
    }
    return "";
}

const char* placeholder(Kind kind) {
    switch (kind) {
        case Kind::Bool: return "true|false";
        case Kind::Int: return "N";
        case Kind::Text: return "TEXT";
        case Kind::Background: return "0xRRGGBB|null";
        case Kind::Renderer: return "opengl|cairo";
    }
    return "";
}

// A whole decimal number (white space and a sign before it) or "0x" and hexadecimal digits, and nothing more.
bool wholeNumber(std::string_view s) {
    // Needs at least one digit after the prefix. A bare "0x" falls through to the decimal test and
    // fails there at the x.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
        return std::all_of(s.begin() + 2, s.end(), [](char c) { return hexDigit(c) >= 0; });
    size_t i = s.find_first_not_of(" \t\n\v\f\r");
    if (i == std::string_view::npos) return false;
    // A sign with nothing behind it leaves i at the end, which the next test refuses. White space
    // after the digits is refused as well.
    if (s[i] == '+' || s[i] == '-') ++i;
    return i < s.size() && std::all_of(s.begin() + static_cast<std::ptrdiff_t>(i), s.end(),
                                       [](char c) { return c >= '0' && c <= '9'; });
}

// Decides whether argumentWarnings_ complains; parseArguments_ does not ask it. So "0x1Fz" for a
// width draws a warning, yet is still stored as 31. A new Kind needs a case here, in convert, in
// takes and in placeholder.
bool known(Kind kind, std::string_view value) {
    switch (kind) {
        case Kind::Bool: return value == "true" || value == "false";
        case Kind::Int: return wholeNumber(value);
        case Kind::Text: return true;
        case Kind::Background: return value.empty() || value == "null" || wholeNumber(value);
        // The GPU renderer also answers to the names of its other context kinds.
        case Kind::Renderer: return value == "opengl" || value == "cairo" || value == "opengles" || value == "webgl";
    }
    return false;
}

// Turns the unquoted text into what is stored in the field. A Background of "null" or no text
// gives null, and so does an Int or Background without a readable number; 0xFF0000 gives 16711680.
// Text and Renderer pass through unchecked.
rt::Dynamic convert(Kind kind, const rt::String& value) {
    switch (kind) {
        case Kind::Bool: return rt::Dynamic(System::parseBool_(value));
        case Kind::Int: return parseInteger(value);
        case Kind::Text:
        case Kind::Renderer: return rt::Dynamic(value);
        case Kind::Background:
            if (value.empty() || value == "null") return rt::Dynamic();
            return parseInteger(value);
    }
    return rt::Dynamic();
}

}  // namespace

// Works in two passes: the first gathers the key and value pairs, the second writes them. This way
// a repeated key is settled before anything is stored.
void System::parseArguments_(const rt::Dynamic& attributes) {
    const std::vector<rt::String>& args = arguments_();
    if (args.empty() || attributes.isNull()) return;
    // Argument order; a repeated key keeps its first place and takes the later value.
    std::vector<std::pair<rt::String, rt::String>> values;
    for (const rt::String& arg : args) {
        int32_t eq = arg.indexOf("=");
        // Drops an argument without "=" and one with nothing before it. The first "=" splits the
        // argument, so in "a=b=c" the key is a and the value b=c.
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
    // Leaves before the two objects below are created, so a command line without pairs does not
    // change the attributes.
    if (values.empty()) return;

    if (rt::Reflect::field(attributes, "parameters").isNull())
        rt::Reflect::setField(attributes, "parameters", rt::make<rt::Anon>());
    if (rt::Reflect::field(attributes, "context").isNull())
        rt::Reflect::setField(attributes, "context", rt::make<rt::Anon>());
    // Fetched after the checks above, so both exist by now, whether the caller supplied them or
    // they were just made.
    rt::Dynamic parameters = rt::Reflect::field(attributes, "parameters");
    rt::Dynamic context = rt::Reflect::field(attributes, "context");

    for (const auto& [key, value] : values) {
        if (!key.startsWith(kWindowPrefix)) {
            // A parameter that the attributes already carry wins over the command line. Window
            // options go the other way: they replace what is there.
            if (!rt::Reflect::hasField(parameters, key.view())) rt::Reflect::setField(parameters, key, value);
            continue;
        }
        // An unknown name behind the prefix is passed over here, and argumentWarnings_ reports it.
        // When both names of an option are given, the pair later in the list wins:
        // "--window-depth=true --window-depth-buffer=false" leaves depth false.
        if (const Target* t = targetOf(key.view()))
            rt::Reflect::setField(t->context ? context : attributes, t->field, convert(t->kind, value));
    }
}

// Goes through the same arguments without storing anything. Only the log switches and the names in
// the table count as known, so a key without the prefix is reported although parseArguments_ takes
// it as a parameter.
std::vector<rt::String> System::argumentWarnings_() {
    std::vector<rt::String> warnings;
    const std::vector<rt::String>& args = arguments_();
    auto unknown = [&](std::string_view name) {
        warnings.emplace_back("Unknown option " + std::string(name) + " (--help lists the options the player reads)");
    };
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i].view();
        if (std::find(std::begin(kLogSwitches), std::end(kLogSwitches), arg) != std::end(kLogSwitches)) continue;
        size_t eq = arg.find('=');
        if (eq == 0 || eq == std::string_view::npos) {
            // An argument that begins with "=" has no name to look up, so it is reported whole.
            const Target* t = eq == 0 ? nullptr : targetOf(arg);
            if (!t) {
                unknown(arg);
                continue;
            }
            // "--window-renderer cairo": the value was given apart, so neither is read.
            std::string apart = i + 1 < args.size() && !args[i + 1].startsWith("-") ? args[++i].str() : std::string("VALUE");
            // For "--window-width 800" the advice reads --window-width=800. The 800 was stepped
            // over when it was taken, so it gets no warning of its own. If the next argument
            // begins with "-" or there is none, VALUE stands in and the loop goes on normally.
            warnings.emplace_back(std::string(arg) + " takes " + takes(t->kind) + ", written with \"=\": " +
                                  std::string(arg) + "=" + apart);
            continue;
        }
        std::string_view key = arg.substr(0, eq);
        const Target* t = targetOf(key);
        if (!t) {
            unknown(key);
            continue;
        }
        // Unquoted as in parseArguments_, so the check sees the text that is converted there.
        rt::String value = unquote(rt::String(arg.substr(eq + 1)));
        if (!known(t->kind, value.view()))
            warnings.emplace_back(std::string(key) + " takes " + takes(t->kind) + ", not \"" + value.str() + "\"");
    }
    return warnings;
}

std::string System::argumentHelp_() {
    std::string help;
    for (const Target& t : kTargets) {
        // Second names get no entry of their own; they are added to the line of the option they
        // stand for.
        if (!t.use) continue;
        std::string option = std::string(kWindowPrefix) + std::string(t.key) + "=" + placeholder(t.kind);
        // The other name of the option, where it has one.
        for (const Target& other : kTargets)
            if (!other.use && std::string_view(other.field) == t.field && other.context == t.context)
                option += ", " + std::string(kWindowPrefix) + std::string(other.key) + "=";
        // The depth row, for example, gives "--window-depth=true|false, --window-depth-buffer="
        // with its description on the next line, indented further.
        help += "  " + option + "\n      " + t.use + "\n";
    }
    return help;
}

}  // namespace plat::system
