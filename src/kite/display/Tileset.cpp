/*
 * Keeps rectangles of one bitmap under ids and prepares their texture coordinates. The constructor
 * and clone both add through addRect, which stores a rectangle twice: its raw values in rectData
 * and a whole-pixel record in data_, whose index is the id. Lookups read the records, so they deal
 * in truncated integers. A new bitmap changes only the records' coordinates, not their rectangles.
 */
#include "kite/display/Tileset.h"

#include <new>

#include "kite/display/BitmapData.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

Tileset::Tileset(rt::Ref<BitmapData> bitmapData, const std::vector<std::optional<geom::Rectangle>>& rects)
    : rectData(rt::make<_Vector::FloatVector>()), bitmapData_(std::move(bitmapData)) {
    // addRect needs both members initialized above: it appends to rectData and divides by the
    // bitmap's size.
    for (const std::optional<geom::Rectangle>& rect : rects)
        if (rect) addRect(&*rect);
}

Tileset::~Tileset() = default;

const rt::Ref<BitmapData>& Tileset::set_bitmapData(const rt::Ref<BitmapData>& value) {
    bitmapData_ = value;
    if (bitmapData_) {
        // There is no test for the same bitmap, so setting it again picks up a size that has
        // changed since.
        double width = bitmapData_->width, height = bitmapData_->height;
        for (TileData& data : data_) data.update_(width, height);
    }
    return bitmapData_;
}

namespace {

// Appends the rectangle's four values as four pushes would: a fixed list takes none, and the length
// stays within the int range.
void appendValues(_Vector::FloatVector& values, const geom::Rectangle& rect) {
    std::vector<double>& items = values.array_->items;
    if (values.fixed) return;
    // Near the limit the values go in one at a time, which leaves it to push to decide at each
    // value what happens.
    if (items.size() + 4 > static_cast<size_t>(INT32_MAX)) {
        for (double v : {rect.x, rect.y, rect.width, rect.height}) values.push(v);
        return;
    }
    try {
        items.insert(items.end(), {rect.x, rect.y, rect.width, rect.height});
    } catch (const std::bad_alloc&) {
        _Vector::detail::outOfMemory();
    }
}

}  // namespace

int32_t Tileset::addRect(const geom::Rectangle* rect) {
    if (!rect) return -1;
    appendValues(*rectData, *rect);
    // The record is made in hand and then stored, so its coordinates come from registers rather than
    // from fields just written.
    TileData data(rect);
    // Without a bitmap the coordinates stay 0 until set_bitmapData supplies one.
    if (bitmapData_) data.update_(bitmapData_->width, bitmapData_->height);
    data_.push_back(data);
    return static_cast<int32_t>(data_.size() - 1);
}

rt::Ref<Tileset> Tileset::clone() {
    auto copy = rt::make<Tileset>(bitmapData_);
    // The copy is built from the records, so its rectData holds truncated values: an x added as
    // 1.5 is 1.5 in this rectData and 1 in the copy's.
    for (const TileData& data : data_) {
        geom::Rectangle rect(data.x, data.y, data.width, data.height);
        copy->addRect(&rect);
    }
    return copy;
}

std::optional<geom::Rectangle> Tileset::getRect(int32_t id) const {
    if (id < 0 || id >= get_numRects()) return std::nullopt;
    const TileData& data = data_[static_cast<size_t>(id)];
    return geom::Rectangle(data.x, data.y, data.width, data.height);
}

std::optional<int32_t> Tileset::getRectID(const geom::Rectangle* rect) const {
    if (!rect) return std::nullopt;
    for (size_t i = 0; i < data_.size(); ++i) {
        const TileData& d = data_[i];
        // Integers are compared with the caller's doubles: a rectangle added with x = 1.5 is
        // recorded with 1, so asking with 1.5 does not find it. NaN matches nothing.
        if (d.x == rect->x && d.y == rect->y && d.width == rect->width && d.height == rect->height)
            return static_cast<int32_t>(i);
    }
    return std::nullopt;
}

void Tileset::registerClass() {
    using T = Tileset;
    // numRects is registered with a getter alone, since the count follows from the records.
    rt::ClassBuilder<Tileset>("kite.display.Tileset")
        .constructor<rt::Ref<BitmapData>, std::vector<std::optional<geom::Rectangle>>>(
            rt::defaults(rt::Ref<BitmapData>(), std::vector<std::optional<geom::Rectangle>>()))
        .property("bitmapData", &T::get_bitmapData, &T::set_bitmapData, rt::accessors, rt::listed)
        .property("rectData", &T::rectData, rt::listed)
        .property("numRects", &T::get_numRects, rt::accessors, rt::listed)
        .property("__bitmapData", &T::bitmapData_, rt::listed)
        .property("__data", &T::data_, rt::listed)
        .method("addRect", &T::addRect)
        .method("clone", &T::clone)
        .method("getRect", &T::getRect)
        .method("getRectID", &T::getRectID)
        .method("hasRect", &T::hasRect);
}

}  // namespace kite::display
