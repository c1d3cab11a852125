// Bytes handed to a loader come from anywhere (an image, a zip bundle, junk): Loader.loadBytes decodes
// them as an image. Exactly one of "complete" and "ioError" must follow on the loader's info: complete
// with a bitmap of the decoded size as the only content, or an error with its reason and no content.
// The bitmap is then drawn once by the software renderer at its own size (capped, as a small GPU would).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "DrawOnce.h"
#include "Registered.h"
#include "kite/display/Bitmap.h"
#include "kite/display/BitmapData.h"
#include "kite/display/Graphics.h"
#include "kite/display/Loader.h"
#include "kite/display/LoaderInfo.h"
#include "kite/display/Stage.h"
#include "kite/events/Event.h"
#include "kite/events/IOErrorEvent.h"
#include "kite/utils/ByteArrayData.h"
#include "runtime/Thrown.h"

namespace {

using namespace kite::display;

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::startInput();
    Graphics::maxTextureWidth = Graphics::maxTextureHeight = fuzz::kMaxRasterSide;
    {
        auto bytes = rt::make<kite::utils::ByteArrayData>(0);
        for (size_t i = 0; i < size; ++i) bytes->writeByte(data[i]);
        bytes->position = 0;
        auto loader = rt::make<Loader>();
        int completes = 0, errors = 0;
        std::string reason;
        loader->contentLoaderInfo->addEventListener("complete", [&](kite::events::Event&) { ++completes; });
        loader->contentLoaderInfo->addEventListener("ioError", [&](kite::events::Event& e) {
            ++errors;
            if (auto* io = dynamic_cast<kite::events::IOErrorEvent*>(&e)) reason = io->text.str();
        });
        // No application runs: the decoding happens inside the call.
        loader->loadBytes(bytes, nullptr);
        check(completes + errors == 1);
        if (errors) {
            check(!loader->content && !reason.empty());
        } else {
            auto bitmap = rt::cast<Bitmap>(loader->content);
            check(bitmap && loader->get_numChildren() == 1);
            rt::Ref<BitmapData> image = bitmap->get_bitmapData();
            check(image && image->width > 0 && image->height > 0);
            check(loader->contentLoaderInfo->width == image->width && loader->contentLoaderInfo->height == image->height);

            auto stage = rt::make<Stage>(nullptr, 0xFFFFFF);
            stage->addChild(loader);
            stage->update_(false, true);
            fuzz::drawWithCairo(*stage, fuzz::rasterSide(image->width), fuzz::rasterSide(image->height));
        }
        loader->unloadAndStop(true);
    }
    fuzz::endInput();
    return 0;
}
