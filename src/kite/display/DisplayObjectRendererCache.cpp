// The cached bitmap of an object: whether it needs one, whether the one it has is still good, the
// raster's size and placement, the renderer that draws the object into it, and the filter passes.
#include "kite/display/DisplayObjectRenderer.h"

namespace kite::display {

bool DisplayObjectRenderer::updateCacheBitmap_(DisplayObject*, bool) { return false; }

}  // namespace kite::display
