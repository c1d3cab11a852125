/*
 * Tests requests whose URI is a local file path, along with the request defaults and creation by
 * class name. A typical test writes files into the fixture's temporary directory, starts a load,
 * lets settle run until the future completes or fails, and then checks both the future and what
 * the request object kept. Failures are expected to arrive through the future as an error value,
 * not as an exception from load.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "../utils/Settling.h"
#include "../utils/TempDir.h"
#include "plat/Classes.h"
#include "plat/net/_internal/NativeHTTPRequest.h"
#include "plat/app/Application.h"
#include "plat/app/Future.h"
#include "plat/net/HTTPRequest.h"
#include "plat/net/HTTPRequestHeader.h"
#include "plat/ui/Window.h"
#include "plat/utils/Bytes.h"
#include "runtime/Anon.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"
#include "runtime/Thrown.h"
#include "runtime/Type.h"

namespace plat::net {
namespace {

using rt::Dynamic;
using rt::Ref;

// Each test gets its own fixture and so its own directory; files must be written there before the
// load that reads them.
struct RequestTest : plat::testing_::Settling {
    plat::testing_::TempDir dir;

    std::string path(const char* name) const { return (dir.path / name).string(); }
};

TEST_F(RequestTest, DefaultsAndByName) {
    auto r = rt::make<HTTPRequest_plat_utils_Bytes>(rt::String("x"));
    EXPECT_EQ(r->method.str(), "GET");
    EXPECT_EQ(r->timeout, 30000);
    EXPECT_TRUE(r->followRedirects);
    EXPECT_TRUE(r->manageCookies);
    EXPECT_FALSE(r->withCredentials);
    EXPECT_FALSE(r->enableResponseHeaders);
    EXPECT_EQ(r->contentType.str(), "application/x-www-form-urlencoded");
    EXPECT_EQ(rt::make<HTTPRequestHeader>(rt::String("a"), rt::String())->value.str(), "");

    // The same constructor argument serves both classes created by name. The plain request's load
    // gives null, while the typed one must have a backend whose parent is that very request.
    Dynamic arg[] = {Dynamic("y")};
    Dynamic plain(rt::Type::createInstance("plat.net.HTTPRequest", arg));
    EXPECT_TRUE(rt::Reflect::callMethod(rt::Reflect::field(plain, "load"), {}).isNull());
    EXPECT_EQ(rt::Reflect::field(plain, "uri").toString().str(), "y");
    Dynamic typed(rt::Type::createInstance("plat.net._HTTPRequest_plat_utils_Bytes", arg));
    EXPECT_EQ(rt::Reflect::field(rt::Reflect::field(typed, "__backend"), "parent"), typed);
}

TEST_F(RequestTest, FileReadWithQueryReportsOneProgressThenCompletes) {
    std::filesystem::create_directory(dir.path / "dir");
    dir.file("dir/a.txt", "hello");
    auto r = rt::make<HTTPRequest_plat_utils_Bytes>();
    auto f = r->load(rt::String(path("dir/a.txt") + "?v=3"));
    // The load must still be pending here, so the listeners attached below cannot miss the
    // progress or the completion.
    EXPECT_FALSE(f->isComplete);
    std::string log;
    f->onProgress([&](int32_t a, int32_t b) { log += std::to_string(a) + "/" + std::to_string(b) + " "; });
    f->onComplete([&](Dynamic) { log += "done"; });
    ASSERT_TRUE(settle(f));
    // One progress call adds "5/5 " for the five bytes of "hello", then completion adds "done"; a
    // second progress call or the reverse order would change the text.
    EXPECT_EQ(log, "5/5 done");
    auto bytes = f->value.as<utils::Bytes>();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->toString().str(), "hello");
    EXPECT_EQ(r->responseData, f->value);
    EXPECT_FALSE(r->backend_->promise);
}

// A typed request whose conversion throws fails its own load; the update loop goes on.
TEST_F(RequestTest, ThrowingConversionFailsTheLoad) {
    // Replaces only the conversion step, so the file itself is read normally and the thrown string
    // must become the future's error.
    struct Refusing : HTTPRequest_Bytes {
        rt::Dynamic fromBytes(const rt::Ref<utils::Bytes>&) override { rt::throwValue(rt::String("bad bytes")); }
    };
    dir.file("a.bin", "x");
    auto f = rt::make<Refusing>()->load(rt::String(path("a.bin")));
    ASSERT_TRUE(settle(f));
    ASSERT_TRUE(f->isError);
    EXPECT_EQ(f->error.toString().str(), "bad bytes");
}

TEST_F(RequestTest, UnreadablePathsFailWithTheCutPath) {
    std::filesystem::create_directory(dir.path / "dir");
    dir.file("dir/empty.txt", "");
    // A missing file, an empty file and a directory fail alike. The message names the path without
    // "?q=1", and the earlier responseData stays.
    for (const char* name : {"dir/x.txt", "dir/empty.txt", "dir"}) {
        auto r = rt::make<HTTPRequest_plat_utils_Bytes>();
        r->responseData = Dynamic("before");
        auto f = r->load(rt::String(path(name) + "?q=1"));
        ASSERT_TRUE(settle(f));
        EXPECT_TRUE(f->isError);
        EXPECT_EQ(f->error.toString().str(), "Cannot load file: " + path(name)) << name;
        EXPECT_EQ(r->responseData.toString().str(), "before");
    }
}

TEST_F(RequestTest, NullUriHasFailedWhenLoadReturns) {
    auto r = rt::make<HTTPRequest_plat_utils_Bytes>();
    // No settle call here: the error must already be set when load returns, with no promise left
    // in the backend.
    auto f = r->load();
    EXPECT_TRUE(f->isError);
    EXPECT_EQ(f->error.toString().str(), "The URI must not be null");
    EXPECT_FALSE(r->backend_->promise);
}

TEST_F(RequestTest, TwoLoadsOnOneRequestSettleTheirOwnFutures) {
    dir.file("a", "AA");
    dir.file("b", "BBB");
    auto r = rt::make<HTTPRequest_plat_utils_Bytes>(rt::String(path("a")));
    auto first = r->load();
    // Starts before the first load has settled and changes the request's uri, yet the first future
    // must still deliver "AA".
    auto second = r->load(rt::String(path("b")));
    EXPECT_EQ(r->uri.str(), path("b"));
    ASSERT_TRUE(settle(first));
    ASSERT_TRUE(settle(second));
    EXPECT_EQ(first->value.as<utils::Bytes>()->toString().str(), "AA");
    EXPECT_EQ(second->value.as<utils::Bytes>()->toString().str(), "BBB");
    EXPECT_EQ(r->responseData, second->value);
}

TEST_F(RequestTest, TextRequestAndBytesLoaders) {
    dir.file("t.txt", "h\xc3\xa9llo");
    auto text = rt::make<HTTPRequest_String>(rt::String(path("t.txt")));
    auto f = text->load();
    ASSERT_TRUE(settle(f));
    EXPECT_EQ(f->value.toString().str(), "h\xc3\xa9llo");
    auto missing = rt::make<HTTPRequest_String>(rt::String(path("none")))->load();
    ASSERT_TRUE(settle(missing));
    EXPECT_EQ(missing->error.toString().str(), "Cannot load file: " + path("none"));

    auto viaBytes = utils::Bytes::loadFromFile(rt::String(path("t.txt")));
    ASSERT_TRUE(settle(viaBytes));
    // The accented letter takes two bytes in UTF-8, so the five characters make a length of 6.
    EXPECT_EQ(viaBytes->value.as<utils::Bytes>()->length, 6);
    auto source = utils::Bytes::ofString(rt::String("ab"));
    auto ready = utils::Bytes::loadFromBytes(source);
    // Bytes already in memory need no update loop: the future is complete on return and holds a
    // different object with an equal `b`. Null input completes with a null value.
    ASSERT_TRUE(ready->isComplete);
    auto copy = ready->value.as<utils::Bytes>();
    EXPECT_NE(copy, source);
    EXPECT_EQ(copy->b, source->b);
    EXPECT_TRUE(utils::Bytes::loadFromBytes(nullptr)->value.isNull());
}

}  // namespace
}  // namespace plat::net
