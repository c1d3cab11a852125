// The SDL event translator and the handlers behind it, fed events built from fuzz bytes: any type the
// loop knows, any window, device and finger ids, any text, drops with any path.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzInput.h"
#include "plat/Classes.h"
#include "plat/_internal/backend/native/SdlLoop.h"
#include "plat/app/_internal/NativeApplication.h"
#include "plat/app/Application.h"
#include "plat/ui/Window.h"
#include "runtime/Anon.h"

namespace {

constexpr Uint32 kTypes[] = {SDL_QUIT, SDL_WINDOWEVENT, SDL_KEYDOWN, SDL_KEYUP, SDL_TEXTINPUT, SDL_TEXTEDITING,
                             SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL, SDL_DROPFILE,
                             SDL_DROPTEXT, SDL_CLIPBOARDUPDATE, SDL_FINGERDOWN, SDL_FINGERUP, SDL_FINGERMOTION,
                             SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERDEVICEREMOVED,
                             SDL_JOYAXISMOTION, SDL_JOYHATMOTION, SDL_JOYBALLMOTION, SDL_JOYBUTTONDOWN,
                             SDL_JOYDEVICEREMOVED, SDL_USEREVENT};

rt::Ref<plat::app::Application>& application() {
    static rt::Ref<plat::app::Application> app = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        plat::registerClasses();
        auto a = rt::make<plat::app::Application>();
        auto attrs = rt::make<rt::Anon>();
        auto context = rt::make<rt::Anon>();
        context->set("type", "cairo");
        attrs->set("width", 8).set("height", 8).set("context", context);
        a->createWindow(attrs);
        a->backend_->registerHandlers_();
        return a;
    }();
    return app;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& app = application();
    fuzz::Input in(data, size);
    while (!in.empty()) {
        SDL_Event e{};
        e.type = in.pick(kTypes);
        // Everything after the type comes from the input (a length byte, then up to that many bytes),
        // but never a pointer: a drop's path is made here.
        uint8_t body[sizeof(SDL_Event) - sizeof(Uint32)] = {};
        const std::string_view given = in.bytes(std::min<size_t>(sizeof body, in.byte()));
        std::memcpy(body, given.data(), given.size());
        std::memcpy(reinterpret_cast<uint8_t*>(&e) + sizeof(Uint32), body, sizeof body);
        // Closing the only window would end the process, as it should.
        if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_CLOSE)) e.window.event = 0;
        if (e.type == SDL_DROPFILE || e.type == SDL_DROPTEXT) {
            char path[32] = {};
            std::memcpy(path, body, std::min(sizeof body, sizeof path - 1));
            e.drop.file = SDL_strdup(path);
        }
        if (e.type == SDL_TEXTINPUT) e.text.text[sizeof e.text.text - 1] = 0;
        if (e.type == SDL_TEXTEDITING) e.edit.text[sizeof e.edit.text - 1] = 0;
        plat::_internal::backend::native::plat_application_translate_event(app->backend_->handle.get(), e);
    }
    return 0;
}
