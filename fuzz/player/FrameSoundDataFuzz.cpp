// Any bytes as the player's data file: the reader either throws a Thrown that names the file, or gives a
// design size in range (one a bitmap can have) and a song record whose every key reads as a frame index.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "kite/display/BitmapData.h"
#include "player/_internal/FrameSoundData.h"
#include "runtime/Thrown.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    player::_internal::FrameSoundData d;
    try {
        d = player::_internal::readFrameSoundData(text, "data/vorpelline.dat");
    } catch (const rt::Thrown& t) {
        // Every refusal names the file.
        if (std::string_view(t.what()).find("data/vorpelline.dat") == std::string_view::npos) std::abort();
        return 0;
    }
    if (d.hasSongs != (d.clipInfo && d.clipInfo->get("frame_sound").asAnon() &&
                       d.clipInfo->get("frame_sound").asAnon()->size() > 0))
        std::abort();
    if (d.width < 1 || d.height < 1 || !kite::display::BitmapData::sizeAllowed_(d.width, d.height) || !d.clipInfo)
        std::abort();
    rt::Anon* songs = d.clipInfo->get("frame_sound").asAnon();
    if (!songs) std::abort();
    for (const rt::Anon::Field& f : songs->fields()) {
        player::_internal::frameIndexOf(f.name.view());
        (void)f.value.toString();
    }
    return 0;
}
