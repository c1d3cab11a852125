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
// A dispatch allocates nothing, and on the main thread takes no reference: each call borrows its
// listener's object (see rt::Callback::call_), which may drop the last reference to it or to other
// listeners' objects; a listener whose object is gone is skipped. Another thread's dispatch holds each
// listener's object while it runs, since the main thread may drop its last reference meanwhile. Cursors are kept per thread, so threads that only
// dispatch (workers running a pool's jobs) may walk one signal at the same time.
#include <cstdint>
#include <vector>

#include "runtime/Callback.h"

namespace plat::app {

template <class... A>
class Event : public rt::Object {
public:
    using Listener = rt::Callback<void(A...)>;

    bool canceled = false;

    void add(Listener listener, bool once = false, int32_t priority = 0) {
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
        for (Cursor* c = tCursors_; c; c = c->outer)
            if (c->event == this) c->inserted(at);
    }

    void cancel() { canceled = true; }

    bool has(const Listener& listener) const {
        for (const Listener& l : listeners_)
            if (l == listener) return true;
        return false;
    }

    // Drops every entry that matches the listener.
    void remove(const Listener& listener) {
        for (size_t i = listeners_.size(); i-- > 0;)
            if (listeners_[i] == listener) erase(i);
    }

    void removeAll() {
        while (!listeners_.empty()) erase(listeners_.size() - 1);
    }

    void dispatch(A... args) {
        if (canceled) canceled = false;  // written only when set: concurrent dispatches only read it
        rt::detail::Borrow keep(this);   // a listener may drop the signal's last reference
        Cursor c(this);
        while (c.next < listeners_.size()) {
            c.current = static_cast<int64_t>(c.next);
            ++c.next;
            // A null listener throws; a bound one whose object died does nothing.
            listeners_[static_cast<size_t>(c.current)].call_(args...);
            // Only the entry that ran goes when it was once-only; an exception leaves it standing.
            if (c.current >= 0 && !repeat_[static_cast<size_t>(c.current)]) erase(static_cast<size_t>(c.current));
            if (canceled) break;
        }
    }

    size_t size() const noexcept { return listeners_.size(); }
    const std::vector<Listener>& listeners_list_() const noexcept { return listeners_; }
    const std::vector<int32_t>& priorities_list_() const noexcept { return priorities_; }
    const std::vector<bool>& repeat_list_() const noexcept { return repeat_; }

private:
    // The position of one running dispatch: `current` is the running entry (-1 once it was removed),
    // `next` the entry called after it. The running dispatches of a thread form a stack.
    struct Cursor {
        explicit Cursor(Event* e) noexcept : event(e), outer(tCursors_) { tCursors_ = this; }
        ~Cursor() { tCursors_ = outer; }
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
        const Event* event;
        Cursor* outer;
        size_t next = 0;
        int64_t current = -1;
    };

    void erase(size_t i) {
        listeners_.erase(listeners_.begin() + static_cast<std::ptrdiff_t>(i));
        priorities_.erase(priorities_.begin() + static_cast<std::ptrdiff_t>(i));
        repeat_.erase(repeat_.begin() + static_cast<std::ptrdiff_t>(i));
        for (Cursor* c = tCursors_; c; c = c->outer)
            if (c->event == this) c->erased(i);
    }

    static inline thread_local constinit Cursor* tCursors_ = nullptr;  // this thread's innermost dispatch
    std::vector<bool> repeat_;
    std::vector<int32_t> priorities_;
    std::vector<Listener> listeners_;
};

}  // namespace plat::app
