#include "kite/media/Classes.h"

#include "kite/media/SoundTransform.h"

namespace kite::media {

void registerClasses() {
    SoundTransform::registerClass();
}

}  // namespace kite::media
