// Arbitrary bytes as sound data and as asset ids. The first byte picks the stage:
// - PCM and compressed loads: the next bytes give the position, the count, the sample format, the
//   channel flag and the rate, the rest is the byte array. A load either installs a buffer whose bytes
//   lie inside what it was given (converted float samples included) or keeps the old one; nothing may
//   read outside the array.
// - Ids: the rest is an id split and looked up by the facade against a registry of a display-level
//   library holding movie clips under every id and a plain one; lookups that fail report through the
//   log (set not to throw) or the returned future, and the split must put the id back together.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzInput.h"
#include "kite/Classes.h"
#include "kite/display/MovieClip.h"
#include "kite/media/Sound.h"
#include "kite/utils/AssetLibrary.h"
#include "kite/utils/Assets.h"
#include "kite/utils/ByteArrayData.h"
#include "plat/Classes.h"
#include "plat/app/Future.h"
#include "plat/utils/AssetLibrary.h"
#include "plat/utils/Assets.h"
#include "plat/utils/Log.h"
#include "runtime/Registry.h"
#include "runtime/Thrown.h"

namespace {

struct Clips : kite::utils::AssetLibrary {
    bool exists(const rt::String& id, const rt::String& type) override {
        return type == "MOVIE_CLIP" ? !id.view().empty() : AssetLibrary::exists(id, type);
    }
    rt::Ref<kite::display::MovieClip> getMovieClip(const rt::String&) override {
        return rt::make<kite::display::MovieClip>();
    }
};

void soundBytes(fuzz::Input& in) {
    const auto position = in.take<int32_t>();
    const auto count = in.take<int32_t>();
    const auto flags = in.byte();
    const auto rate = in.take<double>();
    const std::string_view data = in.rest();
    auto bytes = rt::make<kite::utils::ByteArrayData>(0);
    for (char c : data) bytes->writeByte(static_cast<uint8_t>(c));
    bytes->position = position;
    auto sound = rt::make<kite::media::Sound>();
    static const char* kFormats[] = {"float", "short", nullptr, "FLOAT"};
    const char* format = kFormats[flags & 3];
    sound->loadPCMFromByteArray(bytes, count, format ? rt::String(format) : rt::String(), (flags & 4) != 0, rate);
    if (sound->buffer_) {
        int64_t have = int64_t(sound->buffer_->data->byteLength);
        if (have < 0 || have > int64_t(data.size()) || have % 2 != 0) std::abort();
        (void)sound->get_length();
    }
    bytes->position = position;
    sound->loadCompressedDataFromByteArray(bytes, count);
    (void)sound->get_length();
}

void assetIds(std::string_view text) {
    rt::String id(text);
    kite::utils::Assets::SplitId split = kite::utils::Assets::splitId_(id);
    std::string whole = split.libraryName.str().empty() && id.view().find(':') == std::string_view::npos
                            ? split.symbolId.str()
                            : split.libraryName.str() + ":" + split.symbolId.str();
    if (whole != id.str()) std::abort();
    try {
        (void)kite::utils::Assets::getMovieClip(id);
        (void)kite::utils::Assets::isLocal(id);
        (void)kite::utils::Assets::isLocal(id, rt::String("SOUND"), false);
        auto later = kite::utils::Assets::loadMovieClip(id);
        if (!later->isComplete && !later->isError) std::abort();
        (void)kite::utils::Assets::exists(id);
    } catch (const rt::Thrown&) {
        // The registry's own reports (an unknown library) are thrown by design.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        plat::registerClasses();
        kite::registerClasses();
        plat::utils::Log::throwErrors = false;
        plat::utils::Log::level = 0;
        auto clips = rt::make<Clips>();
        for (const char* name : {"default", "ui", "a:b"}) plat::utils::Assets::registerLibrary(rt::String(name), clips);
        plat::utils::Assets::registerLibrary(rt::String("plain"), rt::make<plat::utils::AssetLibrary>());
        return true;
    }();
    (void)ready;
    fuzz::Input in(data, size);
    if (in.empty()) return 0;
    if (in.flag()) soundBytes(in);
    else assetIds(in.rest());
    return 0;
}
