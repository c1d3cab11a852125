#pragma once
// The read side of one asynchronous result: pending, then complete with a value or failed with an
// error, once. Listeners run on the thread that settles it, in the order added; one added after the
// future settled runs at once (or never, for the other outcome). Work given to the constructor runs at
// once, or on the shared worker pool, whose result settles the future on the main thread during a later
// application update.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "plat/app/EventTypes.h"
#include "runtime/Callback.h"
#include "runtime/Dynamic.h"

namespace plat::system {
class ThreadPool;
}

namespace plat::app {

template <class T>
class Promise;

class Future : public rt::Object {
public:
    using Work = rt::Callback<rt::Dynamic()>;
    using ValueListener = rt::Callback<void(rt::Dynamic)>;
    using ProgressListener = rt::Callback<void(int32_t, int32_t)>;
    using Next = rt::Callback<rt::Ref<Future>(rt::Dynamic)>;

    // Without work: pending. With work: runs it at once (async false) or queues it on the shared pool.
    Future() = default;
    explicit Future(Work work, bool async = false);

    rt::Dynamic error;
    // Atomic so that ready() and result() on another thread see a settlement.
    std::atomic<bool> isComplete{false};
    std::atomic<bool> isError{false};
    rt::Dynamic value;

    rt::Ref<Future> onComplete(ValueListener listener);
    rt::Ref<Future> onError(ValueListener listener);
    rt::Ref<Future> onProgress(ProgressListener listener);
    // Chains a second step: the result settles as the future that `next` returns for this value.
    rt::Ref<Future> then(Next next);
    // Blocks until the future settles or `waitTime` ms have passed (-1: no wait at all).
    rt::Ref<Future> ready(int32_t waitTime = -1);
    rt::Dynamic result(int32_t waitTime = -1);

    static rt::Ref<Future> withValue(rt::Dynamic value);
    static rt::Ref<Future> withError(rt::Dynamic error);
    // Settles from the first firing of the signals (defined in Promise.h).
    template <class C>
    static rt::Ref<Future> ofEvents(Event<C>* onComplete, Event<rt::Dynamic>* onError = nullptr,
                                    Event<int32_t, int32_t>* onProgress = nullptr);

    // Settling, for promises: the first settlement wins; later ones change nothing.
    void complete_(const rt::Dynamic& value);
    void fail_(const rt::Dynamic& error);
    void progress_(int32_t progress, int32_t total);

    const std::vector<ValueListener>* completeList_() const;
    const std::vector<ValueListener>* errorList_() const;
    const std::vector<ProgressListener>* progressList_() const;

    // Registers Future, the dynamic and string promises and FutureWork.
    static void registerClass();

private:
    bool settled() const { return isComplete.load(std::memory_order_acquire) || isError.load(std::memory_order_acquire); }
    std::unique_ptr<std::vector<ValueListener>> completeListeners_;
    std::unique_ptr<std::vector<ValueListener>> errorListeners_;
    std::unique_ptr<std::vector<ProgressListener>> progressListeners_;
};

// The owner of the pool that runs futures' work: one pool, made on first use, with one worker.
class FutureWork {
public:
    static rt::Ref<system::ThreadPool> threadPool;
    static void queue(const rt::Dynamic& record);
    static void threadPool_doWork(rt::Dynamic record);
    static void threadPool_onComplete(rt::Dynamic record);
    static void threadPool_onError(rt::Dynamic record);
    static void registerClass();
};

// The value that a catch-all caught: a thrown value as thrown, a std::exception's text, else
// "Unknown error". Call only inside a catch block.
rt::Dynamic caughtValue_();

}  // namespace plat::app
