#pragma once
// A typed signal: an ordered listener list that its owner dispatches with the same arguments to every
// listener. Higher priorities run first, equal ones in the order of adding; a listener may be once-only,
// and may cancel the rest of the current dispatch, which the owner reads from `canceled` afterwards.
//
// Listeners are rt::Callbacks: a method bound again on the same object matches its first binding for
// has() and remove(). A dispatch makes no copy of the list: it walks it with a cursor that adds and
// removals keep in step, so every entry standing at its turn is called once, an entry added behind the
// running one is called in the same dispatch, and one removed before its turn is not called.
//
// A dispatch on the main thread allocates nothing and takes no reference: one borrowing frame stands
// for the whole dispatch, borrowing the signal throughout and each listener's object in turn for its
// call (see rt::Callback::callIn_), so a listener may drop the last reference to its object or to other
// listeners' objects; a listener whose object is gone is skipped. A listener may also drop the last
// reference to the signal, which then lives until the dispatch ends.
//
// A signal dispatched from several threads at once (a thread pool's work signal) is made shared: its
// list, its running cursors and each dispatch's cancel flag are then changed only under its lock, which
// is released while a listener runs, and a cancel stops only the calling thread's dispatch.
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "runtime/Callback.h"

namespace plat::app {

template <class... A>
class Event : public rt::Object {
public:
    using Listener = rt::Callback<void(A...)>;

    bool canceled = false;

    // From now on every change and every dispatch takes this signal's lock. Called before other threads
    // see the signal, while no dispatch of it runs.
    void shareAcrossThreads_() {
        if (!lock_) lock_ = std::make_unique<std::mutex>();
    }

    void add(Listener listener, bool once = false, int32_t priority = 0) {
        Guard g(lock_.get());
        size_t at = priorities_.size();
        for (size_t i = 0; i < priorities_.size(); ++i) {
            if (priorities_[i] < priority) {
                at = i;
                break;
            }
        }
        listeners_.insert(listeners_.begin() + at, std::move(listener));
        priorities_.insert(priorities_.begin() + at, priority);
        repeat_.insert(repeat_.begin() + at, !once);
        once_ += once;
        for (Cursor* c = innermost_; c; c = c->outer) c->inserted(at);
    }

    void cancel() {
        Guard g(lock_.get());
        canceled = true;
        if (!lock_) return;
        // The innermost dispatch running on this thread stops; other threads' dispatches go on. Every
        // dispatch of a shared signal runs with a SharedCursor.
        std::thread::id self = std::this_thread::get_id();
        for (Cursor* c = innermost_; c; c = c->outer)
            if (auto* shared = static_cast<SharedCursor*>(c); shared->thread == self) {
                shared->canceled = true;
                break;
            }
    }

    bool has(const Listener& listener) const {
        Guard g(lock_.get());
        for (const Listener& l : listeners_)
            if (l == listener) return true;
        return false;
    }

    // Drops every entry that matches the listener.
    void remove(const Listener& listener) {
        Guard g(lock_.get());
        for (size_t i = listeners_.size(); i-- > 0;)
            if (listeners_[i] == listener) erase(i);
    }

    void removeAll() {
        Guard g(lock_.get());
        while (!listeners_.empty()) erase(listeners_.size() - 1);
    }

    void dispatch(A... args) {
        if (lock_) return dispatchShared(args...);
        canceled = false;
        // The thread is checked once here, not per call.
        if (rt::detail::onMainThread()) [[likely]]
            return walkOnMain(args...);
        rt::detail::Borrow keep(this);  // a listener may drop the signal's last reference
        walk(args...);
    }

    size_t size() const noexcept { return listeners_.size(); }
    const std::vector<Listener>& listeners_list_() const noexcept { return listeners_; }
    const std::vector<int32_t>& priorities_list_() const noexcept { return priorities_; }
    const std::vector<bool>& repeat_list_() const noexcept { return repeat_; }

private:
    // Locks a shared signal's mutex; does nothing for a signal of one thread.
    struct Guard {
        explicit Guard(std::mutex* m) : m(m) {
            if (m) m->lock();
        }
        ~Guard() {
            if (m) m->unlock();
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        std::mutex* m;
    };

    void walkOnMain(rt::CallArg<A>... args) {
        // Borrows the signal, whose last reference a listener may drop, until the walk is over, and the
        // running listener's object (or a lambda's state) for its call. It ends last: the signal may
        // go with it.
        rt::detail::BorrowPair frame(this);
        rt::detail::BorrowPairEnd end(frame);
        NestedCursor c(*this);
        Leave leave(*this);
        while (c.next < listeners_.size()) {
            c.current = static_cast<int64_t>(c.next);
            ++c.next;
            // A null listener throws; a bound one whose object died does nothing. What runs is
            // borrowed until the call and its once-only removal are over, so the listener may remove
            // its own entry and drop the last reference to its object.
            listeners_[static_cast<size_t>(c.current)].callIn_(frame.turn, args...);
            // Only the entry that ran goes when it was once-only; an exception leaves it standing.
            if (once_ && c.current >= 0 && !repeat_[static_cast<size_t>(c.current)])
                erase(static_cast<size_t>(c.current));
            frame.letGoTurn_();  // may free a removed lambda and what it held
            if (canceled) break;
        }
    }

    // The walk of a signal of one thread dispatched on another: each call holds what it runs.
    void walk(rt::CallArg<A>... args) {
        NestedCursor c(*this);
        Leave leave(*this);
        while (c.next < listeners_.size()) {
            c.current = static_cast<int64_t>(c.next);
            ++c.next;
            listeners_[static_cast<size_t>(c.current)].call_(args...);
            if (once_ && c.current >= 0 && !repeat_[static_cast<size_t>(c.current)])
                erase(static_cast<size_t>(c.current));
            if (canceled) break;
        }
    }

    // The same walk as dispatch, its bookkeeping under the lock and each call outside it.
    void dispatchShared(A... args) {
        std::unique_lock<std::mutex> held(*lock_);
        SharedCursor c(*this);
        c.thread = std::this_thread::get_id();
        struct Unregister {  // the cursor leaves the list under the lock, also when a listener throws
            std::unique_lock<std::mutex>& held;
            ~Unregister() {
                if (!held.owns_lock()) held.lock();
            }
        } unregister{held};
        while (c.next < listeners_.size()) {
            c.current = static_cast<int64_t>(c.next);
            ++c.next;
            Listener l = listeners_[c.current];
            held.unlock();
            l(args...);
            held.lock();
            if (c.current >= 0 && !repeat_[c.current]) erase(static_cast<size_t>(c.current));
            if (c.canceled) break;
        }
    }

    // The position of one running dispatch: `current` is the running entry (-1 once it was removed),
    // `next` the entry called after it. The running dispatches form a list through the cursors
    // themselves, innermost first, so a dispatch allocates nothing to enter it.
    struct Cursor {
        Cursor(const Cursor&) = delete;
        Cursor& operator=(const Cursor&) = delete;
        void inserted(size_t at) {
            if (at < next) ++next;
            if (current >= static_cast<int64_t>(at)) ++current;
        }
        void erased(size_t at) {
            if (at < next) --next;
            if (current == static_cast<int64_t>(at)) current = -1;
            else if (current > static_cast<int64_t>(at)) --current;
        }
        Cursor* outer = nullptr;  // the dispatch this one runs inside of (or beside, on another thread)
        size_t next = 0;
        int64_t current = -1;

    protected:
        Cursor() = default;
    };

    // A dispatch of a signal of one thread: its dispatches nest, so each leaves the list as it entered,
    // restoring the list from a copy of its head that nothing else sees (kept in a register, where the
    // cursor's own field would be reloaded after every call).
    struct NestedCursor : Cursor {
        explicit NestedCursor(Event& e) {
            this->outer = e.innermost_;
            e.innermost_ = this;
        }
    };
    struct Leave {
        explicit Leave(Event& e) : event(e), outer(e.innermost_->outer) {}
        Leave(const Leave&) = delete;
        Leave& operator=(const Leave&) = delete;
        ~Leave() { event.innermost_ = outer; }
        Event& event;
        Cursor* const outer;
    };

    // On a shared signal the dispatches of different threads may end in any order, hence links both
    // ways; each also carries its thread and its own cancel flag.
    struct SharedCursor : Cursor {
        explicit SharedCursor(Event& e) : event(e) {
            this->outer = e.innermost_;
            if (this->outer) static_cast<SharedCursor*>(this->outer)->inner = this;
            e.innermost_ = this;
        }
        ~SharedCursor() {
            if (inner) inner->outer = this->outer;
            else event.innermost_ = this->outer;
            if (this->outer) static_cast<SharedCursor*>(this->outer)->inner = inner;
        }
        Event& event;
        SharedCursor* inner = nullptr;
        std::thread::id thread;
        bool canceled = false;
    };

    // Out of the walks' way: removals are rare next to calls.
    [[gnu::noinline]] void erase(size_t i) {
        once_ -= !repeat_[i];
        listeners_.erase(listeners_.begin() + static_cast<std::ptrdiff_t>(i));
        priorities_.erase(priorities_.begin() + static_cast<std::ptrdiff_t>(i));
        repeat_.erase(repeat_.begin() + static_cast<std::ptrdiff_t>(i));
        for (Cursor* c = innermost_; c; c = c->outer) c->erased(i);
    }

    std::vector<bool> repeat_;
    std::vector<int32_t> priorities_;
    std::vector<Listener> listeners_;
    size_t once_ = 0;  // how many entries are once-only
    Cursor* innermost_ = nullptr;  // the running dispatches, linked through their cursors
    std::unique_ptr<std::mutex> lock_;  // set once the signal is shared across threads
};

}  // namespace plat::app
