#pragma once
// The measurements of one laid-out line, in pixels; x is where the line's text starts.
#include "runtime/Object.h"

namespace kite::text {

class TextLineMetrics : public rt::Object {
public:
    double ascent = 0;
    double descent = 0;
    double height = 0;
    double leading = 0;
    double width = 0;
    double x = 0;

    TextLineMetrics(double x, double width, double height, double ascent, double descent, double leading)
        : ascent(ascent), descent(descent), height(height), leading(leading), width(width), x(x) {}

    static void registerClass();
};

}  // namespace kite::text
