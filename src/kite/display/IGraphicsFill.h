#pragma once
// A fill record. Its fill-type code names its class: 0 solid, 1 gradient, 2 bitmap, 3 end of fill, 4 shader.
#include "kite/display/IGraphicsData.h"

namespace kite::display {

class IGraphicsFill : public IGraphicsData {
public:
    int32_t graphicsFillType_ = -1;

    static void registerClass();

protected:
    IGraphicsFill(int32_t dataType, int32_t fillType) : IGraphicsData(dataType), graphicsFillType_(fillType) {}
};

}  // namespace kite::display
