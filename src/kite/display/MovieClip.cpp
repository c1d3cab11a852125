#include "kite/display/MovieClip.h"

#include "kite/utils/_internal/Lib.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

rt::Ref<MovieClip> rootClip() { return rt::cast<MovieClip>(utils::_internal::Lib::current); }

void MovieClip::registerClass() {
    utils::_internal::Lib::createMovieClip_ = [] { return rt::Ref<rt::Object>(rt::make<MovieClip>()); };
    rt::ClassBuilder<MovieClip, Sprite>("kite.display.MovieClip").constructor<>();
}

}  // namespace kite::display
