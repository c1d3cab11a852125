// ImageDataView by name. The operations keep their views on the stack over plain pointers; a view made
// by name is an object that holds its image and its rectangle box, with a view over them inside.
#include "plat/graphics/_internal/ByName.h"
#include "plat/graphics/_internal/ImageDataView.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"

namespace plat::graphics::_internal {

namespace {

using plat::graphics::Image;
using Box = rt::Boxed<plat::math::Rectangle>;
using rt::arg;
using rt::Args;
using rt::Dynamic;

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
};

ImageDataViewObject& self(rt::Object& o) { return static_cast<ImageDataViewObject&>(o); }

// An integer member of the inner view, read and written by name.
rt::PropertyInfo intField(const char* name, int32_t ImageDataView::*member) {
    return rt::PropertyInfo{rt::String(name), [member](rt::Object& o) { return Dynamic((*self(o).view).*member); },
                            [member](rt::Object& o, const Dynamic& v) { (*self(o).view).*member = v.toInt(); },
                            true};
}

}  // namespace

void ImageDataView::registerClass() {
    using V = ImageDataViewObject;
    rt::ClassBuilder<V> b("plat._internal.graphics._ImageDataUtil.ImageDataView");
    b.factory([](Args a) -> rt::Ref<rt::Object> {
        return rt::make<V>(arg(a, 0).as<Image>(), arg(a, 1).as<Box>());
    });
    auto& props = b.info().properties;
    props.push_back(intField("x", &ImageDataView::x));
    props.push_back(intField("y", &ImageDataView::y));
    props.push_back(intField("height", &ImageDataView::height));
    props.push_back(intField("width", &ImageDataView::width));
    props.push_back(rt::PropertyInfo{
        rt::String("byteOffset"),
        [](rt::Object& o) { return rt::toDynamic(rt::num::wrapToInt32(static_cast<double>(self(o).view->byteOffset))); },
        [](rt::Object& o, const Dynamic& v) { self(o).view->byteOffset = v.toInt(); }, true});
    b.field("image", &V::image);
    b.field("rect", &V::rect);
    props.push_back(intField("stride", &ImageDataView::stride));
    b.field("tempRect", &V::tempRect);
    b.method("clip", &V::clip);
    b.method("hasRow", [](rt::Object& o, Args a) { return Dynamic(self(o).view->hasRow(arg(a, 0).toInt())); });
    b.method("offset", [](rt::Object& o, Args a) {
        self(o).checked().offset(arg(a, 0).toInt(), arg(a, 1).toInt());
        return Dynamic();
    });
    b.method("row", [](rt::Object& o, Args a) {
        return Dynamic(rt::num::wrapToInt32(static_cast<double>(self(o).view->row(arg(a, 0).toInt()))));
    });
    b.method("__update", [](rt::Object& o, Args) {
        self(o).checked().update_();
        return Dynamic();
    });
}

}  // namespace plat::graphics::_internal
