#pragma once
// One bitmap and an ordered list of rectangles inside it; a tile names a rectangle by its index, the tile
// id. Each rectangle is kept as a TileData record in whole pixels with its texture coordinates, computed
// when the rectangle is added and again when the bitmap is replaced, so drawing a tile divides nothing.
// Records are only ever appended: ids are stable and dense from 0.
#include <optional>
#include <vector>

#include "kite/Vector.h"
#include "kite/display/TileData.h"
#include "kite/geom/Rectangle.h"
#include "runtime/Object.h"

namespace kite::display {

class BitmapData;

class Tileset : public rt::Object {
public:
    // Adds the rectangles in order; a none entry takes no id.
    explicit Tileset(rt::Ref<BitmapData> bitmapData = nullptr,
                     const std::vector<std::optional<geom::Rectangle>>& rects = {});
    ~Tileset() override;

    // x, y, width, height of every rectangle added, as the caller gave them (not truncated).
    Vector<double> rectData;
    rt::Ref<BitmapData> bitmapData_;  // shared, not copied
    std::vector<TileData> data_;      // by tile id

    const rt::Ref<BitmapData>& get_bitmapData() const { return bitmapData_; }
    // Stores the bitmap, then recomputes every record's coordinates from it (none keeps the old ones).
    const rt::Ref<BitmapData>& set_bitmapData(const rt::Ref<BitmapData>& value);
    int32_t get_numRects() const { return static_cast<int32_t>(data_.size()); }

    // The new id, or -1 (nothing changes) for none.
    int32_t addRect(const geom::Rectangle* rect);
    // The same bitmap object and the records' whole-pixel rectangles, with the same ids.
    rt::Ref<Tileset> clone();
    // A new rectangle of the record's integers; none for an id out of range.
    std::optional<geom::Rectangle> getRect(int32_t id) const;
    // The lowest id whose record equals the rectangle exactly; none when nothing matches or for none.
    std::optional<int32_t> getRectID(const geom::Rectangle* rect) const;
    bool hasRect(const geom::Rectangle* rect) const { return getRectID(rect).has_value(); }

    static void registerClass();
};

}  // namespace kite::display
