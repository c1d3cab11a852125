#include "plat/system/ThreadPool.h"

#include <optional>
#include <thread>

#include "plat/app/Application.h"
#include "plat/app/Future.h"
#include "plat/ui/Window.h"
#include "runtime/ClassBuilder.h"

namespace plat::system {

namespace {

// The threaded path needs a running application with a window to deliver results.
app::Application* deliveringApplication() {
    app::Application* a = app::Application::current.get();
    return a && a->window_ ? a : nullptr;
}

// A worker's loop. It holds the queues and the work signal, not the pool, and is detached: the process
// never waits for it, and it ends when it takes an EXIT message. The pool's only worker takes every
// waiting message in one lock and runs them in order; where several workers share the queue each takes
// one at a time, so that no job waits behind another's while a worker is free. The WORK message taken
// goes back as it is, as the one that says the job has begun.
void workerLoop(rt::Ref<MessageDeque> incoming, rt::Ref<MessageDeque> result, rt::Ref<app::Event_Dynamic_Void> doWork,
                size_t workers) {
    MessageDeque::Batch taken;
    for (;;) {
        if (taken.empty()) incoming->takeShare(taken, workers);
        MessageDeque::Item& m = taken.items[taken.next++];
        if (m.type == ThreadPoolMessageType::EXIT) return;
        if (m.type != ThreadPoolMessageType::WORK) continue;
        rt::Dynamic state = std::move(m.state);
        result->add(ThreadPoolMessageType::WORK, state);
        try {
            doWork->dispatch(std::move(state));
        } catch (...) {
            // An exception here must not end the process: the job fails with it instead.
            result->add(ThreadPoolMessageType::ERROR, app::caughtValue_());
        }
    }
}

// Marks the calling thread as one of a pool's workers, so the sends know to post rather than dispatch.
thread_local const ThreadPool* tWorkerOf = nullptr;

inline void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Takes a queue's lock, trying for a moment before sleeping on it: every hold of a queue's lock is a
// few pointer moves, so a thread that finds it taken gets it soon, where sleeping would cost a wake-up
// and a trip through the scheduler for the thread and for the one that releases the lock.
std::unique_lock<std::mutex> lockSoon(std::mutex& m) {
    for (int i = 0; i < 128; ++i) {
        if (m.try_lock()) return std::unique_lock<std::mutex>(m, std::adopt_lock);
        pause();
    }
    return std::unique_lock<std::mutex>(m);
}

}  // namespace

// Spent messages go on the taker's side, outside the lock, so the buffer it hands to the queue is empty.
void MessageDeque::Batch::dropSpent() noexcept {
    if (!empty()) return;
    items.clear();
    next = 0;
}

void MessageDeque::add(ThreadPoolMessageType type, rt::Dynamic state) {
    {
        std::unique_lock<std::mutex> lock = lockSoon(mutex_);
        // Messages taken one at a time leave spent ones at the front: they go before the buffer grows.
        if (items_.next > 0 && items_.items.size() == items_.items.capacity()) {
            items_.items.erase(items_.items.begin(), items_.items.begin() + static_cast<std::ptrdiff_t>(items_.next));
            items_.next = 0;
        }
        items_.items.push_back({type, std::move(state)});
        exits_ += type == ThreadPoolMessageType::EXIT;
        size_.store(items_.size(), std::memory_order_release);
    }
    ready_.notify_one();
}

void MessageDeque::takeShare(Batch& into, size_t takers) {
    into.dropSpent();
    // Jobs come in bursts: a worker that ran out looks again for a moment before it sleeps, which
    // spares it a wake-up (and the queueing thread a system call) per job when it outpaces them.
    for (int i = 0; i < 2048 && size_.load(std::memory_order_acquire) == 0; ++i) pause();
    std::unique_lock<std::mutex> lock = lockSoon(mutex_);
    ready_.wait(lock, [this] { return !items_.empty(); });
    if (takers == 1 && exits_ == 0 && into.items.empty()) {
        std::swap(into, items_);
    } else {
        // No further than the first EXIT: the taker ends there, and what lies behind it is for the
        // others (a worker that has been told to exit while its successor is starting).
        size_t share = takers == 1 ? items_.size() : 1;
        while (share-- > 0 && !items_.empty()) {
            Item& m = items_.items[items_.next++];
            bool exit = m.type == ThreadPoolMessageType::EXIT;
            into.items.push_back(std::move(m));
            if (exit) {
                --exits_;
                break;
            }
        }
        items_.dropSpent();
    }
    size_.store(items_.size(), std::memory_order_release);
}

void MessageDeque::takeAll(Batch& into) {
    if (size_.load(std::memory_order_acquire) == 0) return;
    into.dropSpent();
    // A drain that finds a worker adding leaves the messages for its next call rather than wait: a
    // polling drain that queued up behind the workers' adds would slow every add, and the worker's
    // unlock would have to wake it. It also holds off for a moment before it returns: a drain polled
    // without pause reads the count and tries the lock between every two adds, taking their cache line
    // away from the worker each time, which made a worker three to seven times slower per job. The
    // next call waits its turn, so no message waits longer.
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) {
        missed_ = !missed_;
        if (missed_) {
            for (int i = 0; i < 256; ++i) pause();
            return;
        }
        lock = lockSoon(mutex_);
    }
    missed_ = false;
    if (into.items.empty()) {
        std::swap(into, items_);
    } else {
        for (size_t i = items_.next; i < items_.items.size(); ++i) into.items.push_back(std::move(items_.items[i]));
        items_.items.clear();
        items_.next = 0;
    }
    exits_ = 0;
    size_.store(0, std::memory_order_release);
}

ThreadPool::ThreadPool(int32_t minThreads, int32_t maxThreads)
    : doWork(rt::make<app::Event_Dynamic_Void>()),
      maxThreads(maxThreads),
      minThreads(minThreads),
      onComplete(rt::make<app::Event_Dynamic_Void>()),
      onError(rt::make<app::Event_Dynamic_Void>()),
      onProgress(rt::make<app::Event_Dynamic_Void>()),
      onRun(rt::make<app::Event_Dynamic_Void>()),
      workIncoming_(rt::make<MessageDeque>()),
      workResult_(rt::make<MessageDeque>()) {
    updateListener_ = rt::bind(this, &ThreadPool::update_);
    doWork->shareAcrossThreads_();  // the workers dispatch it at once
}

void ThreadPool::queue(rt::Dynamic state) {
    app::Application* a = deliveringApplication();
    // A pool with work outstanding keeps delivering on the main thread even when the window has gone,
    // so work in flight never reports on a worker's thread.
    bool threaded = !synchronous_ && (a || workQueued_ > workCompleted_) && app::Application::current;
    if (!threaded) {
        synchronous_ = true;
        runWork(std::move(state));
        return;
    }
    workIncoming_->add(ThreadPoolMessageType::WORK, std::move(state));
    ++workQueued_;
    if (currentThreads < maxThreads && currentThreads < workQueued_ - workCompleted_) {
        ++currentThreads;
        startWorker();
    }
    app::Event_Int_Void* onUpdate = app::Application::current->onUpdate.get();
    if (!onUpdate->has(updateListener_)) onUpdate->add(updateListener_);
}

void ThreadPool::startWorker() {
    rt::Ref<MessageDeque> incoming = workIncoming_, result = workResult_;
    rt::Ref<app::Event_Dynamic_Void> work = doWork;
    const ThreadPool* self = this;
    size_t workers = static_cast<size_t>(maxThreads > 1 ? maxThreads : 1);
    std::thread([incoming, result, work, self, workers] {
        tWorkerOf = self;
        workerLoop(incoming, result, work, workers);
    }).detach();
}

void ThreadPool::runWork(rt::Dynamic state) {
    if (tWorkerOf == this) {
        workResult_->add(ThreadPoolMessageType::WORK, state);
        doWork->dispatch(state);
        return;
    }
    onRun->dispatch(state);
    doWork->dispatch(state);
}

void ThreadPool::send(ThreadPoolMessageType type, rt::Dynamic state, const rt::Ref<app::Event_Dynamic_Void>& signal) {
    if (tWorkerOf == this) workResult_->add(type, std::move(state));
    else signal->dispatch(std::move(state));
}

void ThreadPool::sendComplete(rt::Dynamic state) { send(ThreadPoolMessageType::COMPLETE, std::move(state), onComplete); }
void ThreadPool::sendError(rt::Dynamic state) { send(ThreadPoolMessageType::ERROR, std::move(state), onError); }
void ThreadPool::sendProgress(rt::Dynamic state) { send(ThreadPoolMessageType::PROGRESS, std::move(state), onProgress); }

// The workers' results are taken in batches, one lock for all that wait, and handed out one at a
// time, so a listener that throws leaves the rest for the next update, as a queue popped singly would.
std::optional<MessageDeque::Item> ThreadPool::nextResult_() {
    if (results_.empty()) workResult_->takeAll(results_);
    if (results_.empty()) return std::nullopt;
    return std::move(results_.items[results_.next++]);
}

void ThreadPool::update_(int32_t) {
    rt::Ref<ThreadPool> keep(this);
    if (workQueued_ > workCompleted_) {
        while (std::optional<MessageDeque::Item> m = nextResult_()) {
            switch (m->type) {
                case ThreadPoolMessageType::COMPLETE:
                case ThreadPoolMessageType::ERROR:
                    ++workCompleted_;
                    if ((currentThreads > workQueued_ - workCompleted_ && currentThreads > minThreads) ||
                        currentThreads > maxThreads) {
                        --currentThreads;
                        workIncoming_->add(ThreadPoolMessageType::EXIT, rt::Dynamic());
                    }
                    (m->type == ThreadPoolMessageType::COMPLETE ? onComplete : onError)->dispatch(m->state);
                    break;
                case ThreadPoolMessageType::PROGRESS: onProgress->dispatch(m->state); break;
                case ThreadPoolMessageType::WORK: onRun->dispatch(m->state); break;
                case ThreadPoolMessageType::EXIT: break;
            }
        }
    } else if (currentThreads == 0 && minThreads <= 0 && app::Application::current) {
        app::Application::current->onUpdate->remove(updateListener_);
    }
}

}  // namespace plat::system

namespace plat::system {

void ThreadPoolMessage::registerClass() {
    rt::registerEnum<ThreadPoolMessageType>();
    using M = ThreadPoolMessage;
    rt::ClassBuilder<M>("plat.system._ThreadPool.ThreadPoolMessage")
        .constructor<ThreadPoolMessageType, rt::Dynamic>()
        .property("state", &M::state, rt::listed)
        .property("type", &M::type, rt::listed);
}

void ThreadPool::registerClass() {
    ThreadPoolMessage::registerClass();
    rt::ClassBuilder<ThreadPool> b("plat.system.ThreadPool");
    b.constructor<int32_t, int32_t>(rt::defaults(0, 1));
    b.field("currentThreads", &ThreadPool::currentThreads)
        .field("doWork", &ThreadPool::doWork)
        .field("maxThreads", &ThreadPool::maxThreads)
        .field("minThreads", &ThreadPool::minThreads)
        .field("onComplete", &ThreadPool::onComplete)
        .field("onError", &ThreadPool::onError)
        .field("onProgress", &ThreadPool::onProgress)
        .field("onRun", &ThreadPool::onRun)
        .field("__workCompleted", &ThreadPool::workCompleted_)
        .field("__workIncoming", &ThreadPool::workIncoming_)
        .field("__workQueued", &ThreadPool::workQueued_)
        .field("__workResult", &ThreadPool::workResult_)
        .method("queue", &ThreadPool::queue)
        .method("sendComplete", &ThreadPool::sendComplete)
        .method("sendError", &ThreadPool::sendError)
        .method("sendProgress", &ThreadPool::sendProgress)
        .method("runWork", &ThreadPool::runWork)
        .method("__update", &ThreadPool::update_);
    b.property("__synchronous", &ThreadPool::synchronous_, rt::listed);
}

}  // namespace plat::system
