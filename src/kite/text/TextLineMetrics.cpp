/*
 * Registers the line metrics class by name; its constructor takes x, width, height, ascent,
 * descent and leading in that order, while the fields are registered alphabetically.
 */
#include "kite/text/TextLineMetrics.h"

#include "runtime/ClassBuilder.h"

namespace kite::text {

void TextLineMetrics::registerClass() {
    rt::ClassBuilder<TextLineMetrics>("kite.text.TextLineMetrics")
        .constructor<double, double, double, double, double, double>()
        .field("ascent", &TextLineMetrics::ascent)
        .field("descent", &TextLineMetrics::descent)
        .field("height", &TextLineMetrics::height)
        .field("leading", &TextLineMetrics::leading)
        .field("width", &TextLineMetrics::width)
        .field("x", &TextLineMetrics::x);
}

}  // namespace kite::text
