// ImageDataView by name. The operations keep their views on the stack over plain pointers; a view made
// by name is an object that holds its image and its rectangle box, with a view over them inside.
#include "plat/graphics/Image.h"
#include "plat/graphics/_internal/ImageDataView.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"

namespace plat::graphics::_internal {

namespace {

using plat::graphics::Image;
using Box = rt::Boxed<plat::math::Rectangle>;

class ImageDataViewObject : public rt::Object {
public:
    ImageDataViewObject(rt::Ref<Image> img, rt::Ref<Box> given) : image(std::move(img)), rect(std::move(given)) {
        if (!image) rt::throwValue(rt::String("Null Object Reference"));
        if (rect) {
            view.emplace(image.get(), rect.get());
        } else {
            // Without a rectangle the view covers the whole image through a new one of its own.
            view.emplace(image.get(), nullptr);
            rect = rt::make<Box>(*view->rect);
            view->rect = rect.get();
        }
    }

    rt::Ref<Image> image;
    rt::Ref<Box> rect;
    rt::Ref<Box> tempRect;
    std::optional<ImageDataView> view;

    // The view reads its image and rectangle on every update; both must be there.
    ImageDataView& checked() {
        if (!image || !rect) rt::throwValue(rt::String("Null Object Reference"));
        view->image = image.get();
        view->rect = rect.get();
        return *view;
    }
    void clip(int32_t x, int32_t y, int32_t width, int32_t height) {
        ImageDataView& v = checked();
        if (!tempRect) tempRect = rt::make<Box>();
        tempRect->setTo(x, y, width, height);
        rect->intersection(*tempRect, rect.get());
        v.update_();
    }
    bool hasRow(int32_t row) const { return view->hasRow(row); }
    void offset(int32_t x, int32_t y) { checked().offset(x, y); }
    // Offsets by name are 32-bit integers.
    int32_t row(int32_t y) const { return rt::num::wrapToInt32(static_cast<double>(view->row(y))); }
    int32_t get_byteOffset() const { return rt::num::wrapToInt32(static_cast<double>(view->byteOffset)); }
    void set_byteOffset(int32_t value) { view->byteOffset = value; }
    void update_() { checked().update_(); }

    // A member of the inner view, read and written by name.
    template <auto Member>
    auto get() const {
        return (*view).*Member;
    }
    template <auto Member>
    void set(int32_t value) {
        (*view).*Member = value;
    }
};

}  // namespace

void ImageDataView::registerClass() {
    using V = ImageDataViewObject;
    using I = ImageDataView;
    rt::ClassBuilder<V>("plat._internal.graphics._ImageDataUtil.ImageDataView")
        .constructor<rt::Ref<Image>, rt::Ref<Box>>()
        .property("x", &V::get<&I::x>, &V::set<&I::x>, rt::listed)
        .property("y", &V::get<&I::y>, &V::set<&I::y>, rt::listed)
        .property("height", &V::get<&I::height>, &V::set<&I::height>, rt::listed)
        .property("width", &V::get<&I::width>, &V::set<&I::width>, rt::listed)
        .property("byteOffset", &V::get_byteOffset, &V::set_byteOffset, rt::listed)
        .field("image", &V::image)
        .field("rect", &V::rect)
        .property("stride", &V::get<&I::stride>, &V::set<&I::stride>, rt::listed)
        .field("tempRect", &V::tempRect)
        .method("clip", &V::clip)
        .method("hasRow", &V::hasRow)
        .method("offset", &V::offset)
        .method("row", &V::row)
        .method("__update", &V::update_);
}

}  // namespace plat::graphics::_internal
