#pragma once
// One run of a text field's text in one format: the half-open interval [start, end) of UTF-16 units.
#include <cstdint>

#include "kite/text/TextFormat.h"

namespace kite::text::_internal {

class TextFormatRange : public rt::Object {
public:
    int32_t end = 0;
    rt::Ref<TextFormat> format;
    int32_t start = 0;

    TextFormatRange(rt::Ref<TextFormat> format, int32_t start, int32_t end)
        : end(end), format(std::move(format)), start(start) {}

    static void registerClass();
};

}  // namespace kite::text::_internal
