/*
 * Checks the player's start-up from the window's attribute record to the document on the stage.
 * The first group works on plain records: the attributes come from a table, then config fields and
 * command-line arguments amend them in place. The second group runs on the generated piece and
 * either hands a stage to ApplicationMain::start or makes the player by name, then looks at the
 * display tree, the events heard and the lines printed. Much of the state involved is static, such
 * as the arguments, the current application and the bundle paths, so tests put back or replace
 * what they touch.
 */
#include <gtest/gtest.h>

#include "PieceFixture.h"
#include "kite/utils/_internal/Lib.h"

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "kite/Lib.h"
#include "kite/display/Application.h"
#include "kite/display/Stage.h"
#include "kite/display/Window.h"
#include "kite/events/FullScreenEvent.h"
#include "kite/utils/Assets.h"
#include "demo/DemoAssets.h"
#include "plat/system/System.h"
#include "plat/utils/Assets.h"
#include "player/entry/ApplicationMain.h"
#include "player/Main.h"
#include "player/entry/DocumentClass.h"
#include "runtime/Anon.h"
#include "runtime/Registry.h"
#include "runtime/Type.h"

namespace player {
namespace {

using kite::display::DisplayObject;
using rt::Dynamic;
using rt::Ref;

struct StartupTest : testing::Test {
    // The arguments and both library pointers belong to the process, not to a test; left set, they
    // would leak into whichever test runs next.
    void TearDown() override {
        plat::system::System::reset_();
        kite::utils::_internal::Lib::application = nullptr;
        kite::utils::_internal::Lib::current = nullptr;
    }
    // Writes the field names in the record's own order, each followed by a space, and marks null
    // values. One string comparison thus checks names, order and nulls together, and a missing or
    // extra key fails it too.
    static std::string keys(const Ref<rt::Anon>& a) {
        std::string s;
        for (const auto& f : a->fields()) s += f.name.str() + (f.value.isNull() ? "=null " : " ");
        return s;
    }
};

TEST_F(StartupTest, AttributesHoldExactlyTheTableKeys) {
    Ref<rt::Anon> a = ApplicationMain::windowAttributes_();
    EXPECT_EQ(keys(a),
              "allowHighDPI alwaysOnTop borderless element=null frameRate fullscreen height hidden maximized minimized "
              "parameters resizable title width x=null y=null context ");
    EXPECT_EQ(keys(a->get("context").as<rt::Anon>()),
              "antialiasing background colorDepth depth hardware stencil type=null vsync ");
    EXPECT_EQ(a->get("frameRate").toInt(), 30);
    EXPECT_EQ(a->get("context").asAnon()->get("background").toInt(), 0xFFFFFF);
}

TEST_F(StartupTest, ConfigFieldsLandOnTheKeyOfTheirName) {
    Ref<rt::Anon> a = ApplicationMain::windowAttributes_();
    Ref<rt::Anon> oldContext = a->get("context").as<rt::Anon>();
    Ref<rt::Anon> config = rt::make<rt::Anon>();
    Ref<rt::Anon> newContext = rt::make<rt::Anon>();
    newContext->set("vsync", true);
    // Fields are applied in the order they were set, and the order decides the outcome. "x" fills
    // an existing window key, "nothing" matches no key and is dropped, and "stencil" is found in
    // the context, which is still the old one. "context" then swaps the record, so the final
    // "vsync" turns the new record's true into false. The size stays at 17 because no key is ever
    // added.
    config->set("x", 5).set("nothing", 1).set("stencil", false).set("context", newContext).set("vsync", false);
    ApplicationMain::applyConfig_(a, Dynamic(config));
    EXPECT_EQ(a->get("x").toInt(), 5);  // present although null
    EXPECT_FALSE(a->has("nothing"));
    EXPECT_EQ(a->size(), 17);
    EXPECT_FALSE(oldContext->get("stencil").toBool());  // applied before the context was replaced
    EXPECT_EQ(a->get("context").asObject(), newContext.get());
    EXPECT_FALSE(newContext->get("vsync").toBool());  // later names reach the new record
}

TEST_F(StartupTest, CommandLineAmendsTheAttributes) {
    // Three kinds of argument: a window option whose value is no number leaves its key present but
    // null, the renderer lands in the context's "type", and a plain name=value pair goes to
    // "parameters" as text, so level is "2" and not a number.
    plat::system::System::setArguments_({"--window-width=abc", "--window-renderer=cairo", "level=2"});
    Ref<rt::Anon> a = ApplicationMain::windowAttributes_();
    plat::system::System::parseArguments_(Dynamic(a));
    EXPECT_TRUE(a->has("width"));
    EXPECT_TRUE(a->get("width").isNull());
    EXPECT_EQ(a->get("context").asAnon()->get("type").toString(), "cairo");
    EXPECT_EQ(a->get("parameters").asAnon()->get("level").toString(), "2");
}

TEST_F(StartupTest, MetaEntriesInTableOrder) {
    // Only the meta is looked at; the application object opens no window here.
    Ref<kite::display::Application> app = rt::make<kite::display::Application>();
    ApplicationMain::setMeta_(*app);
    std::string s;
    for (const auto& [k, v] : app->meta) s += k.str() + "=" + v.str() + ";";
    EXPECT_EQ(s, "build=517;company=Company Name;file=Vorpelline;name=Vorpelline;packageName=com.mirso.vorpelline;"
                 "version=1.0.0;");
    // The current application is a static reference; clearing it keeps later tests from finding
    // this one.
    plat::app::Application::current.reset();
}

// Records the types of the events that reach a display object.
struct EventLog {
    std::string text;
    // The listener holds a pointer to this log, so the log must neither move nor go away while
    // events can still reach it. One log may serve several event types, and its text then shows
    // their order.
    kite::events::EventListener listener() {
        return [this](kite::events::Event& e) {
            text += e.type.str();
            // Full-screen events add two digits, first fullScreen and then interactive, so "(11)"
            // means both are true.
            if (auto* f = dynamic_cast<kite::events::FullScreenEvent*>(&e))
                text += std::string("(") + (f->fullScreen ? "1" : "0") + (f->interactive ? "1" : "0") + ")";
            text += " ";
        };
    }
};

// Start-up on the generated piece.
struct StartTest : PieceFixture {};

TEST_F(StartTest, StartBuildsTheDocumentOnAContainer) {
    auto stage = rt::make<kite::display::Stage>(nullptr, 0xFFFFFF);
    auto first = rt::make<DisplayObject>();  // not a container
    stage->addChild(first);
    EventLog log;
    // Both types are listened for, so that the log proves "fullScreen" absent here as well as
    // "resize" sent once.
    stage->addEventListener("resize", log.listener());
    stage->addEventListener("fullScreen", log.listener());
    ApplicationMain::start(stage);
    ASSERT_EQ(stage->get_numChildren(), 2);
    EXPECT_EQ(stage->getChildAt(0).get(), first.get());
    // Child 0 cannot hold children, so start() leaves it alone and adds a clip of its own at index
    // 1, with the document inside.
    auto clip = rt::cast<kite::display::MovieClip>(stage->getChildAt(1));
    ASSERT_TRUE(clip);
    EXPECT_TRUE(rt::cast<DocumentClass>(clip->getChildAt(0)));
    EXPECT_EQ(log.text, "resize ");

    // A container at child 0 takes the document itself.
    auto other = rt::make<kite::display::Stage>(nullptr, 0);
    auto root = rt::make<kite::display::MovieClip>();
    other->addChild(root);
    ApplicationMain::start(other);
    EXPECT_EQ(other->get_numChildren(), 1);
    EXPECT_TRUE(rt::cast<DocumentClass>(root->getChildAt(0)));
}

TEST_F(StartTest, DocumentHearsAddedToStageAfterItsConstruction) {
    // Records, when "addedToStage" goes out, whether the player's body had run and the document sat in
    // its container.
    struct Probe : DocumentClass {
        using DocumentClass::DocumentClass;
        std::string log;
        // While a base constructor runs, a virtual call does not reach this override. An
        // "addedToStage" sent from there would leave the log empty, so a log of exactly "built in"
        // shows that the event goes out once, after the whole object is built and placed.
        bool dispatchEvent(kite::events::Event& e) override {
            if (e.type == "addedToStage") log += std::string(myStage ? "built " : "unbuilt ") + (parent ? "in" : "out");
            return DocumentClass::dispatchEvent(e);
        }
    };
    auto root = rt::make<kite::display::MovieClip>();
    Ref<Probe> doc = rt::make<Probe>(root);
    EXPECT_EQ(doc->log, "built in");
    EXPECT_EQ(root->getChildAt(0).get(), doc.get());
    // Made alone by name, the player runs its body too.
    Ref<Main> alone = rt::cast<Main>(rt::Type::createInstance("Main"));
    ASSERT_TRUE(alone);
    EXPECT_TRUE(alone->myStage && alone->StageButton && alone->mySound);
    // Without a running application the library loads inside the call: the button is offered at once.
    EXPECT_EQ(alone->stageF, STAGE_F::LOADING_OK);
}

TEST_F(StartTest, ProgressTracesWholePercents) {
    Ref<Main> main = rt::cast<Main>(rt::Type::createInstance("Main"));
    ASSERT_TRUE(main);
    // Percents are cut, not rounded: 2 of 3 is 66.67 and prints 66. A total of zero or below
    // prints 0, which also avoids dividing by zero. The last pair would overflow if multiplied by
    // 100 in 32 bits, so the calculation needs a wider type.
    const std::pair<std::pair<int, int>, const char*> cases[] = {
        {{1, 3}, "33"}, {{0, 0}, "0"}, {{5, 0}, "0"}, {{2, 3}, "66"}, {{3, 3}, "100"}, {{7, -1}, "0"},
        {{2147483647, 2147483647}, "100"},
    };
    for (const auto& [args, percent] : cases) {
        ::testing::internal::CaptureStdout();
        main->AnimeProgress(args.first, args.second);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), std::string("Source/Main.cpp:207: !!! AnimeProgress : ") + percent + "\n")
            << args.first << "/" << args.second;
    }
    // An error value's text field; a bare string is its own text; nothing at all reads "null".
    auto error = rt::make<rt::Anon>();
    error->set("text", "lost");
    ::testing::internal::CaptureStdout();
    main->AnimeError(Dynamic(error));
    main->AnimeError(Dynamic("a bare string"));
    main->AnimeError(Dynamic());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Source/Main.cpp:210: !!! AnimeError : lost\nSource/Main.cpp:210: !!! AnimeError : a bare string\n"
              "Source/Main.cpp:210: !!! AnimeError : null\n");
}

// A main library whose document the reader refuses leaves the player loading, and its error line says
// why in the reader's own words: the library loads as the player loads it (the registry, the bundle, the
// library's future) and the failure reaches the player's own error listener.
TEST_F(StartTest, ARefusedDocumentLogsTheReadersReason) {
    Ref<Main> main = rt::cast<Main>(rt::Type::createInstance("Main"));
    ASSERT_TRUE(main);
    // Each call starts from a fresh library and rewrites only the document's bytes, so the other
    // assets stay as generated and a failure can come only from the document.
    auto editDocument = [](const std::function<std::string(const std::string&)>& edit) {
        demo::Library l = demo::mainLibrary();
        for (demo::Asset& a : l.assets)
            if (a.path == "vorpelline.json") {
                std::string text = edit(std::string(a.bytes.begin(), a.bytes.end()));
                a.bytes.assign(text.begin(), text.end());
            }
        return l;
    };
    auto document = [&](const std::string& text) { return editDocument([text](const std::string&) { return text; }); };
    demo::Library withoutDocument = demo::mainLibrary();
    std::erase_if(withoutDocument.assets, [](const demo::Asset& a) { return a.path == "vorpelline.json"; });
    // The text before the run of brackets is 36 characters long and already opens two levels, the
    // object and the symbols list. The 1,023rd further bracket opens level 1,025, one past the
    // limit, at column 36 + 1,023 = 1,059, which is the column the expected line names.
    const std::string deep = "{\"frameRate\":30,\"root\":0,\"symbols\":[" + std::string(200000, '[') +
                             std::string(200000, ']') + "]}";
    struct Case {
        const char* name;
        demo::Library library;
        const char* line;
    } cases[] = {
        {"truncated", editDocument([](const std::string& d) { return d.substr(0, d.size() / 2); }),
         "!!! AnimeError : Invalid JSON in vorpelline.json at line "},
        {"symbols not a list", document("{\"frameRate\":30,\"root\":0,\"symbols\":7}"),
         "!!! AnimeError : Invalid animation data: symbols\n"},
        {"nested 200,000 deep", document(deep),
         "!!! AnimeError : Invalid JSON in vorpelline.json at line 1, column 1059: arrays and objects nested deeper than "
         "1024 levels\n"},
        {"text rect of \"abc\"",
         document("{\"frameRate\":30,\"root\":0,\"symbols\":[{\"type\":2,\"id\":4,\"rect\":\"abc\"}]}"),
         "!!! AnimeError : Invalid animation data: rect in symbol 4\n"},
        {"no document", withoutDocument, "!!! AnimeError : Cannot load file: "},
    };
    // The process id keeps test runs going on at the same time out of each other's bundles.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("refused-" + std::to_string(::getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The library must be unloaded first, or the load below could be answered by one already
        // in memory instead of this case's bundle.
        plat::utils::Assets::unloadLibrary(rt::String("vorpelline"));
        // The case name doubles as the file name, so it must not contain a slash.
        const std::filesystem::path bundle = dir / (std::string(c.name) + ".zip");
        demo::writeFile(bundle, c.library.bundle());
        plat::utils::Assets::bundlePaths->set(rt::String("vorpelline"), rt::String(bundle.string()));
        ::testing::internal::CaptureStdout();
        // The load finishes inside the call, as no application is running. The flag and the
        // captured output are therefore final when they are read, and the references the handlers
        // hold are still valid.
        bool completed = false;
        kite::utils::Assets::loadLibrary(rt::String("vorpelline"))
            ->onComplete([&](Dynamic) { completed = true; })
            ->onError(rt::bind(main.get(), &Main::AnimeError));
        std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_FALSE(completed);
        // A failed check here does not end the test, so the remaining cases still run and the
        // directory is still removed.
        EXPECT_NE(out.find(std::string("Source/Main.cpp:210: ") + c.line), std::string::npos) << out;
    }
    std::filesystem::remove_all(dir);
}

TEST_F(StartTest, FullScreenWindowAlsoHearsFullScreen) {
    Ref<kite::display::Application> app = rt::make<kite::display::Application>();
    Ref<rt::Anon> a = ApplicationMain::windowAttributes_();
    a->set("width", 64).set("height", 64).set("fullscreen", true);
    app->createWindow(a);
    Ref<kite::display::Window> window = rt::cast<kite::display::Window>(app->get_window());
    ASSERT_TRUE(window && window->stage);
    EXPECT_TRUE(window->get_fullscreen());  // full screen from the start, as the native window opened
    Ref<kite::display::Stage> stage = window->stage;
    EXPECT_EQ(stage->getChildAt(0).get(), kite::display::rootClip().get());  // the root clip is child 0
    EventLog log;
    stage->addEventListener("resize", log.listener());
    stage->addEventListener("fullScreen", log.listener());
    ApplicationMain::start(stage);
    // Unlike the stages made by hand above, this one belongs to a full-screen window, so
    // "fullScreen" follows "resize".
    EXPECT_EQ(log.text, "resize fullScreen(11) ");
    EXPECT_TRUE(rt::cast<DocumentClass>(kite::display::rootClip()->getChildAt(0)));
    // Added before close(), so that an exit set off by closing the window is cancelled and the
    // test process carries on.
    app->onExit->add([&](int32_t) { app->onExit->cancel(); });
    window->close();
    plat::app::Application::current.reset();
}

}  // namespace
}  // namespace player
