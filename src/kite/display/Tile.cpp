/*
 * Keeps a tile's matrix in step with the rotation and scales set on it, measures its box through
 * the container chain, and registers the class by name. Seldom-set values, the rotation and scale
 * caches among them, sit in a separate block; until a tile has one, reads fall back on shared
 * defaults. A setter that finds a change stores it and then marks the tile for redraw, and the
 * rotation and scale setters also rewrite the matrix entries they govern. Bounds start from the
 * tileset rectangle that the id names and are then mapped through one or more matrices.
 */
#include "kite/display/Tile.h"

#include <cmath>
#include <numbers>

#include "kite/display/Shader.h"
#include "kite/display/TileContainer.h"
#include "kite/display/Tileset.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

// What every tile without a block of its own reads; nothing writes it.
const Tile::Cold Tile::coldDefaults_;

Tile::Tile(int32_t id, double x, double y, double scaleX, double scaleY, double rotation, double originX, double originY)
    : id_(id) {
    // The origin as given; +0 leaves the tile without a block (NaN and -0 are kept). The rest through
    // the setters, so that the rotation, applied last, combines with the scales given. A NaN argument
    // compares unequal and is applied.
    if (originX != 0 || std::signbit(originX)) coldForWrite_().originX_ = originX;
    if (originY != 0 || std::signbit(originY)) coldForWrite_().originY_ = originY;
    if (x != 0) set_x(x);
    if (y != 0) set_y(y);
    if (scaleX != 1) set_scaleX(scaleX);
    if (scaleY != 1) set_scaleY(scaleY);
    // The scales already stand in a and d here: scaleX 2, scaleY 3 and rotation 90 end as a 0, b
    // 2, c -3, d 0, up to rounding.
    if (rotation != 0) set_rotation(rotation);
}

// Defined here, where Shader and Tileset are complete types: destroying the block releases its
// references to them, and the header only declares both.
Tile::~Tile() = default;

// Called only while there is no block. A second call would discard the stored values and leave
// references from coldForWrite_ dangling; setters such as set_rotation hold one across further
// calls.
Tile::Cold& Tile::makeCold_() {
    coldBlock_ = std::make_unique<Cold>();
    return *coldBlock_;
}

const rt::Dynamic& Tile::set_data(const rt::Dynamic& value) {
    // User data is never drawn: nothing to mark.
    return coldForWrite_().data = value;
}

// Stopping at the first dirty tile relies on everything above it being dirty too. Whoever clears
// flags must keep that so, or a later change below would not reach the root.
void Tile::raiseDirty_() {
    for (Tile* t = this; t && !t->dirty_; t = t->parent) t->dirty_ = true;
}

// NaN differs from itself, so setting it stores and marks on every call.
double Tile::set_alpha(double value) {
    if (value != alpha_) {
        alpha_ = value;
        setRenderDirty_();
    }
    return value;
}

std::optional<BlendMode> Tile::set_blendMode(std::optional<BlendMode> value) {
    // Comparing through cold_ means that setting none on a tile without a block makes no block.
    if (value != cold_().blendMode_) {
        coldForWrite_().blendMode_ = value;
        setRenderDirty_();
    }
    return value;
}

const std::optional<geom::ColorTransform>& Tile::set_colorTransform(const geom::ColorTransform* value) {
    const std::optional<geom::ColorTransform>& held = cold_().colorTransform_;
    // The comparison is by address, not by content: an equal transform held elsewhere is copied
    // and marks the tile, while handing back the tile's own, or null when none is held, changes
    // nothing.
    if (value != (held ? &*held : nullptr)) {
        std::optional<geom::ColorTransform>& mine = coldForWrite_().colorTransform_;
        if (value) mine = *value;
        else mine.reset();
        setRenderDirty_();
    }
    // Read afresh, since the write may just have made the block; held would then still refer to
    // the shared defaults.
    return cold_().colorTransform_;
}

int32_t Tile::set_id(int32_t value) {
    if (value != id_) {
        id_ = value;
        setRenderDirty_();
    }
    return value;
}

const geom::Matrix& Tile::set_matrix(const geom::Matrix& value) {
    if (&value != &matrix_) {
        // Without a block there are no caches to drop.
        if (coldBlock_) {
            // The sine and cosine can stay stale: the scale setters use them only after
            // get_rotation, which recomputes them whenever rotation_ is empty.
            coldBlock_->rotation_.reset();
            coldBlock_->scaleX_.reset();
            coldBlock_->scaleY_.reset();
        }
        matrix_ = value;
        setRenderDirty_();
    }
    return matrix_;
}

double Tile::set_originX(double value) {
    // Here -0 equals 0 and is not stored over it, unlike in the constructor, which keeps the sign.
    if (value != cold_().originX_) {
        coldForWrite_().originX_ = value;
        setRenderDirty_();
    }
    return value;
}

double Tile::set_originY(double value) {
    if (value != cold_().originY_) {
        coldForWrite_().originY_ = value;
        setRenderDirty_();
    }
    return value;
}

const std::optional<geom::Rectangle>& Tile::set_rect(const geom::Rectangle* value) {
    const std::optional<geom::Rectangle>& held = cold_().rect_;
    // By address again, as in set_colorTransform: editing the held rectangle in place and passing
    // it back marks nothing.
    if (value != (held ? &*held : nullptr)) {
        std::optional<geom::Rectangle>& mine = coldForWrite_().rect_;
        if (value) mine = *value;
        else mine.reset();
        setRenderDirty_();
    }
    return cold_().rect_;
}

// The caches live in the block: a first read makes it, so that a later write into the live matrix
// reads back the cached value as before.
double Tile::get_rotation() {
    if (const Cold& held = cold_(); held.rotation_) return *held.rotation_;
    Cold& c = coldForWrite_();
    // With no rotation or skew in the matrix the angle is 0 even for negative scales: a -1 and d
    // -1 read as rotation 0 with both scales -1, not as a half turn.
    if (matrix_.b == 0 && matrix_.c == 0) {
        c.rotation_ = 0;
        c.rotationSine_ = 0;
        c.rotationCosine_ = 1;
    } else {
        // The angle comes from the Y axis (c, d), which points a quarter turn ahead of the
        // rotation. The result lies between -270 and 90 degrees, so a matrix turned by 135 reads
        // as -225; the value given to set_rotation is cached and reads back unchanged.
        double radians = std::atan2(matrix_.d, matrix_.c) - std::numbers::pi * 0.5;
        c.rotation_ = radians * (180 / std::numbers::pi);
        c.rotationSine_ = std::sin(radians);
        c.rotationCosine_ = std::cos(radians);
    }
    return *c.rotation_;
}

double Tile::set_rotation(double value) {
    if (const Cold& held = cold_(); held.rotation_ && *held.rotation_ == value) return value;
    Cold& c = coldForWrite_();
    c.rotation_ = value;
    double radians = value * (std::numbers::pi / 180);
    c.rotationSine_ = std::sin(radians);
    c.rotationCosine_ = std::cos(radians);
    // Both scales must be read before the matrix is overwritten, because without a cached value
    // they are derived from its old entries. All four entries are then rebuilt from one angle, so
    // any skew is lost; tx and ty stay.
    double sx = get_scaleX(), sy = get_scaleY();
    matrix_.a = c.rotationCosine_ * sx;
    matrix_.b = c.rotationSine_ * sx;
    matrix_.c = -c.rotationSine_ * sy;
    matrix_.d = c.rotationCosine_ * sy;
    setRenderDirty_();
    return value;
}

double Tile::get_scaleX() {
    if (const Cold& held = cold_(); held.scaleX_) return *held.scaleX_;
    // The root drops the sign, so a is taken as it is when b is 0: a -2, b 0 gives -2, while a 3,
    // b 4 gives 5.
    return *(coldForWrite_().scaleX_ =
                 matrix_.b == 0 ? matrix_.a : std::sqrt(matrix_.a * matrix_.a + matrix_.b * matrix_.b));
}

double Tile::set_scaleX(double value) {
    // Only a cached scale can end the call early. Without one, even a value equal to the matrix's
    // scale is stored and marks the tile.
    if (const Cold& held = cold_(); held.scaleX_ && *held.scaleX_ == value) return value;
    Cold& c = coldForWrite_();
    c.scaleX_ = value;
    if (matrix_.b != 0) {
        // Called for its side effect: it fills the sine and cosine used below if no rotation is
        // cached. With a 0, b 2 and a quarter turn, a value of 5 gives a 0, b 5, up to rounding.
        get_rotation();
        matrix_.a = value * c.rotationCosine_;
        matrix_.b = value * c.rotationSine_;
    } else {
        matrix_.a = value;
    }
    setRenderDirty_();
    return value;
}

double Tile::get_scaleY() {
    if (const Cold& held = cold_(); held.scaleY_) return *held.scaleY_;
    // The counterpart of get_scaleX for the Y axis: the sign of d survives only while c is 0.
    return *(coldForWrite_().scaleY_ =
                 matrix_.c == 0 ? matrix_.d : std::sqrt(matrix_.c * matrix_.c + matrix_.d * matrix_.d));
}

double Tile::set_scaleY(double value) {
    if (const Cold& held = cold_(); held.scaleY_ && *held.scaleY_ == value) return value;
    Cold& c = coldForWrite_();
    c.scaleY_ = value;
    if (matrix_.c != 0) {
        // Must come before c and d are written, since the angle is derived from those two entries.
        get_rotation();
        matrix_.c = -c.rotationSine_ * value;
        matrix_.d = value * c.rotationCosine_;
    } else {
        matrix_.d = value;
    }
    setRenderDirty_();
    return value;
}

const rt::Ref<Shader>& Tile::set_shader(const rt::Ref<Shader>& value) {
    if (value != cold_().shader_) {
        coldForWrite_().shader_ = value;
        setRenderDirty_();
    }
    return cold_().shader_;
}

const rt::Ref<Tileset>& Tile::set_tileset(const rt::Ref<Tileset>& value) {
    if (value != cold_().tileset_) {
        coldForWrite_().tileset_ = value;
        setRenderDirty_();
    }
    return cold_().tileset_;
}

bool Tile::set_visible(bool value) {
    if (value != visible_) {
        visible_ = value;
        setRenderDirty_();
    }
    return value;
}

rt::Ref<Tile> Tile::clone() {
    auto copy = rt::make<Tile>(id_);
    copy->alpha_ = alpha_;
    geom::Matrix matrix = matrix_;
    // The rotation and scale caches are not copied, so the copy derives them from the matrix: a
    // tile set to 135 degrees has a clone that reads -225.
    copy->set_matrix(matrix);
    // A tile without a block makes a copy without one. The copy is new, so dirty already.
    if (coldBlock_) {
        const Cold& mine = *coldBlock_;
        Cold& theirs = copy->coldForWrite_();
        theirs.blendMode_ = mine.blendMode_;
        theirs.colorTransform_ = mine.colorTransform_;
        theirs.originX_ = mine.originX_;
        theirs.originY_ = mine.originY_;
        theirs.rect_ = mine.rect_;
        theirs.shader_ = mine.shader_;
        theirs.tileset_ = mine.tileset_;
    }
    return copy;
}

// The search begins with this tile itself. The pointer returned owns nothing; the tile or
// container where it was found holds the reference.
Tileset* Tile::findTileset_() {
    for (Tile* t = this; t; t = t->parent)
        if (const rt::Ref<Tileset>& own = t->cold_().tileset_) return own.get();
    return nullptr;
}

void Tile::findTileRect_(geom::Rectangle& rect) {
    Tileset* tileset = findTileset_();
    std::optional<geom::Rectangle> r = tileset ? tileset->getRect(id_) : std::nullopt;
    // Only the size is taken, not the place in the tileset: a rectangle at (64, 32) of 16 by 16
    // gives (0, 0, 16, 16).
    if (r) rect.setTo(0, 0, r->width, r->height);
    else rect.setEmpty();
}

void Tile::getBounds_(geom::Rectangle& rect, const geom::Matrix& matrix) { rect.transform_(rect, matrix); }

geom::Matrix Tile::getWorldTransform_() {
    geom::Matrix m = matrix_;
    // The order matters, innermost matrix first: a tile at x 10 in a container at x 100 with scale
    // 2 lands at 10 * 2 + 100 = 120.
    for (Tile* p = parent; p; p = p->parent) m.concat(p->matrix_);
    return m;
}

geom::Rectangle Tile::getBounds(Tile* targetCoordinateSpace) {
    geom::Rectangle rect;
    findTileRect_(rect);
    if (targetCoordinateSpace && targetCoordinateSpace != this) {
        geom::Matrix m = getWorldTransform_();
        // Goes up to the root and back down into the target's space. The inversion works on the
        // temporary, so the target's own matrix is untouched.
        m.concat(targetCoordinateSpace->getWorldTransform_().invert());
        getBounds_(rect, m);
    }
    return rect;
}

double Tile::get_height() {
    geom::Rectangle rect;
    findTileRect_(rect);
    getBounds_(rect, matrix_);
    return rect.height;
}

double Tile::set_height(double value) {
    geom::Rectangle rect;
    findTileRect_(rect);
    // The value is divided by the box's height before any transform, so a 20 high box set to 40
    // gets scaleY 2. On a rotated tile get_height need not read back the value. A box of no height
    // ignores the call, which avoids dividing by zero.
    if (rect.height != 0) set_scaleY(value / rect.height);
    return value;
}

double Tile::get_width() {
    geom::Rectangle rect;
    findTileRect_(rect);
    getBounds_(rect, matrix_);
    return rect.width;
}

double Tile::set_width(double value) {
    geom::Rectangle rect;
    findTileRect_(rect);
    // Works as set_height does, along the X axis: a box 10 wide set to 25 gets scaleX 2.5.
    if (rect.width != 0) set_scaleX(value / rect.width);
    return value;
}

bool Tile::hitTestTile(Tile* tile) {
    if (!tile || !tile->parent || !parent) return false;
    // Both boxes are axis-aligned in this tile's space, so a rotated tile counts with the empty
    // corners of its bounds.
    geom::Rectangle a = getBounds(this), b = tile->getBounds(this);
    return a.intersects(b);
}

namespace {

// A field of the block by name, read and written as it was when it was the tile's own: no marking,
// the defaults read while the tile has no block.
template <class V>
void coldField(rt::ClassBuilder<Tile>& b, std::string_view name, V Tile::Cold::*member) {
    // Unlike the setters, a write by name compares nothing: it makes the block even for a default
    // value.
    b.property(name, [member](Tile& t) -> const V& { return t.cold_().*member; },
               [member](Tile& t, V value) { t.coldForWrite_().*member = std::move(value); }, rt::listed);
}

}  // namespace

void Tile::registerClass() {
    using T = Tile;
    using C = Cold;
    // The constructor defaults below repeat those in the class declaration and must change with
    // them. Keeping the builder in a variable lets the coldField calls stand between the chained
    // parts.
    rt::ClassBuilder<Tile> b("kite.display.Tile");
    b.constructor<int32_t, double, double, double, double, double, double, double>(rt::defaults(0, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 0.0))
        .property("alpha", &T::get_alpha, &T::set_alpha, rt::accessors, rt::listed)
        .property("blendMode", &T::get_blendMode, &T::set_blendMode, rt::accessors, rt::listed)
        .property("colorTransform", &T::get_colorTransform, &T::set_colorTransform, rt::accessors, rt::listed)
        .property("data", &T::get_data, &T::set_data, rt::listed)
        .property("height", &T::get_height, &T::set_height, rt::accessors, rt::listed)
        .property("id", &T::get_id, &T::set_id, rt::accessors, rt::listed)
        .property("matrix", &T::get_matrix, &T::set_matrix, rt::accessors, rt::listed)
        .property("originX", &T::get_originX, &T::set_originX, rt::accessors, rt::listed)
        .property("originY", &T::get_originY, &T::set_originY, rt::accessors, rt::listed)
        // The link is the container's to keep: by name it reads only.
        .property("parent", &T::parent, rt::listed)
        .property("rect", &T::get_rect, &T::set_rect, rt::accessors, rt::listed)
        .property("rotation", &T::get_rotation, &T::set_rotation, rt::accessors, rt::listed)
        .property("scaleX", &T::get_scaleX, &T::set_scaleX, rt::accessors, rt::listed)
        .property("scaleY", &T::get_scaleY, &T::set_scaleY, rt::accessors, rt::listed)
        .property("shader", &T::get_shader, &T::set_shader, rt::accessors, rt::listed)
        .property("tileset", &T::get_tileset, &T::set_tileset, rt::accessors, rt::listed)
        .property("visible", &T::get_visible, &T::set_visible, rt::accessors, rt::listed)
        .property("width", &T::get_width, &T::set_width, rt::accessors, rt::listed)
        .property("x", &T::get_x, &T::set_x, rt::accessors, rt::listed)
        .property("y", &T::get_y, &T::set_y, rt::accessors, rt::listed)
        .field("__alpha", &T::alpha_);
    coldField(b, "__blendMode", &C::blendMode_);
    coldField(b, "__colorTransform", &C::colorTransform_);
    // A write to this flag by name stays on this tile; only setRenderDirty_ carries it up to the
    // containers.
    b.field("__dirty", &T::dirty_)
        .field("__id", &T::id_)
        // The child count follows the list: by name it reads only.
        .property("__length", &T::length_, rt::listed)
        .field("__matrix", &T::matrix_);
    coldField(b, "__originX", &C::originX_);
    coldField(b, "__originY", &C::originY_);
    coldField(b, "__rect", &C::rect_);
    // Written by name, the rotation and scale caches change without the matrix, which only the
    // setters recompute.
    coldField(b, "__rotation", &C::rotation_);
    coldField(b, "__rotationCosine", &C::rotationCosine_);
    coldField(b, "__rotationSine", &C::rotationSine_);
    coldField(b, "__scaleX", &C::scaleX_);
    coldField(b, "__scaleY", &C::scaleY_);
    coldField(b, "__shader", &C::shader_);
    coldField(b, "__tileset", &C::tileset_);
    // Called by name without a target, getBounds receives null and returns the untransformed box.
    b.field("__visible", &T::visible_)
        .method("clone", &T::clone)
        .method("getBounds", &T::getBounds, rt::defaults(static_cast<Tile*>(nullptr)))
        .method("hitTestTile", &T::hitTestTile)
        .method("invalidate", &T::invalidate)
        .method("__findTileRect", &T::findTileRect_)
        .method("__findTileset", &T::findTileset_)
        .method("__getBounds", [](T&, geom::Rectangle& rect, const geom::Matrix& m) { getBounds_(rect, m); })
        .method("__getWorldTransform", &T::getWorldTransform_)
        .method("__setRenderDirty", &T::setRenderDirty_);
}

}  // namespace kite::display
