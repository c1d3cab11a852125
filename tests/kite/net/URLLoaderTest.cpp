/*
 * Loads local files and answers from a loopback server through URLLoader, and checks the order and
 * content of the events and the data left on the loader. A load dispatches "open" before it
 * returns, and the rest normally arrives while the test pumps timers and application updates. Log
 * turns each event into one line of text, so a whole load can be compared as a list. The last test
 * skips loading and calls the copying step directly, to see how a URLRequest is carried over to
 * the platform's request.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "kite/Classes.h"
#include "kite/events/Event.h"
#include "kite/events/HTTPStatusEvent.h"
#include "kite/events/IOErrorEvent.h"
#include "kite/events/ProgressEvent.h"
#include "kite/net/URLLoader.h"
#include "kite/utils/ByteArrayData.h"
#include "plat/Classes.h"
#include "plat/app/Application.h"
#include "plat/app/Timer.h"
#include "plat/media/TestSounds.h"
#include "plat/net/HTTPRequest.h"
#include "plat/net/HTTPRequestHeader.h"
#include "plat/net/LoopbackServer.h"
#include "plat/ui/Window.h"
#include "plat/utils/Bytes.h"
#include "runtime/Anon.h"
#include "runtime/Function.h"
#include "runtime/Registry.h"

namespace kite::net {
namespace {

using plat::testing_::HttpRequestSeen;
using plat::testing_::httpAnswer;
using plat::testing_::LoopbackServer;

// libcurl takes proxies from the environment; the servers here are reached directly.
[[maybe_unused]] const bool noProxy = setenv("no_proxy", "*", 1) == 0 && setenv("NO_PROXY", "*", 1) == 0;

// A hidden window, so the request pools run their workers; `pump` runs updates until `done`.
struct URLLoaderTest : testing::Test {
    rt::Ref<plat::app::Application> application;
    void SetUp() override {
        // The registry is shared by the process, so it is emptied here and again in TearDown; the
        // classes of both layers are registered before the application is made.
        rt::Registry::reset();
        plat::registerClasses();
        kite::registerClasses();
        application = rt::make<plat::app::Application>();
        auto attributes = rt::make<rt::Anon>();
        attributes->set("width", 32).set("height", 32).set("hidden", true);
        application->createWindow(attributes);
    }
    void TearDown() override {
        // The canceller has to be added before the window closes, so that an exit signal raised by
        // the close is cancelled.
        application->onExit->add([this](int32_t) { application->onExit->cancel(); });
        if (application->get_window()) application->get_window()->close();
        application.reset();
        plat::app::Application::current.reset();
        rt::Registry::reset();
    }
    template <class F>
    bool pump(F done) {
        // Gives up after 20000 rounds, which at a millisecond or more each is at least 20 seconds.
        // The condition is tested before each round and once more at the end, so a result from the
        // last round still counts.
        for (int i = 0; i < 20000 && !done(); ++i) {
            plat::app::Timer::update_();
            application->onUpdate->dispatch(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
};

// What a loader dispatched, one line per event.
struct Log {
    std::vector<std::string> lines;
    // The listeners point back at this object, so it must not move or be copied while the loader
    // can still dispatch.
    explicit Log(URLLoader& loader) {
        for (const char* type : {"open", "progress", "httpStatus", "complete", "ioError", "securityError"})
            loader.addFunctionListener_(rt::String(type), rt::Dynamic(rt::make<rt::Function>([this](rt::Args a) {
                lines.push_back(describe(*a[0].as<events::Event>()));
                return rt::Dynamic();
            })));
    }
    // Extra details are added by the event's actual type. An event can match more than one test,
    // and the error text is read through the shared base of the error events.
    static std::string describe(const events::Event& e) {
        std::string s = e.type.str();
        if (auto* p = dynamic_cast<const events::ProgressEvent*>(&e))
            s += " " + std::to_string(int(p->bytesLoaded)) + "/" + std::to_string(int(p->bytesTotal));
        if (auto* h = dynamic_cast<const events::HTTPStatusEvent*>(&e)) {
            s += " " + std::to_string(h->status) + " " + (h->responseURL.isNull() ? "null" : h->responseURL.str());
            // Only this one header is written out; a server may send others, and they would make
            // the expected lines depend on it.
            for (const auto& item : h->responseHeaders->items)
                if (auto r = item.as<URLRequestHeader>(); r && r->name == "X-Test") s += " X-Test=" + r->value.str();
        }
        if (auto* x = dynamic_cast<const events::ErrorEvent*>(&e)) s += " [" + x->text.str() + "]" + (e.bubbles ? " bubbles" : "");
        return s;
    }
    // Only the last line counts. Since a load logs "open" before it returns, lines left from an
    // earlier load do not end the wait too soon.
    bool ended() const {
        return !lines.empty() && (lines.back().starts_with("complete") || lines.back().starts_with("ioError") ||
                                  lines.back().starts_with("securityError"));
    }
};

TEST_F(URLLoaderTest, LocalFilesAndNullUrls) {
    plat::tests::TempDir dir;
    std::string path = (dir.path / "t.txt").string();
    std::ofstream(path) << "hello file";
    auto loader = rt::make<URLLoader>();
    Log log(*loader);
    loader->load(rt::make<URLRequest>(rt::String(path)));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"open"}));
    ASSERT_TRUE(pump([&] { return log.ended(); }));
    // A local file has no HTTP status, so 0 is reported, with the path in place of a response URL.
    // "hello file" is 10 bytes.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"open", "progress 10/10", "httpStatus 0 " + path, "complete"}));
    EXPECT_EQ(loader->data.toString().str(), "hello file");

    log.lines.clear();
    std::string missing = (dir.path / "none.txt").string();
    loader->load(rt::make<URLRequest>(rt::String(missing)));
    ASSERT_TRUE(pump([&] { return log.ended(); }));
    EXPECT_EQ(log.lines.back(), "ioError [Cannot load file: " + missing + "] bubbles");
    // A failed load leaves the data of the last successful one in place.
    EXPECT_EQ(loader->data.toString().str(), "hello file");

    // Text as UTF-8, invalid bytes replaced; an empty file is no text.
    std::string utf8 = (dir.path / "u.txt").string();
    std::ofstream(utf8, std::ios::binary) << "h\xC3\xA9 \xFF";
    log.lines.clear();
    loader->load(rt::make<URLRequest>(rt::String(utf8)));
    ASSERT_TRUE(pump([&] { return log.ended(); }));
    // Progress counts bytes, not characters: h, the two bytes of the accented letter, the space
    // and the stray 0xFF make 5. Decoded, that is 4 characters, the last being the replacement
    // character.
    EXPECT_EQ(log.lines[1], "progress 5/5");
    EXPECT_EQ(loader->data.toString(), rt::String("h\xC3\xA9 \xEF\xBF\xBD"));
    EXPECT_EQ(loader->data.toString().length(), 4);
    std::string empty = (dir.path / "empty.txt").string();
    std::ofstream(empty).flush();
    log.lines.clear();
    loader->load(rt::make<URLRequest>(rt::String(empty)));
    ASSERT_TRUE(pump([&] { return log.ended(); }));
    // An empty file exists and can be opened, yet it ends like a missing one, with the same
    // message.
    EXPECT_EQ(log.lines.back(), "ioError [Cannot load file: " + empty + "] bubbles");

    log.lines.clear();
    loader->dataFormat = URLLoaderDataFormat::BINARY;
    loader->load(rt::make<URLRequest>());
    // Nothing is pumped here: a null URL fails inside load itself, after "open" and a status of 0.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"open", "httpStatus 0 null", "ioError [The URI must not be null] bubbles"}));

    loader->load(rt::make<URLRequest>(rt::String(path)));
    ASSERT_TRUE(pump([&] { return log.lines.back() == "complete"; }));
    // The binary format chosen above makes the loader's data a byte array instead of text.
    auto bytes = loader->data.as<utils::ByteArrayData>();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->length, 10);
}

TEST_F(URLLoaderTest, LoopbackAnswers) {
    LoopbackServer server([](const HttpRequestSeen& r) {
        if (r.line.find("/ok") != std::string::npos) return httpAnswer(200, "hello", "X-Test: 1\r\n");
        if (r.line.find("/forbidden") != std::string::npos) return httpAnswer(403, "403 Forbidden");
        return httpAnswer(404, "gone");
    });
    struct Case { const char* path; const char* last; const char* status; };
    // The answer's body becomes the text of the error. Status 403 ends in a security error, which
    // does not bubble, while 404 ends in an I/O error, which does.
    for (Case c : {Case{"/ok", "complete", "httpStatus 200 "}, Case{"/forbidden", "securityError [403 Forbidden]", "httpStatus 403 "},
                   Case{"/missing", "ioError [gone] bubbles", "httpStatus 404 "}}) {
        auto loader = rt::make<URLLoader>();
        Log log(*loader);
        std::string url = server.url(c.path);
        loader->load(rt::make<URLRequest>(rt::String(url)));
        ASSERT_TRUE(pump([&] { return log.ended(); })) << c.path;
        ASSERT_GE(log.lines.size(), 2u);
        EXPECT_EQ(log.lines.back(), c.last);
        // The status line comes right before the event that ends the load. It is compared by its
        // start because the header text may follow the URL.
        std::string status = log.lines[log.lines.size() - 2];
        EXPECT_TRUE(status.starts_with(std::string(c.status) + url)) << status;
        if (std::string(c.path) == "/ok") {
            EXPECT_NE(status.find("X-Test=1"), std::string::npos) << status;
            EXPECT_EQ(loader->data.toString().str(), "hello");
        }
    }
}

TEST_F(URLLoaderTest, RequestsCopyOntoThePlatformRequest) {
    auto request = rt::make<URLRequest>(rt::String("x"));
    EXPECT_EQ(request->idleTimeout, 30000);
    EXPECT_EQ(request->method.str(), "GET");
    EXPECT_TRUE(request->contentType.isNull());
    // The default is read when a request is made. At -1 a new request gets 30000 again, which also
    // leaves the shared default in that state for later code.
    URLRequestDefaults::idleTimeout = 5000;
    EXPECT_EQ(rt::make<URLRequest>()->idleTimeout, 5000);
    URLRequestDefaults::idleTimeout = -1;
    EXPECT_EQ(rt::make<URLRequest>()->idleTimeout, 30000);

    request->idleTimeout = 1234.9;
    auto record = rt::make<rt::Anon>();
    record->set("k", 1);
    request->data = rt::Dynamic(record);
    auto header = rt::make<URLRequestHeader>(rt::String("H"), rt::String("v"));
    // The value is set to null after construction, to show that a null header value reaches the
    // platform request as empty text.
    header->value = rt::String();
    request->requestHeaders->push(rt::Dynamic(header));
    auto loader = rt::make<URLLoader>();
    auto http = rt::make<plat::net::HTTPRequest_String>();
    // Called directly, so the copying can be checked without any network. The timeout loses its
    // fraction, 1234.9 becoming 1234.
    loader->prepareRequest_(http, *request);
    EXPECT_EQ(http->timeout, 1234);
    // An anonymous object is passed on field by field as form data, and the raw body stays unset.
    ASSERT_TRUE(http->formData);
    EXPECT_EQ(http->formData->get("k").toInt(), 1);
    EXPECT_FALSE(http->data);
    EXPECT_TRUE(http->contentType.isNull());
    EXPECT_TRUE(http->enableResponseHeaders);
    ASSERT_EQ(http->headers->items.size(), 1u);
    EXPECT_EQ(http->headers->items[0].as<plat::net::HTTPRequestHeader>()->value.str(), "");

    request->data = rt::Dynamic(12.5);
    auto second = rt::make<plat::net::HTTPRequest_String>();
    loader->prepareRequest_(second, *request);
    ASSERT_TRUE(second->data);
    // A plain number is no set of fields, so it is sent as the bytes of its text.
    EXPECT_EQ(second->data->toString().str(), "12.5");

    // Names must match in case, so "Binary" is unknown and gives no value; a number without a name
    // turns into a null string.
    EXPECT_EQ(URLLoaderDataFormat_Impl_::fromString(rt::String("Binary")), std::nullopt);
    EXPECT_EQ(URLLoaderDataFormat_Impl_::fromString(rt::String("variables")), URLLoaderDataFormat::VARIABLES);
    EXPECT_TRUE(URLLoaderDataFormat_Impl_::toString(static_cast<URLLoaderDataFormat>(3)).isNull());

    Log log(*loader);
    loader->close();  // never loaded: nothing
    EXPECT_TRUE(log.lines.empty());
}

}  // namespace
}  // namespace kite::net
