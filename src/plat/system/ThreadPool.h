#pragma once
// Worker threads fed by a message queue. The main thread queues jobs (a dynamic state); a worker runs
// the pool's doWork signal with each, and the work reports back through sendProgress, sendComplete and
// sendError. Those messages wait in a result queue until the pool's update, hung on the application's
// onUpdate while work is outstanding, fires onRun, onProgress, onComplete and onError on the main
// thread. Workers start on demand up to maxThreads and retire when work runs out, keeping minThreads.
// A pool first used while the application has no window runs everything at once on the caller's
// thread, and stays so.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "plat/app/EventTypes.h"
#include "runtime/ByNameTraits.h"

namespace plat::system {

// Registered as the enumeration "plat.system._ThreadPool.ThreadPoolMessageType".
enum class ThreadPoolMessageType : int32_t { COMPLETE = 0, ERROR = 1, EXIT = 2, PROGRESS = 3, WORK = 4 };

// One message between the main thread and the workers, as a record by name; not changed after
// construction. The queues carry the same pair as a plain value (MessageDeque::Item).
class ThreadPoolMessage : public rt::Object {
public:
    ThreadPoolMessage(ThreadPoolMessageType type, rt::Dynamic state) : state(std::move(state)), type(type) {}
    const rt::Dynamic state;
    const ThreadPoolMessageType type;
    static void registerClass();
};

// A first-in first-out queue that threads share: add at the back, take from the front. Messages are
// values in a vector; a taker swaps its emptied vector for the queue's when it can, so the same two
// buffers go back and forth and steady traffic allocates nothing.
class MessageDeque : public rt::Object {
public:
    struct Item {
        ThreadPoolMessageType type;
        rt::Dynamic state;
    };
    // Messages read from `next` on; those before it are spent.
    struct Batch {
        std::vector<Item> items;
        size_t next = 0;
        bool empty() const noexcept { return next == items.size(); }
        size_t size() const noexcept { return items.size() - next; }
        // Clears the vector once every message in it is spent, keeping its capacity.
        void dropSpent() noexcept;
    };

    void add(ThreadPoolMessageType type, rt::Dynamic state);
    // Waits for a message, then moves it to the back of `into`; when `takers` is 1, also every message
    // behind it up to the first EXIT, in order, in the same lock.
    void takeShare(Batch& into, size_t takers);
    // Moves every message, in order, to the back of `into`, in one lock; an empty queue takes no lock.
    // For the one thread that drains the queue: when another thread holds the lock, the messages wait
    // for the next call, which waits for the lock.
    void takeAll(Batch& into);

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    Batch items_;
    size_t exits_ = 0;             // EXIT messages among items_
    bool missed_ = false;          // the last takeAll found the lock taken (the draining thread's own)
    std::atomic<size_t> size_{0};  // items_.size(), written under the lock, read without it
};

class ThreadPool : public rt::Object {
public:
    explicit ThreadPool(int32_t minThreads = 0, int32_t maxThreads = 1);

    int32_t currentThreads = 0;
    rt::Ref<app::Event_Dynamic_Void> doWork;
    int32_t maxThreads;
    int32_t minThreads;
    rt::Ref<app::Event_Dynamic_Void> onComplete;
    rt::Ref<app::Event_Dynamic_Void> onError;
    rt::Ref<app::Event_Dynamic_Void> onProgress;
    rt::Ref<app::Event_Dynamic_Void> onRun;
    std::atomic<bool> synchronous_{false};
    int32_t workCompleted_ = 0;
    rt::Ref<MessageDeque> workIncoming_;
    int32_t workQueued_ = 0;
    rt::Ref<MessageDeque> workResult_;

    // Main thread: queues one job.
    void queue(rt::Dynamic state);
    // Inside a doWork listener: report to the main thread.
    void sendComplete(rt::Dynamic state);
    void sendError(rt::Dynamic state);
    void sendProgress(rt::Dynamic state);
    // Runs one job on the current thread.
    void runWork(rt::Dynamic state);
    // The main-thread drain, a listener of the application's onUpdate while work is outstanding.
    void update_(int32_t deltaTime);

    static void registerClass();

private:
    void send(ThreadPoolMessageType type, rt::Dynamic state, const rt::Ref<app::Event_Dynamic_Void>& signal);
    void startWorker();
    // The next result for the main thread: from those taken already, else from the result queue.
    std::optional<MessageDeque::Item> nextResult_();
    // Results taken from workResult_ in one go and not yet delivered; main thread only.
    MessageDeque::Batch results_;
    // The update listener, made once, so the same entry is found again for has() and remove().
    rt::Callback<void(int32_t)> updateListener_;
};

}  // namespace plat::system

template <>
struct rt::EnumNames<plat::system::ThreadPoolMessageType> {
    static constexpr std::string_view name = "plat.system._ThreadPool.ThreadPoolMessageType";
    static constexpr std::string_view values[] = {"COMPLETE", "ERROR", "EXIT", "PROGRESS", "WORK"};
};
