#include "player/_internal/FrameSoundData.h"

#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "kite/display/BitmapData.h"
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

// Line 1's "width" and "height" as its dynamic reading has them (a repeated key gives its last value),
// read from the JSON parser's DOM without building the line's record when the DOM holds the line.
void readSize(std::string_view line, const rt::Json::Source& source, rt::Dynamic& width, rt::Dynamic& height) {
    simdjson::dom::element root;
    if (!rt::Json::parseDom(line, root, source)) {
        rt::Dynamic size = rt::Json::parse(line, source);  // what only the dynamic reader holds, or its error
        if (rt::Anon* sizes = size.asAnon()) {
            width = sizes->get("width");
            height = sizes->get("height");
        }
        return;
    }
    simdjson::dom::object sizes;
    if (root.get(sizes) != simdjson::SUCCESS) return;
    for (auto field : sizes) {
        if (field.key == "width") width = rt::Json::fromDom(field.value);
        else if (field.key == "height") height = rt::Json::fromDom(field.value);
    }
}

// A design width or height: a finite number that cuts to at least 1 pixel (saturated to 32 bits); -1
// otherwise.
int32_t designSize(const rt::Dynamic& value) {
    if (!value.isNumber()) return -1;
    double d = value.asDouble();
    if (!std::isfinite(d)) return -1;
    int32_t whole = rt::num::truncToInt32(d);
    return whole >= 1 ? whole : -1;
}

}  // namespace

FrameSoundData readFrameSoundData(std::string_view text, std::string_view file) {
    std::string_view whole = text;
    text = trim(text);
    // The file's line on which the trimmed text starts, so that errors name the file's own lines.
    int64_t first = text.empty() ? 1 : 1 + std::count(whole.data(), text.data(), '\n');
    size_t end1 = text.find('\n');
    std::string_view line1 = text.substr(0, end1);
    rt::Dynamic width, height;
    readSize(line1, {file, first}, width, height);
    rt::Dynamic frames;
    if (end1 != std::string_view::npos) {
        std::string_view rest = text.substr(end1 + 1);
        frames = rt::Json::parse(rest.substr(0, rest.find('\n')), {file, first + 1});
    }

    FrameSoundData data;
    data.width = designSize(width);
    data.height = designSize(height);
    // The player makes a bitmap of the design size (the stage button's hit area): a size that no bitmap
    // can have is refused here, by the bitmap's own bound.
    if (data.width < 0 || data.height < 0 || !kite::display::BitmapData::sizeAllowed_(data.width, data.height))
        rt::throwValue(
            rt::Dynamic(rt::String("Invalid design size in " + std::string(file) + " at line " + std::to_string(first))));

    // Line 2's record itself goes into the record (moved, not shared and let go).
    data.hasSongs = frames.asAnon() && frames.asAnon()->size() > 0;
    rt::Dynamic frameSound = frames.asAnon() ? std::move(frames) : rt::Dynamic(rt::make<rt::Anon>());
    // The record's names are made once: they are the same for every file.
    static const rt::String kWidth("width"), kHeight("height"), kFrameSound("frame_sound");
    data.clipInfo = rt::make<rt::Anon>();
    data.clipInfo->reserve(3);
    data.clipInfo->set(kWidth, std::move(width)).set(kHeight, std::move(height)).set(kFrameSound, std::move(frameSound));
    return data;
}

int32_t frameIndexOf(std::string_view key) { return rt::num::textToInt(key); }

}  // namespace player::_internal
