/*
 * Recomputes a record's texture coordinates by passing a bitmap's size to the inline overload, and
 * registers the record's fields for access by name.
 */
#include "kite/display/TileData.h"

#include "kite/display/BitmapData.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

void TileData::update_(const BitmapData* bitmapData) noexcept {
    if (bitmapData) update_(bitmapData->width, bitmapData->height);
}

void TileData::registerClass() {
    // update_ is overloaded, so the cast below picks the form that takes a bitmap; without it the
    // member pointer would be ambiguous.
    rt::ClassBuilder<TileData>("kite.display._Tileset.TileData")
        .constructor<const geom::Rectangle*>(rt::defaults(static_cast<const geom::Rectangle*>(nullptr)))
        .field("height", &TileData::height)
        .field("width", &TileData::width)
        .field("x", &TileData::x)
        .field("y", &TileData::y)
        .field("__uvHeight", &TileData::uvHeight_)
        .field("__uvWidth", &TileData::uvWidth_)
        .field("__uvX", &TileData::uvX_)
        .field("__uvY", &TileData::uvY_)
        .method("__update", static_cast<void (TileData::*)(const BitmapData*) noexcept>(&TileData::update_));
}

}  // namespace kite::display
