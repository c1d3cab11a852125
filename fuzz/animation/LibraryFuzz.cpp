// An animation library's document comes from a file: the reader takes any text and either refuses it
// with its message or registers symbols; then every symbol builds, and every clip of a sprite walks
// each of its frames forward and back, however the frames refer to symbols, to themselves or to nothing.
#include <cstdlib>
#include <string_view>

#include "animation/AnimationLibrary.h"
#include "animation/AnimationSpriteSymbol.h"
#include "animation/AnimationSymbol.h"
#include "animation/Classes.h"
#include "kite/Classes.h"
#include "kite/display/DisplayObject.h"
#include "kite/display/MovieClip.h"
#include "plat/Classes.h"
#include "plat/utils/Log.h"
#include "runtime/Registry.h"
#include "runtime/Thrown.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    [[maybe_unused]] static const bool registered = [] {
        rt::Registry::reset();
        plat::registerClasses();
        kite::registerClasses();
        animation::registerClasses();
        plat::utils::Log::level = 0;
        return true;
    }();
    auto library = rt::make<animation::AnimationLibrary>(rt::String("doc"), rt::String("fuzz"));
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        library->readDocument_(rt::String(text));
    } catch (const rt::Thrown&) {
        if (library->symbols) std::abort();  // a refused document registers nothing
        library->unload();
        return 0;
    }
    for (const auto& [id, symbol] : *library->symbols) {
        rt::Ref<kite::display::DisplayObject> object = symbol->createObject_(library.get());
        auto clip = rt::cast<kite::display::MovieClip>(object);
        if (!clip) continue;
        int32_t frames = clip->get_totalFrames();
        for (int32_t f = 1; f <= frames && f <= 64; ++f) clip->gotoAndStop(rt::Dynamic(f));
        clip->gotoAndStop(rt::Dynamic(1));
    }
    library->getMovieClip(rt::String(""));
    library->unload();
    return 0;
}
