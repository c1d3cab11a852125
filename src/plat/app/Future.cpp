/*
 * Carries the result of one piece of work to those waiting for it. A pending future collects
 * listeners; complete_ or fail_ stores the outcome, raises the matching flag, calls that outcome's
 * listeners and lets the lists go. Work given with async set travels as a record through
 * FutureWork's shared pool: threadPool_doWork runs it on a worker and sends back a new record,
 * from which threadPool_onComplete or threadPool_onError settles the promise and, through it, the
 * future. The value or error is written before its flag is raised, so a thread that sees the flag
 * also sees the data.
 */
#include "plat/app/Future.h"

#include <chrono>
#include <exception>
#include <thread>

#include "plat/app/PromiseClass.h"
#include "plat/system/System.h"
#include "plat/system/ThreadPool.h"
#include "runtime/Anon.h"
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Reflect.h"
#include "runtime/Thrown.h"

namespace plat::app {

// The bare throw raises the exception being handled once more so that the handlers below can sort
// it by type. With no exception in flight it would end the process through std::terminate, hence
// the rule to call this only from a catch block.
rt::Dynamic caughtValue_() {
    try {
        throw;
    } catch (const rt::Thrown& t) {
        return t.value();
    } catch (const std::exception& e) {
        return rt::Dynamic(rt::String(e.what()));
    } catch (...) {
        return rt::Dynamic("Unknown error");
    }
}

Future::Future(Work work, bool async) {
    // Empty work leaves the future pending, just as the default constructor does.
    if (!work) return;
    if (async) {
        // The promise settles this very future; the pool carries both as one record.
        rt::Ref<Promise<>> promise = rt::make<Promise<>>();
        // A new promise comes with a future of its own; putting this one in its place makes the
        // pool's callbacks settle the object the caller is constructing. The queued record holds
        // the promise, and the promise holds this future.
        promise->future = rt::Ref<Future>(this);
        rt::Ref<rt::Anon> record = rt::make<rt::Anon>();
        record->set("promise", rt::Dynamic(promise));
        // The work is wrapped as a function value so that it fits in a dynamic record and the
        // worker can call it through reflection; its arguments are ignored.
        record->set("work", rt::Dynamic(rt::make<rt::Function>([work](rt::Args) { return work(); })));
        FutureWork::queue(rt::Dynamic(record));
        return;
    }
    // The flags are set directly, without complete_ or fail_, because no listener can have been
    // added during construction. An exception from the work does not leave the constructor but
    // becomes the future's error.
    try {
        value = work();
        isComplete.store(true, std::memory_order_release);
    } catch (...) {
        error = caughtValue_();
        isError.store(true, std::memory_order_release);
    }
}

// On a completed future the listener runs inside this call, before it returns. On a failed one it
// is dropped, since that outcome can no longer come; onError mirrors this.
rt::Ref<Future> Future::onComplete(ValueListener listener) {
    if (listener) {
        if (isComplete) listener(value);
        else if (!isError) {
            if (!completeListeners_) completeListeners_ = std::make_unique<std::vector<ValueListener>>();
            completeListeners_->push_back(std::move(listener));
        }
    }
    return rt::Ref<Future>(this);
}

rt::Ref<Future> Future::onError(ValueListener listener) {
    if (listener) {
        if (isError) listener(error);
        else if (!isComplete) {
            if (!errorListeners_) errorListeners_ = std::make_unique<std::vector<ValueListener>>();
            errorListeners_->push_back(std::move(listener));
        }
    }
    return rt::Ref<Future>(this);
}

rt::Ref<Future> Future::onProgress(ProgressListener listener) {
    if (listener && !settled()) {  // a settled future reports no progress
        if (!progressListeners_) progressListeners_ = std::make_unique<std::vector<ProgressListener>>();
        progressListeners_->push_back(std::move(listener));
    }
    return rt::Ref<Future>(this);
}

// The walk re-reads the list's length at each step (a listener may add to it) and copies each listener
// before calling it. A listener that throws leaves the walk and the list in place. The lists that can no
// longer be called are let go at once: what their listeners hold (often the object that waits for this
// future, which holds the future in turn) is released with them.
void Future::complete_(const rt::Dynamic& v) {
    if (settled()) return;
    // A listener may drop the last outside reference to this future; this one keeps the object
    // alive until the walk has ended.
    rt::Ref<Future> keep(this);
    value = v;
    // The flag goes up before the walk, so a listener that settles the future again changes
    // nothing, and one that adds another complete listener has it run at once.
    isComplete.store(true, std::memory_order_release);
    errorListeners_.reset();
    progressListeners_.reset();
    if (!completeListeners_) return;
    for (size_t i = 0; completeListeners_ && i < completeListeners_->size(); ++i) {
        ValueListener l = (*completeListeners_)[i];
        l(value);
    }
    completeListeners_.reset();
}

void Future::fail_(const rt::Dynamic& e) {
    if (settled()) return;
    rt::Ref<Future> keep(this);
    error = e;
    isError.store(true, std::memory_order_release);
    completeListeners_.reset();
    progressListeners_.reset();
    if (!errorListeners_) return;
    for (size_t i = 0; errorListeners_ && i < errorListeners_->size(); ++i) {
        ValueListener l = (*errorListeners_)[i];
        l(error);
    }
    errorListeners_.reset();
}

void Future::progress_(int32_t progress, int32_t total) {
    // Progress reported before the first listener is added is lost, not stored for later.
    if (settled() || !progressListeners_) return;
    rt::Ref<Future> keep(this);
    for (size_t i = 0; i < progressListeners_->size(); ++i) {
        ProgressListener l = (*progressListeners_)[i];
        l(progress, total);
    }
}

// A future that has already completed returns what `next` returns, with no promise between, and an
// exception from `next` goes straight to the caller. A pending one returns a promise's future,
// which takes this future's error and progress, and later the outcome of the future that `next`
// gives.
rt::Ref<Future> Future::then(Next next) {
    if (isComplete) return next(value);
    if (isError) return withError(error);
    rt::Ref<Promise<>> p = rt::make<Promise<>>();
    onError([p](rt::Dynamic e) { p->error(e); });
    onProgress([p](int32_t a, int32_t b) { p->progress(a, b); });
    onComplete([p, next](rt::Dynamic v) {
        rt::Ref<Future> f;
        try {
            f = next(v);
        } catch (...) {
            // The chained future fails with what `next` threw, and the exception goes on to whoever
            // completed this future.
            p->error(caughtValue_());
            throw;
        }
        // A null from `next` means there is nothing more to wait for, so the chain completes with
        // null.
        if (!f) {
            p->complete(rt::Dynamic());
            return;
        }
        // If `f` has already settled, one of these two calls runs its listener at once and the
        // chained future settles here.
        f->onError([p](rt::Dynamic e) { p->error(e); });
        f->onComplete([p](rt::Dynamic r) { p->complete(r); });
    });
    return p->future;
}

rt::Ref<Future> Future::ready(int32_t waitTime) {
    if (settled()) return rt::Ref<Future>(this);
    int64_t time = system::System::getTimer64_();
    const int64_t end = time + waitTime;
    // Polls in steps of about 10 ms, so the wait can overrun slightly: with waitTime 25 from time
    // 1000 the end is 1025, and sleeps start near 1000, 1010 and 1020. With -1 the end lies before
    // the start and the loop is never entered; with 0 it sleeps once.
    while (!settled() && time <= end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        time = system::System::getTimer64_();
    }
    return rt::Ref<Future>(this);
}

rt::Dynamic Future::result(int32_t waitTime) {
    ready(waitTime);
    // Null can mean pending, failed or completed with null; the flags tell these apart.
    return isComplete ? value : rt::Dynamic();
}

rt::Ref<Future> Future::withValue(rt::Dynamic value) {
    rt::Ref<Future> f = rt::make<Future>();
    f->value = std::move(value);
    f->isComplete = true;
    return f;
}

rt::Ref<Future> Future::withError(rt::Dynamic error) {
    rt::Ref<Future> f = rt::make<Future>();
    f->error = std::move(error);
    f->isError = true;
    return f;
}

// --- FutureWork --------------------------------------------------------------------------------------

rt::Ref<system::ThreadPool> FutureWork::threadPool;

void FutureWork::queue(const rt::Dynamic& record) {
    // The handlers are attached only when the pool is made, before its first record, so each is
    // added once per pool.
    if (!threadPool) {
        threadPool = rt::make<system::ThreadPool>();
        threadPool->doWork->add(&FutureWork::threadPool_doWork);
        threadPool->onComplete->add(&FutureWork::threadPool_onComplete);
        threadPool->onError->add(&FutureWork::threadPool_onError);
    }
    threadPool->queue(record);
}

// Runs on the worker and leaves the promise unsettled: it only sends a record holding the promise
// with either `result` or `error`, so that listeners do not run on this thread.
void FutureWork::threadPool_doWork(rt::Dynamic record) {
    rt::Dynamic promise = rt::Reflect::field(record, "promise");
    rt::Ref<rt::Anon> out = rt::make<rt::Anon>();
    out->set("promise", promise);
    try {
        rt::Dynamic work = rt::Reflect::field(record, "work");
        out->set("result", rt::Reflect::callMethod(work, {}));
    } catch (...) {
        rt::Ref<rt::Anon> err = rt::make<rt::Anon>();
        err->set("promise", promise);
        err->set("error", caughtValue_());
        threadPool->sendError(rt::Dynamic(err));
        return;
    }
    threadPool->sendComplete(rt::Dynamic(out));
}

void FutureWork::threadPool_onComplete(rt::Dynamic record) {
    rt::Ref<Promise<>> p = rt::Reflect::field(record, "promise").as<Promise<>>();
    if (p) p->complete(rt::Reflect::field(record, "result"));
}

void FutureWork::threadPool_onError(rt::Dynamic record) {
    rt::Ref<Promise<>> p = rt::Reflect::field(record, "promise").as<Promise<>>();
    if (p) p->error(rt::Reflect::field(record, "error"));
}

}  // namespace plat::app

// --- reflection ------------------------------------------------------------------------------------

namespace plat::app {

namespace {

// The listeners as function values; null when there is no list.
template <class L>
rt::Dynamic listenerList(const std::vector<L>* list) {
    return list ? rt::toDynamic(*list) : rt::Dynamic();
}

}  // namespace

// These pointers belong to the future: null before the first listener is added, and invalid once
// settling releases the list.
const std::vector<Future::ValueListener>* Future::completeList_() const { return completeListeners_.get(); }
const std::vector<Future::ValueListener>* Future::errorList_() const { return errorListeners_.get(); }
const std::vector<Future::ProgressListener>* Future::progressList_() const { return progressListeners_.get(); }

void Future::registerClass() {
    rt::ClassBuilder<Future> b("plat.app.Future");
    b.constructor<Work, bool>()
        .property("error", &Future::error, rt::listed)
        .property("isComplete", &Future::isComplete, rt::listed)
        .property("isError", &Future::isError, rt::listed)
        .property("value", &Future::value, rt::listed)
        .property("__completeListeners", [](Future& f) { return listenerList(f.completeList_()); }, rt::listed)
        .property("__errorListeners", [](Future& f) { return listenerList(f.errorList_()); }, rt::listed)
        .property("__progressListeners", [](Future& f) { return listenerList(f.progressList_()); }, rt::listed)
        .method("onComplete", &Future::onComplete)
        .method("onError", &Future::onError)
        .method("onProgress", &Future::onProgress)
        .method("then", &Future::then)
        .method("ready", &Future::ready, rt::defaults(-1))
        .method("result", &Future::result, rt::defaults(-1))
        .staticMethod("withValue", &Future::withValue)
        .staticMethod("withError", &Future::withError)
        .staticMethod("ofEvents", &Future::ofEvents<rt::Dynamic>);

    registerPromise<rt::Dynamic>("plat.app.Promise");
    registerPromise<rt::String>("plat.app.Promise_String");
    FutureWork::registerClass();
}

void FutureWork::registerClass() {
    // Dropping the pool on a reset makes the next queue call build a new one with its handlers
    // attached.
    rt::Registry::addResetHook([] { threadPool.reset(); });
    rt::ClassBuilder<FutureWork> b("plat.app._Future.FutureWork");
    b.staticField("threadPool", &FutureWork::threadPool);
    b.staticMethod("queue", &FutureWork::queue);
    b.staticMethod("threadPool_doWork", &FutureWork::threadPool_doWork);
    b.staticMethod("threadPool_onComplete", &FutureWork::threadPool_onComplete);
    b.staticMethod("threadPool_onError", &FutureWork::threadPool_onError);
}

}  // namespace plat::app
