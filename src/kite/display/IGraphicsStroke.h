/*
 * Gives stroke records a common base that hands its data-type code up to IGraphicsData.
 */
#pragma once
// A stroke record.
#include "kite/display/IGraphicsData.h"

namespace kite::display {

class IGraphicsStroke : public IGraphicsData {
public:
    static void registerClass();

protected:
    explicit IGraphicsStroke(int32_t dataType) : IGraphicsData(dataType) {}
};

}  // namespace kite::display
