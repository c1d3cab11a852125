/*
 * Checks the static functions of Lib: timers, opening and sending URLs, name and class lookups,
 * warnings, tracing and the root clip. The fixture registers the classes before each test and
 * resets the registry afterwards, which is why tests can expect timer ids to start at 1. Where Lib
 * would reach the main loop, a browser, a loader or the display list, tests put a lambda in its
 * hook and look at what arrives there. Such a hook has to be in place before the call that uses
 * it. Failures are read from the thrown value's class and message.
 */
#include "kite/Lib.h"

#include "kite/errors/Error.h"
#include "kite/events/IOErrorEvent.h"
#include "kite/KiteTest.h"
#include "kite/net/URLRequest.h"
#include "kite/utils/_internal/Lib.h"
#include "plat/app/Timer.h"
#include "plat/system/System.h"
#include "plat/utils/Log.h"
#include "runtime/Anon.h"
#include "runtime/Array.h"
#include "runtime/Reflect.h"
#include "runtime/Thrown.h"
#include "runtime/Type.h"

namespace kite {
namespace {

// The main loop's timers over a clock the test moves: each check at or past a timer's firing time
// moves that time on by the delay and runs the timer once.
struct FakeLoop {
    struct T : Lib::Timer {
        double delay = 0, next = 0;
        std::function<void()> run;
        bool stopped = false;
        void stop() override { stopped = true; }
    };
    double now = 0;
    std::vector<std::shared_ptr<T>> timers;

    // Replaces the timer hook that registration installed, so a test must build the loop before it
    // starts a timer. The hook captures this loop, so the loop must outlive the timers' use.
    FakeLoop() {
        Lib::startTimer_ = [this](double delay, std::function<void()> run) {
            auto t = std::make_shared<T>();
            t->delay = delay;
            t->next = now + delay;
            t->run = std::move(run);
            timers.push_back(t);
            return t;
        };
    }
    // Runs a timer at most once per call, however far the clock jumps: a 10 ms timer started at 0
    // runs once on advance(100) and is next due at 20. The index and the copied pointer stay valid
    // if a callback starts another timer and the vector grows. The due time moves before the
    // callback, so it has moved on even if the callback throws.
    void advance(double ms) {
        now += ms;
        for (size_t i = 0; i < timers.size(); ++i) {
            std::shared_ptr<T> t = timers[i];
            if (t->stopped || now < t->next) continue;
            t->next += t->delay;
            t->run();
        }
    }
};

// A function value that records each call's arguments.
struct Recorder {
    std::vector<std::vector<rt::Dynamic>> calls;
    std::function<void()> onCall;
    // The function value points back at this recorder, which must therefore outlive it. The call
    // is stored before onCall runs, so the hook already sees the current call in the count.
    rt::Ref<rt::Function> fn() {
        return rt::make<rt::Function>([this](rt::Args a) {
            calls.emplace_back(a.begin(), a.end());
            if (onCall) onCall();
            return rt::Dynamic();
        });
    }
};

std::string errorClass(const rt::Thrown& t) { return rt::Type::getClassName(rt::Type::getClass(t.value())).str(); }

using LibTest = KiteTest;

TEST_F(LibTest, IdsAndClearing) {
    FakeLoop loop;
    Recorder once, every;
    EXPECT_EQ(Lib::setTimeout(once.fn(), 100), 1u);
    EXPECT_EQ(Lib::setInterval(every.fn(), 10), 2u);
    // Id 2 belongs to the interval: both kinds share one counter, and either clear function
    // accepts either kind of id.
    Lib::clearTimeout(2);
    Lib::clearInterval(12345);  // never handed out
    loop.advance(100);
    EXPECT_TRUE(every.calls.empty());
    EXPECT_EQ(once.calls.size(), 1u);
    EXPECT_EQ(Lib::setInterval(every.fn(), 10), 3u);  // ids are never reused
}

TEST_F(LibTest, TimeOutRunsOnceWithItsArguments) {
    FakeLoop loop;
    Recorder r;
    uint32_t id = Lib::setTimeout(r.fn(), 100, {7, "a"});
    loop.advance(99);
    EXPECT_TRUE(r.calls.empty());
    loop.advance(1);
    // The clock is now at 600 and the fake timer would be due again at 200, so a single recorded
    // call shows that Lib stopped the timer after its first run.
    loop.advance(500);
    ASSERT_EQ(r.calls.size(), 1u);
    ASSERT_EQ(r.calls[0].size(), 2u);
    EXPECT_EQ(r.calls[0][0].toInt(), 7);
    EXPECT_EQ(r.calls[0][1].toString(), "a");
    EXPECT_TRUE(Lib::timers_.empty());
    Lib::clearTimeout(id);  // fired already: nothing happens
}

// Without a fake, registration installs the main loop's own timers: the loop's update step fires them
// against the system clock, pinned here.
TEST_F(LibTest, MainLoopTimersDriveIntervalsAndTimeOuts) {
    using plat::system::System;
    // The clock is pinned before the timers start, so their firing times count from 1000: the
    // time-out is due at 1010, the interval first at 1005.
    System::pinClock_(1000);
    Recorder once, every;
    Lib::setTimeout(once.fn(), 10, {7, "a"});
    uint32_t id = Lib::setInterval(every.fn(), 5);
    plat::app::Timer::update_();
    EXPECT_TRUE(once.calls.empty() && every.calls.empty());
    // The interval fires on all four steps, the time-out only at 1010. The step to 1020 would
    // catch a time-out that repeated.
    for (double t : {1005.0, 1010.0, 1015.0, 1020.0}) {
        System::pinClock_(t);
        plat::app::Timer::update_();
    }
    ASSERT_EQ(once.calls.size(), 1u);
    EXPECT_EQ(once.calls[0][0].toInt(), 7);
    EXPECT_EQ(once.calls[0][1].toString(), "a");
    EXPECT_EQ(every.calls.size(), 4u);
    Lib::clearInterval(id);
    System::pinClock_(1100);
    plat::app::Timer::update_();
    EXPECT_EQ(every.calls.size(), 4u);
    EXPECT_TRUE(Lib::timers_.empty());

    // One clock: getTimer reads the system's.
    System::pinClock_(1234.9);
    // The fraction is dropped, not rounded: 1234.9 reads as 1234.
    EXPECT_EQ(Lib::getTimer(), 1234);
    EXPECT_EQ(Lib::getTimer(), System::getTimer());
    System::unpinClock_();
}

TEST_F(LibTest, IntervalRepeatsUntilClearedFromInside) {
    FakeLoop loop;
    Recorder r;
    uint32_t id = Lib::setInterval(r.fn(), 10);
    // The third call clears the interval while its own callback is still running. The seven later
    // steps must then add nothing.
    r.onCall = [&] {
        if (r.calls.size() == 3) Lib::clearInterval(id);
    };
    for (int i = 0; i < 10; ++i) loop.advance(10);
    EXPECT_EQ(r.calls.size(), 3u);
    EXPECT_TRUE(Lib::timers_.empty());
}

TEST_F(LibTest, BadClosures) {
    FakeLoop loop;
    for (bool interval : {false, true}) {
        try {
            interval ? Lib::setInterval(nullptr, 10) : Lib::setTimeout(nullptr, 10);
            ADD_FAILURE() << "no error";
        } catch (const rt::Thrown& t) {
            EXPECT_EQ(errorClass(t), "kite.errors.TypeError");
            EXPECT_STREQ(t.what(), "Parameter closure must be non-null");
        }
    }
    EXPECT_EQ(Lib::lastTimerID_, 0);  // no id was taken
    // A throwing time-out propagates out of the loop's update; its id is gone and the rest runs on.
    Recorder after;
    // The time-out is started first, so the loop reaches it before the interval.
    Lib::setTimeout(rt::make<rt::Function>([](rt::Args) -> rt::Dynamic { rt::throwValue("boom"); }), 10);
    Lib::setInterval(after.fn(), 20);
    EXPECT_THROW(loop.advance(10), rt::Thrown);
    EXPECT_EQ(Lib::timers_.size(), 1u);
    // At 20 the fake time-out would be due again and would throw before the interval's turn. That
    // this step passes shows the timer was stopped although its callback threw.
    loop.advance(10);
    EXPECT_EQ(after.calls.size(), 1u);
}

TEST_F(LibTest, NavigateBuildsTheQuery) {
    std::vector<std::pair<std::string, std::string>> opened;
    Lib::openURL_ = [&](const rt::String& url, const rt::String& window) { opened.emplace_back(url.str(), window.str()); };
    auto fields = rt::make<rt::Anon>();
    fields->set("a", "x y").set("b", 2);
    struct Case {
        const char* url;
        rt::Dynamic data;
        rt::String window;
        const char* expectUrl;
        const char* expectWindow;
    };
    // An object's fields are appended after "?", or after "&" when the URL already has a query,
    // and an object without fields still leaves a bare "?". Text and arrays add nothing to the
    // URL. A window that isn't given becomes "_blank". Keys are escaped as well as values, and é
    // becomes its two UTF-8 bytes, %C3%A9.
    const Case cases[] = {
        {"page", fields, {}, "page?a=x%20y&b=2", "_blank"},
        {"page?x=1", fields, "_self", "page?x=1&a=x%20y&b=2", "_self"},
        {"page", rt::make<rt::Anon>(), "", "page?", ""},
        {"page", "text", {}, "page", "_blank"},
        {"page", rt::make<rt::Array>(), {}, "page", "_blank"},
        {"u", &rt::make<rt::Anon>()->set("k~&", "é;"), {}, "u?k%7E%26=%C3%A9%3B", "_blank"},
    };
    for (const Case& c : cases) {
        auto req = rt::make<net::URLRequest>(c.url);
        req->data = c.data;
        opened.clear();
        Lib::navigateToURL(req, c.window);
        ASSERT_EQ(opened.size(), 1u) << c.url;
        EXPECT_EQ(opened[0].first, c.expectUrl);
        EXPECT_EQ(opened[0].second, c.expectWindow);
    }
    EXPECT_EQ(Lib::encode_("-_.!*'()azAZ09 ~"), "-_.!*'()azAZ09%20%7E");
    // The explicit length keeps the zero byte in the view; built from a plain C string, it would
    // end after "a".
    EXPECT_EQ(Lib::encode_(std::string_view("a\0b", 3)), "a%00b");
    // No request is a clear error, not a crash, and opens nothing.
    opened.clear();
    // The plus turns each lambda into a plain function pointer, giving the two the common type the
    // list needs.
    for (auto call : {+[] { Lib::navigateToURL(nullptr); }, +[] { Lib::sendToURL(nullptr); }}) {
        try {
            call();
            ADD_FAILURE();
        } catch (const rt::Thrown& t) {
            EXPECT_EQ(errorClass(t), "kite.errors.TypeError");
            EXPECT_STREQ(t.what(), "Parameter request must be non-null");
        }
    }
    EXPECT_TRUE(opened.empty());
}

TEST_F(LibTest, SendHandsTheRequestToALoader) {
    auto req = rt::make<net::URLRequest>("http://h/ping");
    testing::internal::CaptureStdout();
    Lib::sendToURL(req);  // no network package yet: a warning, once
    Lib::sendToURL(req);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[kite.Lib] WARNING: sendToURL is not implemented\n");
    std::vector<rt::Ref<net::URLRequest>> sent;
    // With a hook installed, the request goes to it and is no longer answered by the warning.
    Lib::sendRequest_ = [&](const rt::Ref<net::URLRequest>& r) { sent.push_back(r); };
    Lib::sendToURL(req);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], req);
}

TEST_F(LibTest, XmlNames) {
    // "xm" and "Xm1" come close to the reserved prefix but lack the "l", so they pass.
    for (const char* yes : {"item", "_x", "a-b.c", "xm", "Xm1"}) EXPECT_TRUE(Lib::isXMLName(rt::String(yes))) << yes;
    // Refused are names that begin with "xml" in any case, a leading digit or hyphen, a space, a
    // character outside ASCII, and an empty or null string.
    for (rt::String no : {rt::String("xmlns"), rt::String("XmlItem"), rt::String("1a"), rt::String("a b"),
                          rt::String(""), rt::String(), rt::String("-a"), rt::String("a\xc3\xa9")})
        EXPECT_FALSE(Lib::isXMLName(no)) << no.view();
}

TEST_F(LibTest, ClassNamesAndAliases) {
    auto io = rt::make<events::IOErrorEvent>("ioError");
    const rt::ClassInfo* ioClass = rt::Type::resolveClass("kite.events.IOErrorEvent");
    rt::Dynamic ioClassValue(const_cast<rt::ClassInfo*>(ioClass));
    struct Case {
        rt::Dynamic value;
        rt::String name, super;
    };
    // An instance and its class value give the same pair of names. Null and anonymous objects have
    // no class name, and the basic types have a name but no superclass.
    const Case cases[] = {
        {nullptr, {}, {}},
        {true, "Bool", {}},
        {5, "Int", {}},
        {0.5, "Float", {}},
        {rt::make<rt::Anon>(), {}, {}},
        {io, "kite.events.IOErrorEvent", "kite.events.ErrorEvent"},
        {ioClassValue, "kite.events.IOErrorEvent", "kite.events.ErrorEvent"},
        {"s", "String", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Lib::getQualifiedClassName(c.value), c.name) << c.value.toString().view();
        EXPECT_EQ(Lib::getQualifiedSuperclassName(c.value), c.super) << c.value.toString().view();
    }
    EXPECT_EQ(Lib::getDefinitionByName("kite.events.IOErrorEvent"), ioClass);
    // An unknown name gives null here, whereas an unknown alias below throws.
    EXPECT_EQ(Lib::getDefinitionByName("no.Such"), nullptr);
    EXPECT_EQ(Lib::getDefinitionByName({}), nullptr);
    EXPECT_EQ(Lib::as(io, rt::Type::resolveClass("kite.events.Event")).asObject(), io.get());
    EXPECT_TRUE(Lib::as(io, rt::Type::resolveClass("kite.events.MouseEvent")).isNull());

    try {
        Lib::getClassByAlias("Foo");
        ADD_FAILURE();
    } catch (const rt::Thrown& t) {
        EXPECT_EQ(errorClass(t), "kite.errors.Error");
        EXPECT_STREQ(t.what(), "Class Foo could not be found.");
        EXPECT_EQ(t.value().as<errors::Error>()->errorID, 0);
    }
    struct Bad {
        rt::String alias;
        const rt::ClassInfo* cls;
        const char* message;
    };
    // The first row lacks both arguments and reports classObject, which fixes the order of the
    // checks: class first, then alias.
    for (const Bad& b : {Bad{{}, nullptr, "Parameter classObject must be non-null"},
                         Bad{"Foo", nullptr, "Parameter classObject must be non-null"},
                         Bad{{}, ioClass, "Parameter aliasName must be non-null"}}) {
        try {
            Lib::registerClassAlias(b.alias, b.cls);
            ADD_FAILURE();
        } catch (const rt::Thrown& t) {
            EXPECT_EQ(errorClass(t), "kite.errors.TypeError");
            EXPECT_STREQ(t.what(), b.message);
        }
    }
    // The refused calls must leave no entry behind, so the table is still empty before the first
    // valid registration.
    EXPECT_TRUE(Lib::registeredClassAliases_.empty());
    Lib::registerClassAlias("Foo", ioClass);
    EXPECT_EQ(Lib::getClassByAlias("Foo"), ioClass);
}

// Each method's warning must carry that method's own name, which the macros supply because nothing
// is passed to them.
struct Loader {
    static void close() { KITE_INTERNAL_NOT_IMPLEMENTED(); }
    static void load() { KITE_INTERNAL_NOT_IMPLEMENTED(); }
    static void unload() { KITE_NOT_IMPLEMENTED(); }
};

TEST_F(LibTest, NotImplementedWarnsOncePerMethod) {
    testing::internal::CaptureStdout();
    Loader::close();
    Loader::close();
    Loader::load();
    Loader::unload();
#ifdef __cpp_lib_source_location
    const std::string cls = "[kite.Loader]";
#else
    const std::string cls = "[]";  // the class then comes from the source path; tests live outside src/
#endif
    EXPECT_EQ(testing::internal::GetCapturedStdout(), cls + " WARNING: close is not implemented\n" + cls +
                                                          " WARNING: load is not implemented\n" + cls +
                                                          " WARNING: unload is not implemented\n");
    // Suppressed lines still count; the two classes keep separate records.
    plat::utils::Log::level = 1;
    Loader::unload();
    plat::utils::Log::level = 3;
    testing::internal::CaptureStdout();
    Loader::unload();
    // close has already warned through the macro, but this direct call uses the other record and
    // so warns once more. The unload before it stays silent, having been recorded earlier. The
    // class name is given explicitly here, so the expected text doesn't depend on source
    // locations.
    Lib::notImplemented(rt::PosInfos{"f", 1, "kite.Loader", "close"});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[kite.Loader] WARNING: close is not implemented\n");
}

TEST_F(LibTest, TraceClockAndRootClip) {
    testing::internal::CaptureStdout();
    Lib::trace("hi");
    Lib::trace(rt::Dynamic(2.5));
    // Both lines carry the same fixed position inside Lib, not the place in the test that called
    // trace.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "kite/Lib:569: hi\nkite/Lib:569: 2.5\n");

    int32_t t0 = Lib::getTimer();
    EXPECT_GE(t0, 0);
    EXPECT_GE(Lib::getTimer(), t0);

    utils::_internal::Lib::createMovieClip_ = nullptr;
    EXPECT_THROW(Lib::get_current(), rt::Thrown);  // no display list to make a clip
    int made = 0;
    // Counts the clips made. The first get_current makes the root and later calls return it, while
    // attach makes a separate clip, so the total is 2.
    utils::_internal::Lib::createMovieClip_ = [&] {
        ++made;
        return rt::Ref<rt::Object>(rt::make<rt::Anon>());
    };
    rt::Ref<rt::Object> root = Lib::get_current();
    EXPECT_EQ(Lib::get_current(), root);
    EXPECT_EQ(utils::_internal::Lib::current, root);
    EXPECT_NE(Lib::attach("x"), root);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(Lib::get_application(), nullptr);
}

TEST_F(LibTest, ReachableByName) {
    FakeLoop loop;
    Recorder r;
    const rt::ClassInfo* lib = rt::Type::resolveClass("kite.Lib");
    ASSERT_TRUE(lib);
    rt::Dynamic setTimeout = lib->findStatic("setTimeout")->get();
    // The arguments go in as one flat list: the first two become the closure and the delay, and
    // "x" is passed on to the closure when the timer fires.
    rt::Dynamic id = rt::Reflect::callMethod(setTimeout, std::vector<rt::Dynamic>{r.fn(), 5, "x"});
    EXPECT_EQ(id.toInt(), 1);
    loop.advance(5);
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(r.calls[0][0].toString(), "x");
    rt::Dynamic isXml = lib->findStatic("isXMLName")->get();
    // Null passed through reflection must arrive as a null string and give false, not an error.
    EXPECT_FALSE(rt::Reflect::callMethod(isXml, std::vector<rt::Dynamic>{nullptr}).toBool());
}

}  // namespace
}  // namespace kite
