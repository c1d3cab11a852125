#pragma once
// A line style: thickness (not-a-number: no line), hinting, scaling, caps, joints, miter limit and the
// fill record that colours the line.
#include <cmath>
#include <limits>
#include <optional>

#include "kite/display/IGraphicsStroke.h"

namespace kite::display {

class GraphicsStroke : public IGraphicsStroke {
public:
    explicit GraphicsStroke(double thickness = std::numeric_limits<double>::quiet_NaN(), bool pixelHinting = false,
                            std::optional<int32_t> scaleMode = 2, std::optional<int32_t> caps = 0,
                            std::optional<int32_t> joints = 2, double miterLimit = 3,
                            rt::Ref<rt::Object> fill = nullptr)
        : IGraphicsStroke(0),
          caps(caps),
          fill(std::move(fill)),
          joints(joints),
          miterLimit(miterLimit),
          pixelHinting(pixelHinting),
          scaleMode(scaleMode),
          thickness(thickness) {}

    std::optional<int32_t> caps;
    rt::Ref<rt::Object> fill;  // a fill record, stored without a class test
    std::optional<int32_t> joints;
    double miterLimit;
    bool pixelHinting;
    std::optional<int32_t> scaleMode;
    double thickness;

    static void registerClass();
};

}  // namespace kite::display
