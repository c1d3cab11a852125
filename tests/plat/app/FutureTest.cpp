/*
 * Checks how a future settles, whom it tells and what a chain built on it ends with. A test either
 * makes a future already settled or settles one through its promise, then looks at the outcome
 * fields and at what the listeners wrote. Listeners that append to the fixture's log or to a local
 * string leave one text that proves who was called, in which order and with what value. Later
 * tests give the future a function to run, which may create the static thread pool that the
 * fixture drops after each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "plat/app/Promise.h"
#include "plat/system/ThreadPool.h"
#include "runtime/Anon.h"
#include "runtime/Array.h"
#include "runtime/Thrown.h"

namespace plat::app {
namespace {

using rt::Dynamic;
using rt::Ref;

struct FutureTest : ::testing::Test {
    // The pool is static, so without this reset one test's pool would still be there for the next.
    void TearDown() override { FutureWork::threadPool.reset(); }
    std::string log;
    // Writes the tag and then the value as text, so record('c') called with 7 appends "c7". The
    // listener captures the fixture and must not run after it is gone.
    Future::ValueListener record(char tag) {
        return [this, tag](Dynamic v) { log += std::string(1, tag) + v.toString().str(); };
    }
};

TEST_F(FutureTest, SettledFuturesCallTheMatchingListenerAtOnce) {
    Ref<Future> ok = Future::withValue(7);
    ok->onError(record('e'));
    ok->onComplete(record('c'));
    EXPECT_EQ(log, "c7");  // before onComplete returned; the error listener never

    log.clear();
    Ref<Future> bad = Future::withError("x");
    bad->onComplete(record('c'));
    bad->onError(record('e'));
    bad->onProgress([this](int32_t, int32_t) { log += 'p'; });
    EXPECT_EQ(log, "ex");
}

TEST_F(FutureTest, FirstSettlementWins) {
    struct Case {
        // The index doubles as the value, which shows whose settlement was kept. For "ec",
        // error(0) logs "e0" and complete(1) is then ignored, so value still reads "null".
        const char* steps;  // c: complete with the step's index, e: error with it
        bool complete, error;
        const char* value;
        const char* heard;
    };
    const Case cases[] = {
        {"cc", true, false, "0", "c0"},  // a second complete keeps the first value, calls nobody
        {"ce", true, false, "0", "c0"},
        {"ec", false, true, "null", "e0"},
        {"ee", false, true, "null", "e0"},
    };
    for (const Case& c : cases) {
        log.clear();
        auto p = rt::make<Promise<>>();
        p->future->onComplete(record('c'));
        p->future->onError(record('e'));
        for (int i = 0; c.steps[i]; ++i) {
            if (c.steps[i] == 'c') p->complete(i);
            else p->error(i);
        }
        EXPECT_EQ(p->get_isComplete(), c.complete) << c.steps;
        EXPECT_EQ(p->get_isError(), c.error) << c.steps;
        EXPECT_EQ(p->future->value.toString(), c.value) << c.steps;
        EXPECT_EQ(log, c.heard) << c.steps;
    }
}

TEST_F(FutureTest, ProgressOnlyWhilePendingAndReachesListenersAddedDuringIt) {
    auto p = rt::make<Promise<>>();
    Ref<Future> f = p->future;
    f->onProgress([&](int32_t a, int32_t b) {
        log += "1:" + std::to_string(a) + "/" + std::to_string(b) + " ";
        // The text is 6 characters long after the first firing, so the second listener is added,
        // and its "2 " makes it 8. Another firing would bring it to 14 and add nothing, which
        // keeps the listener from being added twice.
        if (log.size() < 10) f->onProgress([&](int32_t, int32_t) { log += "2 "; });
    });
    p->progress(1, 4);
    EXPECT_EQ(log, "1:1/4 2 ");
    p->complete(Dynamic());
    // The future has settled, so this report must reach neither listener.
    p->progress(4, 4);
    EXPECT_EQ(log, "1:1/4 2 ");
}

// A settled future keeps no listener it can no longer call, so what they hold is released: an object that
// listens to a future it owns is not kept alive by it.
TEST_F(FutureTest, SettlingLetsGoOfEveryListener) {
    for (bool fail : {false, true}) {
        auto p = rt::make<Promise<>>();
        auto held = rt::make<rt::Anon>();
        rt::WeakRef<rt::Anon> weak(held);
        p->future->onComplete([held](Dynamic) {});
        p->future->onError([held](Dynamic) {});
        p->future->onProgress([held](int32_t, int32_t) {});
        // From here only the three listeners hold the object. The assertion below proves that they
        // do, otherwise the last check would pass without showing anything.
        held.reset();
        ASSERT_TRUE(weak.lock());
        if (fail) p->error(1);
        else p->complete(1);
        EXPECT_FALSE(weak.lock()) << (fail ? "failed" : "completed");
    }
}

TEST_F(FutureTest, ThenOnSettledFutures) {
    int calls = 0;
    Future::Next next = [&](Dynamic v) {
        ++calls;
        return Future::withValue(v.toInt() + 1);
    };
    Ref<Future> r = Future::withValue(1)->then(next);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(r->value.toInt(), 2);

    // A failed source hands its error on without calling next, so the count stays at 1.
    Ref<Future> failed = Future::withError("bad")->then(next);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(failed->isError);
    EXPECT_EQ(failed->error.toString(), "bad");
}

TEST_F(FutureTest, ThenOnPendingFutureFollowsBothSteps) {
    // next returns a future that has already failed: the chain fails with its error once the source completes.
    auto source = rt::make<Promise<>>();
    Ref<Future> chained = source->future->then([](Dynamic) { return Future::withError("second"); });
    EXPECT_FALSE(chained->isError);
    source->complete(1);
    EXPECT_TRUE(chained->isError);
    EXPECT_EQ(chained->error.toString(), "second");

    // The source fails: so does the chain, without calling next.
    auto failing = rt::make<Promise<>>();
    bool called = false;
    Ref<Future> c2 = failing->future->then([&](Dynamic) {
        called = true;
        return Future::withValue(0);
    });
    failing->error("first");
    EXPECT_FALSE(called);
    EXPECT_EQ(c2->error.toString(), "first");
}

TEST_F(FutureTest, ThrowingNextFailsTheChainAndStillReachesTheCompleter) {
    auto source = rt::make<Promise<>>();
    // The return type is spelled out because the body never returns a value to deduce it from.
    Ref<Future> chained = source->future->then([](Dynamic) -> Ref<Future> { rt::throwValue("oops"); });
    try {
        source->complete(1);
        // Unlike FAIL, this does not leave the test, so the state of both futures is still checked
        // below.
        ADD_FAILURE() << "the exception did not leave complete";
    } catch (const rt::Thrown& t) {
        EXPECT_EQ(t.value().toString(), "oops");
    }
    EXPECT_TRUE(chained->isError);
    EXPECT_EQ(chained->error.toString(), "oops");
    EXPECT_TRUE(source->get_isComplete());
}

TEST_F(FutureTest, SynchronousWork) {
    Ref<Future> ok = rt::make<Future>([] { return Dynamic(5); });
    EXPECT_TRUE(ok->isComplete);
    EXPECT_EQ(ok->value.toInt(), 5);
    Ref<Future> bad = rt::make<Future>([]() -> Dynamic { rt::throwValue("x"); });
    EXPECT_TRUE(bad->isError);
    EXPECT_TRUE(bad->error.isString());  // as thrown: a string stays a string
    EXPECT_EQ(bad->error.toString(), "x");
}

TEST_F(FutureTest, AsyncWorkWithoutApplicationRunsAtOnce) {
    std::string order;
    Ref<Future> a = rt::make<Future>([&] { order += 'a'; return Dynamic(1); }, true);
    Ref<Future> b = rt::make<Future>([&]() -> Dynamic { order += 'b'; rt::throwValue("no"); }, true);
    // Read straight after construction: both functions ran inside the constructors, and the throw
    // in the second became its error instead of leaving it.
    EXPECT_EQ(order, "ab");
    EXPECT_EQ(a->value.toInt(), 1);
    EXPECT_EQ(b->error.toString(), "no");
    ASSERT_TRUE(FutureWork::threadPool);
    EXPECT_TRUE(FutureWork::threadPool->synchronous_);
}

TEST_F(FutureTest, WaitsWithoutADeadlineReturnAtOnce) {
    auto p = rt::make<Promise<>>();
    // Nothing has settled this future yet, so result gives null instead of blocking and ready
    // hands back the same future.
    EXPECT_TRUE(p->future->result().isNull());
    EXPECT_EQ(p->future->ready().get(), p->future.get());
    p->complete(3);
    EXPECT_EQ(p->future->result(100).toInt(), 3);
}

TEST_F(FutureTest, TypedPromisesConvertWhatTheyAreGiven) {
    auto arrays = rt::make<Promise<Ref<rt::Array>>>();
    arrays->completeWith(Future::withValue(rt::make<rt::Anon>()));  // not an array: completes with null
    EXPECT_TRUE(arrays->get_isComplete());
    EXPECT_TRUE(arrays->future->value.isNull());

    auto texts = rt::make<Promise<rt::String>>();
    texts->completeWith(Future::withValue(12));
    EXPECT_EQ(texts->future->value.toString(), "12");
    // A number 12 would also print as "12"; only this check shows that it was converted to a
    // string.
    EXPECT_TRUE(texts->future->value.isString());
}

TEST_F(FutureTest, OfEventsSettlesOnTheFirstFiring) {
    auto done = rt::make<Event_Dynamic_Void>();
    auto failed = rt::make<Event_Dynamic_Void>();
    Ref<Future> f = Future::ofEvents<Dynamic>(done.get(), failed.get());
    done->dispatch(Dynamic("v"));
    // Fires after the future has completed, so it must change neither the value nor isError.
    failed->dispatch(Dynamic("e"));
    EXPECT_EQ(f->value.toString(), "v");
    EXPECT_FALSE(f->isError);
    EXPECT_EQ(done->size(), 0u);  // once-only
}

}  // namespace
}  // namespace plat::app
