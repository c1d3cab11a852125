#pragma once
// A fill of one colour (0xRRGGBB in the low 24 bits) at an alpha.
#include "kite/display/IGraphicsFill.h"

namespace kite::display {

class GraphicsSolidFill : public IGraphicsFill {
public:
    explicit GraphicsSolidFill(int32_t color = 0, double alpha = 1) : IGraphicsFill(1, 0), alpha(alpha), color(color) {}

    double alpha;
    int32_t color;

    static void registerClass();
};

}  // namespace kite::display
