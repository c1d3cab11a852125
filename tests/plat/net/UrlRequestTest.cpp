/*
 * Tests HTTP and HTTPS requests against servers on 127.0.0.1. A test gives the server a responder,
 * configures a request and loads a URL; the fixture then runs timers and application updates until
 * the future settles. Checks look at both ends: the value, error and status on the client, and the
 * request line, head and body the server recorded. The server records a request before it calls
 * the responder, so once an answer has come back its request is in the list. Cookies and the body
 * limit are shared between requests, which some tests rely on and others must restore.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "../utils/Settling.h"
#include "LoopbackServer.h"
#include "plat/Classes.h"
#include "plat/_internal/backend/native/Curl.h"
#include "plat/net/_internal/NativeHTTPRequest.h"
#include "plat/app/Application.h"
#include "plat/app/Future.h"
#include "plat/app/Timer.h"
#include "plat/net/HTTPRequest.h"
#include "plat/net/HTTPRequestHeader.h"
#include "plat/ui/Window.h"
#include "plat/utils/Bytes.h"
#include "runtime/Anon.h"
#include "runtime/Array.h"
#include "runtime/Registry.h"

namespace plat::net {
namespace {

using plat::testing_::HttpRequestSeen;
using plat::testing_::httpAnswer;
using plat::testing_::LoopbackServer;
using rt::Dynamic;
using rt::Ref;

// Updates and timers are run by hand until the future settles, so every settlement happens here, on the
// main thread.
struct UrlRequestTest : plat::testing_::Settling {
    // The "<null>" marker keeps a missing value apart from an empty body in a failed comparison.
    static std::string body(const Ref<app::Future>& f) {
        auto b = f->value.as<utils::Bytes>();
        return b ? std::string(b->toString().view()) : "<null>";
    }
    // Gives up after 30000 rounds of at least a millisecond each, so a future that never settles
    // makes this return false instead of hanging. The listeners note the thread they run on, and a
    // settlement off the calling thread fails the test.
    bool settle(const Ref<app::Future>& f) {
        const auto mainThread = std::this_thread::get_id();
        bool offThread = false;
        auto check = [&](Dynamic) { offThread |= std::this_thread::get_id() != mainThread; };
        f->onComplete(check);
        f->onError(check);
        for (int i = 0; i < 30000 && !f->isComplete && !f->isError; ++i) {
            app::Timer::update_();
            application->onUpdate->dispatch(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(offThread);
        return f->isComplete || f->isError;
    }
    // Loads `url` with `r` and waits for it.
    Ref<app::Future> load(const Ref<HTTPRequest_Bytes>& r, const std::string& url) {
        // Returns the future whether it completed or failed, so callers check isError or the value
        // themselves.
        auto f = r->load(rt::String(url));
        EXPECT_TRUE(settle(f)) << url;
        return f;
    }
};

// libcurl takes proxies from the environment; the servers here are on 127.0.0.1 and are reached
// directly, whatever the caller's shell holds. Set before any thread starts.
[[maybe_unused]] const bool noProxy = setenv("no_proxy", "*", 1) == 0 && setenv("NO_PROXY", "*", 1) == 0;

// Runs after the platform's statics are torn down at exit (this file's statics are made before them,
// so they go after them); the exit test's child arms it.
struct AfterThePlatformStatics {
    std::function<void()> run;
    ~AfterThePlatformStatics() {
        if (run) run();
    }
} afterThePlatformStatics;

rt::Ref<HTTPRequestHeader> header(const char* name, const char* value) {
    return rt::make<HTTPRequestHeader>(rt::String(name), rt::String(value));
}

// The form is appended with "?" or, when the path already has a query, with "&": "/p?x=2" and a=1
// give "/p?x=2&a=1". An empty form adds nothing. In the escaped case a space becomes %20, "~"
// becomes %7E and "/" becomes %2F, while !'()*-._ pass unchanged.
TEST_F(UrlRequestTest, FormDataBecomesTheQueryOfAGet) {
    LoopbackServer server([](const HttpRequestSeen&) { return httpAnswer(200, "ok"); });
    struct Case {
        const char* path;
        std::vector<std::pair<const char*, Dynamic>> form;
        const char* target;
    } cases[] = {
        {"/p", {{"a", Dynamic(1)}}, "/p?a=1"},
        {"/p?x=2", {{"a", Dynamic(1)}}, "/p?x=2&a=1"},
        {"/p", {{"a b~", Dynamic("a b~")}, {"k", Dynamic("\xc3\xa9!'()*-._/")}},
         "/p?a%20b%7E=a%20b%7E&k=%C3%A9!'()*-._%2F"},
        {"/p", {}, "/p"},
    };
    for (const Case& c : cases) {
        auto r = rt::make<HTTPRequest_Bytes>();
        for (auto& [k, v] : c.form) r->formData->set(rt::String(k), v);
        auto f = load(r, server.url(c.path));
        EXPECT_EQ(body(f), "ok");
        // Loads run one after another, so the last recorded request belongs to this case.
        HttpRequestSeen seen = server.requests().back();
        EXPECT_EQ(seen.line, std::string("GET ") + c.target + " HTTP/1.1");
        // The pairs went into the query, so none may appear in the body as well.
        EXPECT_EQ(seen.body, "");
    }
    // Every request sends the empty Expect (so none at all), the default agent and the content type.
    std::string head = server.requests().front().head;
    EXPECT_EQ(head.find("Expect"), std::string::npos) << head;
    EXPECT_NE(head.find("User-Agent: libcurl-agent/1.0\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("Content-Type: application/x-www-form-urlencoded\r\n"), std::string::npos) << head;
}

// Each row sets up a request and names one text its head must hold and one that must appear in
// neither its line nor its head. When data and form are both set, the data is the body. A
// contentType on the request beats a Content-Type header; with neither, data is sent as
// application/octet-stream and a form as x-www-form-urlencoded.
TEST_F(UrlRequestTest, MethodsBodiesAndHeaders) {
    LoopbackServer server([](const HttpRequestSeen&) { return httpAnswer(200, "ok"); });
    struct Case {
        const char* method;
        const char* data;  // null: none
        bool form;         // formData {a: 1}
        std::vector<Ref<HTTPRequestHeader>> headers;
        const char* contentType;  // null: none
        const char* userAgent;
        std::string line, body, wanted, unwanted;
    } cases[] = {
        {"POST", nullptr, true, {}, nullptr, nullptr, "POST /m HTTP/1.1", "a=1",
         "Content-Type: application/x-www-form-urlencoded\r\n", "Expect"},
        {"POST", "xyz", false, {}, nullptr, nullptr, "POST /m HTTP/1.1", "xyz",
         "Content-Type: application/octet-stream\r\n", "x-www-form"},
        {"POST", "xyz", true, {header("Content-Type", "text/plain"), header("X-A", "1")}, nullptr, "ua/2",
         "POST /m HTTP/1.1", "xyz", "X-A: 1\r\nContent-Type: text/plain\r\n", "User-Agent: libcurl"},
        {"POST", "xyz", false, {header("Content-Type", "text/plain")}, "a/b", nullptr, "POST /m HTTP/1.1", "xyz",
         "Content-Type: a/b\r\n", "text/plain"},
        {"POST", nullptr, false, {}, nullptr, nullptr, "POST /m HTTP/1.1", "", "Content-Length: 0\r\n", "Expect"},
        {"PUT", "put!", false, {}, "text/x", nullptr, "PUT /m HTTP/1.1", "put!", "Content-Length: 4\r\n", "Expect"},
        {"HEAD", nullptr, false, {}, nullptr, nullptr, "HEAD /m HTTP/1.1", "", "User-Agent: libcurl-agent/1.0", "Content-Length"},
        {"DELETE", nullptr, true, {}, nullptr, nullptr, "DELETE /m HTTP/1.1", "a=1",
         "Content-Type: application/x-www-form-urlencoded\r\n", "?a=1"},
        {"PATCH", "xyz", false, {}, nullptr, nullptr, "PATCH /m HTTP/1.1", "xyz", "Content-Length: 3\r\n", "Expect"},
        {"OPTIONS", nullptr, false, {}, nullptr, nullptr, "OPTIONS /m HTTP/1.1", "", "Host: ", "Content-Length"},
    };
    // The DELETE row sends its form as the body, and its unwanted "?a=1" proves that the form did
    // not also go into the query. POST without data still announces a length of 0, whereas HEAD
    // and OPTIONS send no Content-Length.
    for (const Case& c : cases) {
        auto r = rt::make<HTTPRequest_Bytes>();
        r->method = rt::String(c.method);
        if (c.data) r->data = utils::Bytes::ofString(rt::String(c.data));
        if (c.form) r->formData->set(rt::String("a"), Dynamic(1));
        for (auto& h : c.headers) r->headers->push(Dynamic(h));
        // A new request defaults to the form content type, so it is cleared explicitly for the
        // rows that test how the type is chosen without it.
        r->contentType = c.contentType ? rt::String(c.contentType) : rt::String();
        r->userAgent = c.userAgent ? rt::String(c.userAgent) : rt::String();
        auto f = load(r, server.url("/m"));
        EXPECT_TRUE(f->isComplete) << c.method;
        HttpRequestSeen seen = server.requests().back();
        // The request line is joined to the head so that the unwanted text is searched for in the
        // target too.
        std::string all = seen.line + "\r\n" + seen.head;
        EXPECT_EQ(seen.line, c.line);
        EXPECT_EQ(seen.body, c.body) << c.line;
        EXPECT_NE(seen.head.find(c.wanted), std::string::npos) << seen.head;
        EXPECT_EQ(all.find(c.unwanted), std::string::npos) << all;
    }
}

// One request object is reused through several loads here, so the settings changed on the way
// carry over to the later ones.
TEST_F(UrlRequestTest, AnswersHeadersAndRedirects) {
    LoopbackServer server([](const HttpRequestSeen& r) {
        if (r.line.find(" /moved ") != std::string::npos) return httpAnswer(302, "moving", "Location: /hello\r\n");
        if (r.line.find(" /loop ") != std::string::npos) return httpAnswer(302, "again", "Location: /loop\r\n");
        return httpAnswer(200, "hello world!", "X-Two: a: b\r\nX-Pad:   v \t\r\n");
    });
    auto r = rt::make<HTTPRequest_plat_utils_Bytes>();
    // Set before the load, because the check below needs the response headers to be collected.
    r->enableResponseHeaders = true;
    auto f = load(r, server.url("/hello"));
    EXPECT_EQ(body(f), "hello world!");
    EXPECT_EQ(r->responseData, f->value);
    EXPECT_EQ(r->responseStatus, 200);
    ASSERT_TRUE(r->responseHeaders);
    std::string seen;
    // Joins names and values in order, so one comparison covers content, order and trimming:
    // "X-Pad:   v \t" must come out as "X-Pad=v".
    for (const Dynamic& h : r->responseHeaders->items) {
        auto hh = h.as<HTTPRequestHeader>();
        seen += std::string(hh->name.view()) + "=" + std::string(hh->value.view()) + ";";
    }
    // The status line, the blank line and a value holding ": " are not headers.
    EXPECT_EQ(seen, "Content-Length=12;Connection=close;X-Pad=v;");
    // Once settled, the backend holds neither the promise nor the curl handle, which leaves the
    // request ready for the next load.
    EXPECT_FALSE(r->backend_->promise);
    EXPECT_FALSE(r->backend_->curl);

    // Redirects are followed unless turned off; a 3xx answer then completes with its own body.
    auto followed = load(r, server.url("/moved"));
    EXPECT_EQ(body(followed), "hello world!");
    r->followRedirects = false;
    auto stopped = load(r, server.url("/moved"));
    EXPECT_EQ(body(stopped), "moving");
    EXPECT_EQ(r->responseStatus, 302);
    // An endless redirect fails instead of running for ever, even without a time limit.
    r->followRedirects = true;
    // With the time limit off, only the cap on the number of redirects can end the loop, and the
    // error text must say so.
    r->timeout = 0;
    auto looping = load(r, server.url("/loop"));
    EXPECT_TRUE(looping->isError);
    EXPECT_NE(looping->error.toString().str().find("redirects"), std::string::npos) << looping->error.toString().str();

    // Text requests come through the same road.
    auto text = rt::make<HTTPRequest_String>(rt::String(server.url("/hello")))->load();
    ASSERT_TRUE(settle(text));
    EXPECT_EQ(text->value.toString().str(), "hello world!");
}

// An error answer with a body fails with that body as the error; with an empty body the text is
// built from the status, as in "Status 404". The status is stored either way, but responseData
// keeps what it held before.
TEST_F(UrlRequestTest, ErrorAnswersFailWithTheirBodyOrStatus) {
    LoopbackServer server([](const HttpRequestSeen& r) {
        return httpAnswer(404, r.line.find("/empty") != std::string::npos ? "" : "no such thing");
    });
    for (auto [path, error] : {std::pair{"/gone", "no such thing"}, std::pair{"/empty", "Status 404"}}) {
        auto r = rt::make<HTTPRequest_Bytes>();
        r->responseData = Dynamic("before");
        auto f = load(r, server.url(path));
        EXPECT_TRUE(f->isError);
        EXPECT_EQ(f->error.toString().str(), error);
        EXPECT_EQ(r->responseStatus, 404);
        EXPECT_EQ(r->responseData.toString().str(), "before");
    }
}

TEST_F(UrlRequestTest, TransferFailuresGiveCurlsTexts) {
    int refusedPort = 0;
    // The socket stays open until the loop is over, which keeps the port from being given to
    // something else that would accept the connection.
    int bound = plat::testing_::loopbackSocket(refusedPort, false);  // bound, never listening: refused
    // An empty answer makes the server hold the connection without a byte, so only the request's
    // own timeout can end the transfer.
    LoopbackServer silent([](const HttpRequestSeen&) { return std::string(); });
    LoopbackServer redirect([](const HttpRequestSeen&) {
        return httpAnswer(302, "", "Location: ftp://127.0.0.1:1/x\r\n");
    });
    plat::testing_::TlsServer tls;
    // The port stays 0 when openssl cannot be run or never names its port, so this test needs the
    // openssl command on the machine.
    ASSERT_GT(tls.port, 0) << "openssl s_server did not start";
    struct Case {
        std::string url;
        int32_t timeout;
        const char* error;
    } cases[] = {
        {"http://127.0.0.1:" + std::to_string(refusedPort) + "/", 30000, "Couldn't connect to server"},
        {silent.url("/"), 200, "Timeout was reached"},
        {redirect.url("/"), 30000, "Unsupported protocol"},
        {"file:///etc/hostname?http://", 30000, "Unsupported protocol"},
        {"https://127.0.0.1:" + std::to_string(tls.port) + "/", 30000,
         "SSL peer certificate or SSH remote key was not OK"},
    };
    for (const Case& c : cases) {
        auto r = rt::make<HTTPRequest_Bytes>();
        r->timeout = c.timeout;
        auto f = load(r, c.url);
        EXPECT_TRUE(f->isError) << c.url;
        EXPECT_EQ(f->error.toString().str(), c.error) << c.url;
        EXPECT_FALSE(r->backend_->promise);
    }
    close(bound);
}

// The body is 12 bytes against a limit of 11, so it is one byte too long. The transfer then fails
// with curl's text for a refused write.
TEST_F(UrlRequestTest, BodyPastTheLimitFails) {
    LoopbackServer server([](const HttpRequestSeen&) { return httpAnswer(200, "hello world!"); });
    const size_t limit = plat::_internal::backend::native::plat_curl_get_body_limit();
    plat::_internal::backend::native::plat_curl_set_body_limit(11);
    auto f = load(rt::make<HTTPRequest_Bytes>(), server.url("/"));
    // The limit is not tied to one request, so it is put back as soon as the load has settled and
    // before any check; the second load shows that the same body passes again.
    plat::_internal::backend::native::plat_curl_set_body_limit(limit);
    EXPECT_EQ(f->error.toString().str(), "Failed writing received data to disk/application");
    EXPECT_EQ(body(load(rt::make<HTTPRequest_Bytes>(), server.url("/"))), "hello world!");
}

// The loads run strictly in turn, so the recorded requests are /set, /plain and /again at indexes
// 0, 1 and 2.
TEST_F(UrlRequestTest, CookiesPassBetweenTransfersThatManageThem) {
    LoopbackServer server([](const HttpRequestSeen& r) {
        return httpAnswer(200, "c", r.line.find("/set") != std::string::npos ? "Set-Cookie: k=v; Path=/\r\n" : "");
    });
    auto managed = rt::make<HTTPRequest_Bytes>();
    load(managed, server.url("/set"));
    auto unmanaged = rt::make<HTTPRequest_Bytes>();
    unmanaged->manageCookies = false;
    load(unmanaged, server.url("/plain"));
    load(managed, server.url("/again"));
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 3u);
    // The cookie was set by the first transfer, but a request that does not manage cookies must
    // not send it.
    EXPECT_EQ(seen[1].head.find("Cookie"), std::string::npos);
    // A transfer that leaves cookies alone does not wipe the shared list.
    EXPECT_NE(seen[2].head.find("Cookie: k=v\r\n"), std::string::npos) << seen[2].head;
}

// The answer is the path cut from the request line: in "GET /a HTTP/1.1" the two characters from
// index 4 are "/a". A mix-up between futures would therefore show in the body.
TEST_F(UrlRequestTest, TransfersStartedTogetherSettleTheirOwnFutures) {
    LoopbackServer server([](const HttpRequestSeen& r) { return httpAnswer(200, r.line.substr(4, 2)); });
    auto a = rt::make<HTTPRequest_Bytes>();
    auto b = rt::make<HTTPRequest_Bytes>();
    auto fa = a->load(rt::String(server.url("/a")));
    auto fb = b->load(rt::String(server.url("/b")));
    // One request loaded twice at once keeps both transfers apart.
    auto fc = b->load(rt::String(server.url("/c")));
    // All three loads are started before the first wait. The server takes one connection at a
    // time, so the later ones queue and are answered in turn.
    ASSERT_TRUE(settle(fa));
    ASSERT_TRUE(settle(fb));
    ASSERT_TRUE(settle(fc));
    EXPECT_EQ(body(fa), "/a");
    EXPECT_EQ(body(fb), "/b");
    EXPECT_EQ(body(fc), "/c");
    EXPECT_EQ(server.requests().size(), 3u);
}

// A transfer still running when the process exits is stopped and waited for at exit, so its end can no
// longer reach the cookie list (or anything else) after the statics are gone: an answer that arrives
// then changes nothing and the process exits cleanly.
TEST_F(UrlRequestTest, ExitingWithATransferRunningStopsItFirst) {
    // The threadsafe style runs the child as a fresh start of the test program instead of a plain
    // fork, which matters because threads may already be running here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto* release = new std::atomic<bool>(false);
            auto* server = new LoopbackServer([release](const HttpRequestSeen& r) {
                // Only /late is held, until the flag is set after the platform's statics are gone;
                // /set gets its answer at once.
                while (r.line.find("/late") != std::string::npos && !*release)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return httpAnswer(200, "c", "Set-Cookie: k=v; Path=/\r\n");
            });
            auto r = rt::make<HTTPRequest_Bytes>();
            load(r, server->url("/set"));  // the cookie list now holds a line
            r->load(rt::String(server->url("/late")));
            for (int i = 0; server->requests().size() < 2; ++i) {
                // A separate exit code, so a child whose transfer never arrived fails the
                // expectation of 0 instead of passing without testing anything. The count reaches
                // 2 while /late is still held, because the server records a request before calling
                // the responder.
                if (i == 30000) std::exit(3);  // the transfer never reached the server
                app::Timer::update_();
                application->onUpdate->dispatch(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            afterThePlatformStatics.run = [release] {
                *release = true;
                // Keeps the process alive for half a second after the answer is released, so that
                // anything still listening for it would have time to act and break the exit.
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            };
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace plat::net
