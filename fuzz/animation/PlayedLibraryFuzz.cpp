// An animation library as the player loads it: a bundle's files (its manifest "library.json", the document,
// the pictures and their separate alpha pictures) become a library of the class the manifest names, which
// the asset registry loads, whose root clip is then drawn, one frame, by the software renderer and by the
// GPU renderer (over a GL interface that only records) at the clip's own size, capped as a small GPU
// caps its rasters. A library that cannot be made or loaded is refused with its reason; what a renderer
// cannot draw is its own to skip. Nothing may crash, hang or hold memory after the input.
//
// The input is the bundle's files in order, each "@@ name" on a line of its own and then its bytes:
//   @@ library.json\n{...}\n@@ doc.json\n{...}\n@@ a.png\n<png bytes>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "animation/Classes.h"
#include "Registered.h"
#include "display/DrawOnce.h"
#include "display/RecordingGl.h"
#include "kite/display/BitmapData.h"
#include "kite/display/Graphics.h"
#include "kite/display/MovieClip.h"
#include "kite/display/Stage.h"
#include "kite/display/_internal/OpenGLRenderer.h"
#include "kite/display3D/Context3D.h"
#include "kite/display3D/_internal/Context3DState.h"
#include "kite/utils/Assets.h"
#include "plat/app/Future.h"
#include "plat/utils/AssetBundle.h"
#include "plat/utils/AssetLibrary.h"
#include "plat/utils/Assets.h"
#include "plat/utils/Bytes.h"
#include "plat/utils/Log.h"
#include "runtime/Thrown.h"

namespace {

using namespace kite::display;

void check(bool ok) {
    if (!ok) std::abort();
}

constexpr std::string_view kMark = "@@ ";

// The bundle the input describes; files in input order, a repeated name keeping its later bytes.
rt::Ref<plat::utils::AssetBundle> bundleOf(std::string_view input) {
    auto bundle = rt::make<plat::utils::AssetBundle>();
    if (!input.starts_with(kMark)) return bundle;
    size_t at = 0;
    while (at < input.size()) {
        size_t nameEnd = std::min(input.find('\n', at), input.size());
        std::string_view name = input.substr(at + kMark.size(), nameEnd - std::min(nameEnd, at + kMark.size()));
        size_t next = input.find(std::string("\n").append(kMark), nameEnd);
        size_t end = std::min(next, input.size());
        size_t start = std::min(nameEnd + 1, end);
        auto bytes = plat::utils::Bytes::alloc(static_cast<int32_t>(end - start));
        for (size_t i = start; i < end; ++i) bytes->set(static_cast<int32_t>(i - start), static_cast<uint8_t>(input[i]));
        bundle->data->set(rt::String(name), rt::Dynamic(bytes));
        bundle->paths->push(rt::String(name));
        if (next == std::string_view::npos) break;
        at = next + 1;
    }
    return bundle;
}

void drawWithGl(Stage& stage, int32_t width, int32_t height) {
    rt::Ref<kite::display3D::Context3D> context = fuzz::recordingContext(width, height);
    auto renderer = rt::make<_internal::OpenGLRenderer>(context);
    renderer->setWorldTransform_(kite::geom::Matrix());
    renderer->resize_(width, height);
    renderer->render_(stage);
    check(!context->pendingDraw_);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        plat::utils::Log::throwErrors = false;
        return true;
    }();
    (void)quiet;
    fuzz::startInput(animation::registerClasses);
    Graphics::maxTextureWidth = Graphics::maxTextureHeight = fuzz::kMaxRasterSide;
    {
        rt::Ref<plat::utils::AssetBundle> bundle = bundleOf(std::string_view(reinterpret_cast<const char*>(data), size));
        // The registry's own steps for a bundle: the library its manifest names, registered, then loaded
        // through the display-level registry as the player asks for it. No application runs, so every
        // read and decode happens inside the calls.
        rt::Ref<plat::utils::AssetLibrary> library;
        try {
            library = plat::utils::AssetLibrary::fromBundle(bundle);
        } catch (const rt::Thrown&) {
        }
        if (library) {
            plat::utils::Assets::registerLibrary(rt::String("piece"), library);
            bool loaded = false, failed = false;
            kite::utils::Assets::loadLibrary(rt::String("piece"))
                ->onComplete([&](rt::Dynamic) { loaded = true; })
                ->onError([&](rt::Dynamic) { failed = true; });
            check(loaded != failed);
            rt::Ref<MovieClip> clip;
            if (loaded) {
                try {
                    clip = kite::utils::Assets::getMovieClip(rt::String("piece:"));
                } catch (const rt::Thrown&) {
                }
            }
            if (clip) {
                auto stage = rt::make<Stage>(nullptr, 0xFFFFFF);
                stage->addChild(clip);
                stage->update_(false, true);
                const int32_t width = fuzz::rasterSide(clip->get_width()), height = fuzz::rasterSide(clip->get_height());
                fuzz::drawWithCairo(*stage, width, height);
                drawWithGl(*stage, width, height);
            }
            plat::utils::Assets::unloadLibrary(rt::String("piece"));
        }
    }
    fuzz::endInput();
    return 0;
}
