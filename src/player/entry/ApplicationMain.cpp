/*
 * Carries start-up from the entry point to a document on the stage. create gathers the window's
 * settings, opens the window and chains two preloaders: the platform one loads the libraries, its
 * completion starts the display one, and that one's completion calls start with the window's
 * stage. The callbacks are attached before load is called, so that none of its signals is missed,
 * and the loop is entered last. The loop's return value becomes the exit status.
 */
#include "player/entry/ApplicationMain.h"

#include "kite/display/Application.h"
#include "kite/display/DefaultPreloader.h"
#include "kite/display/MovieClip.h"
#include "kite/display/Preloader.h"
#include "kite/display/Stage.h"
#include "kite/display/Window.h"
#include "kite/events/FullScreenEvent.h"
#include "kite/events/UncaughtErrorEvents.h"
#include "runtime/ClassBuilder.h"
#include "plat/app/Future.h"
#include "plat/system/System.h"
#include "plat/utils/AssetLibrary.h"
#include "plat/utils/Log.h"
#include "plat/utils/Preloader.h"
#include "player/entry/DocumentClass.h"
#include "player/entry/ManifestResources.h"
#include "runtime/Anon.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "runtime/Thrown.h"

namespace player {

using plat::system::System;
using rt::Dynamic;
using rt::Ref;

void ApplicationMain::main() {
    // The registered function and the direct call below both pass a null config, so the built-in
    // attributes stand except for what the arguments change.
    System::registerEntryPoint_("Vorpelline", Dynamic(rt::make<rt::Function>([](rt::Args) {
                                    create(Dynamic());
                                    return Dynamic();
                                })));
    create(Dynamic());
}

void ApplicationMain::setMeta_(plat::app::Application& application) {
    application.meta["build"] = "517";
    application.meta["company"] = "Company Name";
    application.meta["file"] = "Vorpelline";
    application.meta["name"] = "Vorpelline";
    application.meta["packageName"] = "com.mirso.vorpelline";
    application.meta["version"] = "1.0.0";
}

// The keys present here and in the context record decide which config names applyConfig_ accepts;
// without a key, a config field of that name is ignored.
Ref<rt::Anon> ApplicationMain::windowAttributes_() {
    Ref<rt::Anon> a = rt::make<rt::Anon>();
    a->set("allowHighDPI", false)
        .set("alwaysOnTop", false)
        .set("borderless", false)
        .set("element", Dynamic())
        .set("frameRate", 30)
        .set("fullscreen", false)
        .set("height", 600)
        .set("hidden", false)
        .set("maximized", false)
        .set("minimized", false)
        .set("parameters", rt::make<rt::Anon>())
        .set("resizable", true)
        .set("title", "Vorpelline")
        .set("width", 800)
        .set("x", Dynamic())
        .set("y", Dynamic());
    Ref<rt::Anon> c = rt::make<rt::Anon>();
    c->set("antialiasing", 0)
        .set("background", 0xFFFFFF)
        .set("colorDepth", 32)
        .set("depth", true)
        .set("hardware", true)
        .set("stencil", true)
        .set("type", Dynamic())
        .set("vsync", false);
    a->set("context", c);
    return a;
}

// Top-level names win over context names. A config of width 1024, vsync true and foo 1 changes the
// width, then the context's vsync, and drops foo. A field called context replaces the whole
// context record, and fields after it are matched against the new one.
void ApplicationMain::applyConfig_(const Ref<rt::Anon>& attributes, const Dynamic& config) {
    if (config.isNull()) return;
    for (const rt::String& name : rt::Reflect::fields(config)) {
        Dynamic value = rt::Reflect::field(config, name.view());
        if (attributes->has(name.view())) {
            attributes->set(name, value);
            continue;
        }
        Dynamic context = attributes->get("context");
        if (rt::Reflect::hasField(context, name.view())) rt::Reflect::setField(context, name, value);
    }
}

void ApplicationMain::create(const Dynamic& config) {
    Ref<kite::display::Application> app = rt::make<kite::display::Application>();
    // Fills the two preload lists read further down, so it has to run before the loops over them.
    ManifestResources::init(config);
    setMeta_(*app);
    Ref<rt::Anon> attributes = windowAttributes_();
    if (!app->get_window()) {
        applyConfig_(attributes, config);
        // Runs after the config, so what the arguments write to the record replaces config values.
        System::parseArguments_(Dynamic(attributes));
        // Named for this class whatever the compiler tells of the caller (the file lies in entry/).
        const rt::PosInfos here{{}, 0, rt::String("player.ApplicationMain"), {}};
        for (const rt::String& warning : System::argumentWarnings_())
            plat::utils::Log::report(plat::utils::LogLevel::WARN, "] WARNING: ", Dynamic(warning), here);
    }
    app->createWindow(attributes);
    // A window that did not open has no stage to start on: that ends start-up with the window
    // library's reason.
    Ref<kite::display::Window> window = rt::cast<kite::display::Window>(app->get_window());
    if (!window || window->id == -1 || !window->stage)
        rt::throwValue(Dynamic(rt::String("Could not create window: " + plat::system::System::nativeError_().str())));

    Ref<kite::display::Preloader> preloader =
        rt::make<kite::display::Preloader>(rt::make<kite::display::DefaultPreloader>());
    const Ref<plat::utils::Preloader>& platPreloader = app->get_preloader();
    platPreloader->onProgress->add([preloader](int32_t loaded, int32_t total) { preloader->update(loaded, total); });
    platPreloader->onComplete->add([preloader] { preloader->start(); });
    Ref<kite::display::Stage> stage = window->stage;
    // The callback holds its own reference to the stage, as loading may finish long after this
    // line.
    preloader->onComplete->add([stage] { start(stage); });
    for (const Dynamic& library : ManifestResources::preloadLibraries)
        platPreloader->addLibrary(library.as<plat::utils::AssetLibrary>());
    for (const rt::String& name : ManifestResources::preloadLibraryNames) platPreloader->addLibraryName(name);
    platPreloader->load();

    int32_t code = app->exec();
    System::exit(code);
}

void ApplicationMain::start(const Ref<kite::display::Stage>& stage) {
    auto run = [&stage] {
        Ref<kite::display::DisplayObjectContainer> container =
            rt::cast<kite::display::DisplayObjectContainer>(stage->getChildAt(0));
        if (!container) {
            container = rt::make<kite::display::MovieClip>();
            stage->addChild(container);
        }
        // The new object is not kept here: DocumentClass adds itself to the container, which holds
        // it from then on.
        rt::make<DocumentClass>(container);
        // Sent after the document is built, so that listeners it added to the stage while being
        // built hear the event.
        stage->dispatchEvent(*rt::make<kite::events::Event>("resize", false, false));
        if (stage->window && stage->window->get_fullscreen())
            stage->dispatchEvent(*rt::make<kite::events::FullScreenEvent>("fullScreen", false, false, true, true));
    };
    // With uncaught error events off, an exception leaves start and reaches the caller; with them
    // on, the stage's handler gets the thrown value.
    if (!stage->uncaughtErrorEvents_ || !stage->uncaughtErrorEvents_->enabled_) {
        run();
        return;
    }
    try {
        run();
    } catch (...) {
        stage->handleError_(plat::app::caughtValue_());
    }
}

namespace {
// An empty type to hang the registered name on, as the registration below adds only static
// methods.
struct ApplicationMainClass {};
}  // namespace

void ApplicationMain::registerClass() {
    rt::ClassBuilder<ApplicationMainClass> b("ApplicationMain");
    b.staticMethod("main", &ApplicationMain::main);
    b.staticMethod("create", &ApplicationMain::create);
    b.staticMethod("start", &ApplicationMain::start);
}

}  // namespace player
