#include "kite/text/_internal/Restrict.h"

#include "plat/utils/Log.h"

namespace kite::text::_internal {

rt::Ref<rt::Regex> createRestrictRegexp(const rt::String& restrict) {
    std::u16string source = restrict.toUtf16();
    // "^run" alternates between declining the run and putting it back; the "^" itself goes either way.
    static rt::Ref<rt::Regex> runs;
    if (!runs) runs = rt::make<rt::Regex>(std::u16string_view(u"\\^([^\\^]+)"), "gu");
    std::u16string declined;
    bool toggle = false;
    std::u16string allowed = runs->map(source, [&](rt::Regex& re) {
        std::u16string run = re.matched(1);
        toggle = !toggle;
        if (toggle) {
            declined += run;
            return std::u16string();
        }
        return run;
    });
    std::u16string expression = u"(";
    if (!allowed.empty()) expression += u"[^" + allowed + u"]";
    if (!declined.empty()) expression += (allowed.empty() ? u"[" : u"|[") + declined + u"]";
    expression += u")";
    std::string error;
    if (rt::Ref<rt::Regex> re = rt::Regex::tryCreate(expression, "g", &error)) return re;
    plat::utils::Log::warn(rt::String("Restrict \"" + restrict.str() + "\" refuses every character: " + error));
    return rt::make<rt::Regex>(std::u16string_view(u"[\\s\\S]"), "g");
}

rt::String setRestrict(rt::String& stored, rt::Ref<rt::Regex>& compiled, const rt::String& value) {
    if (value == stored) return stored;
    stored = value;
    compiled = value.empty() ? nullptr : createRestrictRegexp(value);
    return stored;
}

std::u16string restrictText(rt::Regex* compiled, std::u16string_view value) {
    // No match of the expression is empty, so removing every match is the same as joining the pieces
    // between them.
    return compiled ? compiled->replace(value, u"") : std::u16string(value);
}

rt::String restrictText(rt::Regex* compiled, const rt::String& value) {
    if (value.isNull() || !compiled) return value;
    return rt::String::fromUtf16(restrictText(compiled, value.toUtf16()));
}

}  // namespace kite::text::_internal
