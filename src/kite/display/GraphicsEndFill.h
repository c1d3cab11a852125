#pragma once
// The end of the fill in force.
#include "kite/display/IGraphicsFill.h"

namespace kite::display {

class GraphicsEndFill : public IGraphicsFill {
public:
    GraphicsEndFill() : IGraphicsFill(5, 3) {}

    static void registerClass();
};

}  // namespace kite::display
