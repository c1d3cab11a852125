#include "kite/filters/BitmapFilter.h"

#include "runtime/ClassBuilder.h"

namespace kite::filters {

rt::Ref<BitmapFilter> BitmapFilter::clone() const {
    auto f = rt::make<BitmapFilter>();
    f->bottomExtension_ = bottomExtension_;
    f->leftExtension_ = leftExtension_;
    f->rightExtension_ = rightExtension_;
    f->topExtension_ = topExtension_;
    return f;
}

void BitmapFilter::registerClass() {
    rt::ClassBuilder<BitmapFilter>("kite.filters.BitmapFilter")
        .constructor<>()
        .method("clone", &BitmapFilter::clone)
        .field("__bottomExtension", &BitmapFilter::bottomExtension_)
        .field("__leftExtension", &BitmapFilter::leftExtension_)
        .field("__rightExtension", &BitmapFilter::rightExtension_)
        .field("__topExtension", &BitmapFilter::topExtension_)
        .field("__renderDirty", &BitmapFilter::renderDirty_);
}

}  // namespace kite::filters
