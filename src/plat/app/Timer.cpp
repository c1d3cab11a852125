#include "plat/app/Timer.h"

#include <cstdio>

#include "plat/system/System.h"
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"
#include "runtime/Reflect.h"

namespace plat::app {

using system::System;

std::vector<rt::Ref<Timer>> Timer::sRunningTimers;

Timer::Timer(double time) : mTime(time), run([] {}) { start_(); }

void Timer::start_() {
    slot_ = sRunningTimers.size();
    sRunningTimers.push_back(rt::Ref<Timer>(this));
    mFireAt = getMS() + mTime;
    mRunning = true;
}

void Timer::restart_(double time) {
    stop();
    mTime = time;
    start_();
}

void Timer::stop() {
    if (!mRunning) return;
    mRunning = false;
    size_t i = slot_;
    if (i >= sRunningTimers.size() || sRunningTimers[i].get() != this) {
        // The list was changed by hand: search it.
        for (i = 0; i < sRunningTimers.size() && sRunningTimers[i].get() != this; ++i) {}
        if (i == sRunningTimers.size()) return;
    }
    sRunningTimers[i].reset();  // may drop the last reference: touch nothing of this after it
}

void Timer::check_(double time) {
    if (time >= mFireAt) {
        mFireAt += mTime;
        run.call_();
    }
}

rt::Ref<Timer> Timer::delay(rt::Callback<void()> f, int32_t time) {
    rt::Ref<Timer> t = rt::make<Timer>(static_cast<double>(time));
    // Weak, so the running list stays the timer's only owner; the timer is stopped before f runs, so f
    // may start a new delay or stop this one again without effect.
    rt::WeakRef<Timer> weak(t);
    t->run = [weak, f] {
        if (rt::Ref<Timer> self = weak.lock()) self->stop();
        f();
    };
    return t;
}

double Timer::getMS() { return static_cast<double>(System::getTimer64_()); }

double Timer::stamp() {
    int64_t t = System::getTimer64_();
    return t <= 0 ? 0.0 : static_cast<double>(t) / 1000.0;
}

rt::Dynamic Timer::measure(const rt::Callback<rt::Dynamic()>& f, const rt::PosInfos& pos) {
    double t0 = stamp();
    rt::Dynamic r = f();
    std::string line = pos.fileName.str() + ":" + std::to_string(pos.lineNumber) + ": " +
                       rt::num::toText(stamp() - t0) + "s";
    std::printf("%s\n", line.c_str());
    return r;
}

namespace {

// Fires every due timer among the first n of the running list and says whether it met an empty slot.
// Nothing of a timer is touched after its callback starts, which may stop and release it; the call
// borrows what it runs, so replacing `run` inside it is safe too. On the main thread `frame` borrows
// each callback's object in turn (rt::Callback::callIn_); elsewhere (null) each call holds its own.
bool firePass(double now, size_t n, rt::detail::Borrow* frame) {
    std::vector<rt::Ref<Timer>>& timers = Timer::sRunningTimers;
    bool emptySlot = false;
    for (size_t i = 0; i < n; ++i) {
        if (i >= timers.size() || !timers[i]) {
            emptySlot = true;
            continue;
        }
        Timer* t = timers[i].get();
        if (!t->mRunning || now < t->mFireAt) continue;
        t->mFireAt += t->mTime;
        if (frame) [[likely]] {
            t->run.callIn_(frame->object);
            frame->letGo_(&rt::detail::kNothingBorrowed);
        } else {
            t->run.call_();
        }
    }
    return emptySlot;
}

}  // namespace

void Timer::update_() {
    if (sRunningTimers.empty()) return;
    const double now = static_cast<double>(System::getTimer64_());
    const size_t n = sRunningTimers.size();
    bool emptySlot;
    if (rt::detail::onMainThread()) [[likely]] {
        rt::detail::Borrow each(&rt::detail::kNothingBorrowed, rt::detail::onMain);
        rt::detail::BorrowEnd end(each);
        emptySlot = firePass(now, n, &each);
    } else {
        emptySlot = firePass(now, n, nullptr);
    }
    if (emptySlot) {
        std::vector<rt::Ref<Timer>> kept;
        kept.reserve(sRunningTimers.size());
        for (rt::Ref<Timer>& t : sRunningTimers) {
            if (!t) continue;
            t->slot_ = kept.size();
            kept.push_back(std::move(t));
        }
        sRunningTimers = std::move(kept);
    }
}

void Timer::pause_(int64_t& pauseTimer) { pauseTimer = System::getTimer64_(); }

void Timer::resume_(int64_t& pauseTimer) {
    if (pauseTimer < 0) return;
    const double length = static_cast<double>(System::getTimer64_() - pauseTimer);
    for (size_t i = 0, n = sRunningTimers.size(); i < n && i < sRunningTimers.size(); ++i)
        if (sRunningTimers[i]) sRunningTimers[i]->mFireAt += length;
    pauseTimer = -1;
}

void Timer::registerClass() {
    rt::Registry::addResetHook([] { sRunningTimers.clear(); });
    rt::ClassBuilder<Timer> b("plat.app.Timer");
    b.constructor<double>()
        .field("mTime", &Timer::mTime)
        .field("mFireAt", &Timer::mFireAt)
        .field("mRunning", &Timer::mRunning)
        .method("stop", &Timer::stop)
        .method("__check", &Timer::check_);
    b.staticMethod("getMS", &Timer::getMS);
    b.staticMethod("stamp", &Timer::stamp);
    // `run` reads as a function value and takes any function value.
    b.property("run", [](Timer& o) -> rt::Dynamic {
            rt::Callback<void()> r = o.run;
            return rt::make<rt::Function>([r](rt::Args) {
                r();
                return rt::Dynamic();
            });
        }, [](Timer& o, const rt::Dynamic& v) {
            rt::Dynamic fn = v;
            o.run = [fn] { rt::Reflect::callMethod(fn, {}); };
        }, rt::listed);
    b.staticProperty("sRunningTimers", &sRunningTimers);
    b.staticMethod("delay", [](const rt::Dynamic& fn, int32_t ms) {
        return delay([fn] { rt::Reflect::callMethod(fn, {}); }, ms);
    });
    // A missing position leaves the record empty; any other value is read by name.
    b.staticMethod("measure", [](rt::Args a) {
        rt::Dynamic fn = rt::arg(a, 0);
        rt::PosInfos pos;
        if (a.size() > 1) {
            pos.fileName = rt::Reflect::field(a[1], "fileName").toString();
            pos.lineNumber = rt::Reflect::field(a[1], "lineNumber").toInt();
        }
        return measure([fn] { return rt::Reflect::callMethod(fn, {}); }, pos);
    });
}

}  // namespace plat::app
