#include "player/_internal/FrameSoundData.h"

#include <cmath>
#include <string>

#include "runtime/Json.h"
#include "runtime/Number.h"
#include "runtime/Thrown.h"

namespace player::_internal {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// A design size: a finite number that cuts to 1 .. kMaxDesignSize pixels; -1 otherwise.
int32_t designSize(const rt::Dynamic& value) {
    if (!value.isNumber()) return -1;
    double d = value.asDouble();
    if (!std::isfinite(d)) return -1;
    int32_t whole = rt::num::truncToInt32(d);
    return whole >= 1 && whole <= kMaxDesignSize ? whole : -1;
}

}  // namespace

FrameSoundData readFrameSoundData(std::string_view text, std::string_view file) {
    text = trim(text);
    size_t end1 = text.find('\n');
    std::string_view line1 = text.substr(0, end1);
    rt::Dynamic size = rt::Json::parse(line1);
    rt::Dynamic frames;
    if (end1 != std::string_view::npos) {
        std::string_view rest = text.substr(end1 + 1);
        frames = rt::Json::parse(rest.substr(0, rest.find('\n')));
    }

    FrameSoundData data;
    rt::Anon* sizes = size.asAnon();
    rt::Dynamic width = sizes ? sizes->get("width") : rt::Dynamic();
    rt::Dynamic height = sizes ? sizes->get("height") : rt::Dynamic();
    data.width = designSize(width);
    data.height = designSize(height);
    if (data.width < 0 || data.height < 0)
        rt::throwValue(rt::Dynamic(rt::String("Invalid design size in " + std::string(file))));

    rt::Ref<rt::Anon> frameSound = frames.asAnon() ? rt::Ref<rt::Anon>(frames.asAnon()) : rt::make<rt::Anon>();
    data.clipInfo = rt::make<rt::Anon>();
    data.clipInfo->set("width", width).set("height", height).set("frame_sound", rt::Dynamic(frameSound));
    return data;
}

int32_t frameIndexOf(std::string_view key) { return rt::num::textToInt(key); }

}  // namespace player::_internal
