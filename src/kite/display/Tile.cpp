#include "kite/display/Tile.h"

#include <cmath>
#include <numbers>

#include "kite/display/Shader.h"
#include "kite/display/TileContainer.h"
#include "kite/display/Tileset.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

Tile::Tile(int32_t id, double x, double y, double scaleX, double scaleY, double rotation, double originX, double originY)
    : id_(id), originX_(originX), originY_(originY) {
    // Through the setters, so that the rotation, applied last, combines with the scales given. A NaN
    // argument compares unequal and is applied.
    if (x != 0) set_x(x);
    if (y != 0) set_y(y);
    if (scaleX != 1) set_scaleX(scaleX);
    if (scaleY != 1) set_scaleY(scaleY);
    if (rotation != 0) set_rotation(rotation);
}

Tile::~Tile() = default;

void Tile::raiseDirty_() {
    for (Tile* t = this; t && !t->dirty_; t = t->parent) t->dirty_ = true;
}

double Tile::set_alpha(double value) {
    if (value != alpha_) {
        alpha_ = value;
        setRenderDirty_();
    }
    return value;
}

std::optional<BlendMode> Tile::set_blendMode(std::optional<BlendMode> value) {
    if (value != blendMode_) {
        blendMode_ = value;
        setRenderDirty_();
    }
    return value;
}

const std::optional<geom::ColorTransform>& Tile::set_colorTransform(const geom::ColorTransform* value) {
    if (value != (colorTransform_ ? &*colorTransform_ : nullptr)) {
        if (value) colorTransform_ = *value;
        else colorTransform_.reset();
        setRenderDirty_();
    }
    return colorTransform_;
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
        rotation_.reset();
        scaleX_.reset();
        scaleY_.reset();
        matrix_ = value;
        setRenderDirty_();
    }
    return matrix_;
}

double Tile::set_originX(double value) {
    if (value != originX_) {
        originX_ = value;
        setRenderDirty_();
    }
    return value;
}

double Tile::set_originY(double value) {
    if (value != originY_) {
        originY_ = value;
        setRenderDirty_();
    }
    return value;
}

const std::optional<geom::Rectangle>& Tile::set_rect(const geom::Rectangle* value) {
    if (value != (rect_ ? &*rect_ : nullptr)) {
        if (value) rect_ = *value;
        else rect_.reset();
        setRenderDirty_();
    }
    return rect_;
}

double Tile::get_rotation() {
    if (!rotation_) {
        if (matrix_.b == 0 && matrix_.c == 0) {
            rotation_ = 0;
            rotationSine_ = 0;
            rotationCosine_ = 1;
        } else {
            double radians = std::atan2(matrix_.d, matrix_.c) - std::numbers::pi * 0.5;
            rotation_ = radians * (180 / std::numbers::pi);
            rotationSine_ = std::sin(radians);
            rotationCosine_ = std::cos(radians);
        }
    }
    return *rotation_;
}

double Tile::set_rotation(double value) {
    if (rotation_ && *rotation_ == value) return value;
    rotation_ = value;
    double radians = value * (std::numbers::pi / 180);
    rotationSine_ = std::sin(radians);
    rotationCosine_ = std::cos(radians);
    double sx = get_scaleX(), sy = get_scaleY();
    matrix_.a = rotationCosine_ * sx;
    matrix_.b = rotationSine_ * sx;
    matrix_.c = -rotationSine_ * sy;
    matrix_.d = rotationCosine_ * sy;
    setRenderDirty_();
    return value;
}

double Tile::get_scaleX() {
    if (!scaleX_) scaleX_ = matrix_.b == 0 ? matrix_.a : std::sqrt(matrix_.a * matrix_.a + matrix_.b * matrix_.b);
    return *scaleX_;
}

double Tile::set_scaleX(double value) {
    if (scaleX_ && *scaleX_ == value) return value;
    scaleX_ = value;
    if (matrix_.b != 0) {
        get_rotation();
        matrix_.a = value * rotationCosine_;
        matrix_.b = value * rotationSine_;
    } else {
        matrix_.a = value;
    }
    setRenderDirty_();
    return value;
}

double Tile::get_scaleY() {
    if (!scaleY_) scaleY_ = matrix_.c == 0 ? matrix_.d : std::sqrt(matrix_.c * matrix_.c + matrix_.d * matrix_.d);
    return *scaleY_;
}

double Tile::set_scaleY(double value) {
    if (scaleY_ && *scaleY_ == value) return value;
    scaleY_ = value;
    if (matrix_.c != 0) {
        get_rotation();
        matrix_.c = -rotationSine_ * value;
        matrix_.d = value * rotationCosine_;
    } else {
        matrix_.d = value;
    }
    setRenderDirty_();
    return value;
}

const rt::Ref<Shader>& Tile::set_shader(const rt::Ref<Shader>& value) {
    if (value != shader_) {
        shader_ = value;
        setRenderDirty_();
    }
    return shader_;
}

const rt::Ref<Tileset>& Tile::set_tileset(const rt::Ref<Tileset>& value) {
    if (value != tileset_) {
        tileset_ = value;
        setRenderDirty_();
    }
    return tileset_;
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
    copy->blendMode_ = blendMode_;
    copy->originX_ = originX_;
    copy->originY_ = originY_;
    copy->rect_ = rect_;
    geom::Matrix matrix = matrix_;
    copy->set_matrix(matrix);
    copy->shader_ = shader_;
    copy->set_tileset(tileset_);
    copy->colorTransform_ = colorTransform_;
    return copy;
}

Tileset* Tile::findTileset_() {
    for (Tile* t = this; t; t = t->parent)
        if (t->tileset_) return t->tileset_.get();
    return nullptr;
}

void Tile::findTileRect_(geom::Rectangle& rect) {
    Tileset* tileset = findTileset_();
    std::optional<geom::Rectangle> r = tileset ? tileset->getRect(id_) : std::nullopt;
    if (r) rect.setTo(0, 0, r->width, r->height);
    else rect.setEmpty();
}

void Tile::getBounds_(geom::Rectangle& rect, const geom::Matrix& matrix) { rect.transform_(rect, matrix); }

geom::Matrix Tile::getWorldTransform_() {
    geom::Matrix m = matrix_;
    for (Tile* p = parent; p; p = p->parent) m.concat(p->matrix_);
    return m;
}

geom::Rectangle Tile::getBounds(Tile* targetCoordinateSpace) {
    geom::Rectangle rect;
    findTileRect_(rect);
    if (targetCoordinateSpace && targetCoordinateSpace != this) {
        geom::Matrix m = getWorldTransform_();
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
    if (rect.width != 0) set_scaleX(value / rect.width);
    return value;
}

bool Tile::hitTestTile(Tile* tile) {
    if (!tile || !tile->parent || !parent) return false;
    geom::Rectangle a = getBounds(this), b = tile->getBounds(this);
    return a.intersects(b);
}

void Tile::registerClass() {
    using T = Tile;
    rt::ClassBuilder<Tile>("kite.display.Tile")
        .constructor<int32_t, double, double, double, double, double, double, double>(rt::defaults(0, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 0.0))
        .property("alpha", &T::get_alpha, &T::set_alpha, rt::accessors, rt::listed)
        .property("blendMode", &T::get_blendMode, &T::set_blendMode, rt::accessors, rt::listed)
        .property("colorTransform", &T::get_colorTransform, &T::set_colorTransform, rt::accessors, rt::listed)
        .field("data", &T::data)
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
        .field("__alpha", &T::alpha_)
        .field("__blendMode", &T::blendMode_)
        .field("__colorTransform", &T::colorTransform_)
        .field("__dirty", &T::dirty_)
        .field("__id", &T::id_)
        // The child count follows the list: by name it reads only.
        .property("__length", &T::length_, rt::listed)
        .field("__matrix", &T::matrix_)
        .field("__originX", &T::originX_)
        .field("__originY", &T::originY_)
        .field("__rect", &T::rect_)
        .field("__rotation", &T::rotation_)
        .field("__rotationCosine", &T::rotationCosine_)
        .field("__rotationSine", &T::rotationSine_)
        .field("__scaleX", &T::scaleX_)
        .field("__scaleY", &T::scaleY_)
        .field("__shader", &T::shader_)
        .field("__tileset", &T::tileset_)
        .field("__visible", &T::visible_)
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
