#include "kite/display/_internal/Context3DTilemap.h"

#include "kite/display/Bitmap.h"
#include "kite/display/DisplayObject.h"
#include "kite/display/_internal/Context3DBitmap.h"
#include "kite/display/_internal/Context3DDisplayObject.h"
#include "kite/display/_internal/OpenGLRenderer.h"
#include "runtime/ClassBuilder.h"

namespace kite::display::_internal {

void Context3DTilemap::renderDrawable(DisplayObject& tilemap, OpenGLRenderer& renderer) {
    rt::Ref<DisplayObject> keep(&tilemap);
    renderer.updateCacheBitmap_(&tilemap, false);
    if (tilemap.cacheBitmap_ && !tilemap.isCacheBitmapRender_) {
        rt::Ref<Bitmap> cache = tilemap.cacheBitmap_;
        Context3DBitmap::render(*cache, renderer);
    } else {
        Context3DDisplayObject::render(tilemap, renderer);
    }
    renderer.renderEvent_(tilemap);
}

void Context3DTilemap::renderDrawableMask(DisplayObject& tilemap, OpenGLRenderer& renderer) {
    Context3DDisplayObject::renderDrawableMask(tilemap, renderer);
}

void Context3DTilemap::registerClass() {
    using C = Context3DTilemap;
    rt::ClassBuilder<C>("kite.display._internal.Context3DTilemap")
        .staticMethod("renderDrawable", &C::renderDrawable)
        .staticMethod("renderDrawableMask", &C::renderDrawableMask);
}

}  // namespace kite::display::_internal
