#pragma once
// A draw that a user of the context holds back so that the next draws like it can join it (the renderer's
// run of bitmaps of one bitmap data). The context sends it before any other use of the context, so the
// draw reaches GL with the state it was asked under and in its place among the other draws.
namespace kite::display3D::_internal {

class PendingDraw {
public:
    virtual void sendPendingDraw_() = 0;

protected:
    ~PendingDraw() = default;
};

}  // namespace kite::display3D::_internal
