#pragma once
// The light drawable record of a tile map: one rectangle of a tileset, named by its index `id`, placed by
// an affine matrix around a pivot (the origin), with alpha, visibility, blend mode, colour transform,
// shader and free user data. A tile is no display object: no events, no stage, no children of its own.
// Every change raises `dirty_` here and up the container chain to the first container already dirty; the
// tile map polls its root container's flag once a frame. Rotation and both scales are cached over the
// matrix, so reading them costs no trigonometry; only a new matrix drops the caches.
#include <cstdint>
#include <memory>
#include <optional>

#include "kite/display/BlendMode.h"
#include "kite/geom/ColorTransform.h"
#include "kite/geom/Matrix.h"
#include "kite/geom/Rectangle.h"
#include "runtime/Dynamic.h"
#include "runtime/Object.h"

namespace kite::display {

class Shader;
class TileContainer;
class Tileset;

class Tile : public rt::Object {
public:
    explicit Tile(int32_t id = 0, double x = 0, double y = 0, double scaleX = 1, double scaleY = 1, double rotation = 0,
                  double originX = 0, double originY = 0);
    ~Tile() override;

    // The fields a write of x or y touches sit together: the matrix's tx and ty, the parent link and the
    // flag fill 33 bytes, so such a write reads and writes one cache line of the tile, or two. The tile
    // keeps the fields a walk reads for every tile here and the rest in a block made on first use, so
    // that tiles lie close together in memory (128 bytes each).
    geom::Matrix matrix_;
    TileContainer* parent = nullptr;  // the container that lists this tile; written by the containers only
    bool dirty_ = true;
    bool visible_ = true;
    int32_t id_ = 0;  // -1: draw rect_ instead of a tileset rectangle; containers carry -1
    double alpha_ = 1;
    int32_t length_ = 0;  // the child count of a container, 0 for a plain tile

    // The fields most tiles keep at their defaults.
    struct Cold {
        rt::Dynamic data;  // user data, never read here
        std::optional<BlendMode> blendMode_;  // none: the mode handed down by the container or tile map
        std::optional<geom::ColorTransform> colorTransform_;
        double originX_ = 0;
        double originY_ = 0;
        std::optional<geom::Rectangle> rect_;
        std::optional<double> rotation_;  // degrees; none: derived from the matrix on the next read
        double rotationCosine_ = 0;
        double rotationSine_ = 0;
        std::optional<double> scaleX_;
        std::optional<double> scaleY_;
        rt::Ref<Shader> shader_;
        rt::Ref<Tileset> tileset_;  // this tile's own; none: the nearest container's
    };
    // This tile's block, or one shared block of defaults while the tile has none: reading never makes it.
    const Cold& cold_() const { return coldBlock_ ? *coldBlock_ : coldDefaults_; }
    // This tile's block, made on the first write.
    Cold& coldForWrite_() { return coldBlock_ ? *coldBlock_ : makeCold_(); }

    const rt::Dynamic& get_data() const { return cold_().data; }
    const rt::Dynamic& set_data(const rt::Dynamic& value);
    double get_alpha() const { return alpha_; }
    double set_alpha(double value);
    std::optional<BlendMode> get_blendMode() const { return cold_().blendMode_; }
    std::optional<BlendMode> set_blendMode(std::optional<BlendMode> value);
    const std::optional<geom::ColorTransform>& get_colorTransform() const { return cold_().colorTransform_; }
    const std::optional<geom::ColorTransform>& set_colorTransform(const geom::ColorTransform* value);
    int32_t get_id() const { return id_; }
    int32_t set_id(int32_t value);
    // The live matrix: writing its fields in place shows at the next redraw but marks nothing and keeps
    // the rotation and scale caches. By name a matrix travels as a value, so `matrix` reads a copy.
    geom::Matrix& get_matrix() { return matrix_; }
    // Copies value, drops the rotation and scale caches and marks (any matrix but this tile's own).
    const geom::Matrix& set_matrix(const geom::Matrix& value);
    double get_originX() const { return cold_().originX_; }
    double set_originX(double value);
    double get_originY() const { return cold_().originY_; }
    double set_originY(double value);
    const std::optional<geom::Rectangle>& get_rect() const { return cold_().rect_; }
    const std::optional<geom::Rectangle>& set_rect(const geom::Rectangle* value);
    double get_rotation();
    double set_rotation(double value);
    double get_scaleX();
    double set_scaleX(double value);
    double get_scaleY();
    double set_scaleY(double value);
    const rt::Ref<Shader>& get_shader() const { return cold_().shader_; }
    const rt::Ref<Shader>& set_shader(const rt::Ref<Shader>& value);
    const rt::Ref<Tileset>& get_tileset() const { return cold_().tileset_; }
    const rt::Ref<Tileset>& set_tileset(const rt::Ref<Tileset>& value);
    bool get_visible() const { return visible_; }
    bool set_visible(bool value);
    double get_x() const { return matrix_.tx; }
    double set_x(double value) {
        if (value != matrix_.tx) {
            matrix_.tx = value;
            setRenderDirty_();
        }
        return value;
    }
    double get_y() const { return matrix_.ty; }
    double set_y(double value) {
        if (value != matrix_.ty) {
            matrix_.ty = value;
            setRenderDirty_();
        }
        return value;
    }

    // A copy with this tile's id, alpha, blend mode, origin, rectangle, matrix, shader, own tileset and
    // colour transform; visible, no parent, no data, dirty.
    virtual rt::Ref<Tile> clone();
    // The tile's box (0, 0, w, h) mapped into the target's space; untransformed when the target is none
    // or this tile.
    virtual geom::Rectangle getBounds(Tile* targetCoordinateSpace);
    // The box's size under this tile's own matrix: the size in the parent's space.
    virtual double get_height();
    virtual double set_height(double value);
    virtual double get_width();
    virtual double set_width(double value);

    // Whether the two boxes overlap with positive area, in this tile's space; false outside containers.
    bool hitTestTile(Tile* tile);
    void invalidate() { setRenderDirty_(); }

    // (0, 0, w, h): the size of the tileset rectangle this tile names, 0 by 0 when there is none.
    void findTileRect_(geom::Rectangle& rect);
    // This tile's tileset, else the nearest container's; none when no one up the chain has one.
    Tileset* findTileset_();
    // Replaces rect by its axis-aligned bounds under matrix.
    static void getBounds_(geom::Rectangle& rect, const geom::Matrix& matrix);
    // This tile's matrix, then each container's up to and including the root.
    geom::Matrix getWorldTransform_();
    // Raises the flag here and up the chain, stopping at the first tile already dirty; a tile already
    // dirty (written again in the same frame) costs one test.
    void setRenderDirty_() {
        if (!dirty_) raiseDirty_();
    }

    static void registerClass();

private:
    // setRenderDirty_ past its first test: raises the flag here and up to the first container already dirty.
    void raiseDirty_();
    Cold& makeCold_();

    std::unique_ptr<Cold> coldBlock_;
    static const Cold coldDefaults_;
};

}  // namespace kite::display
