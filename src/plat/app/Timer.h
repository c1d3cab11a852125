#pragma once
// The interval timer of the main loop. Every live timer sits on one running list that the loop advances
// once per update, before onUpdate fires: a due timer has its due time moved on by one interval and then
// runs. There is no timer thread; a timer fires only during an update, at most once per update, and a
// late timer catches up one firing per update. All times are on System's 64-bit millisecond clock.
#include <cstdint>
#include <vector>

#include "runtime/Callback.h"
#include "runtime/Dynamic.h"
#include "runtime/PosInfos.h"

namespace plat::app {

class Timer : public rt::Object {
public:
    explicit Timer(double time);

    double mTime = 0;    // the interval in milliseconds
    double mFireAt = 0;  // the next due time
    bool mRunning = false;
    rt::Callback<void()> run;  // what a firing does; does nothing until replaced
    // Where the timer stands on the running list, so that stopping finds its slot at once; checked
    // before use, as code may change the list by hand.
    size_t slot_ = 0;

    // Stops the timer: its slot on the running list is emptied, and compacted by the next pass.
    void stop();
    // Stops the timer if it runs and starts it again with a new interval, due `time` ms from now, at the end
    // of the running list, as a new timer would be; `run` is kept. The caller holds a reference to it.
    void restart_(double time);
    // Fires the timer when it is due at `time`, running or not.
    void check_(double time);

    // The running list, in construction order; stopped timers leave null slots until the next pass.
    static std::vector<rt::Ref<Timer>> sRunningTimers;

    // A stopped-before-it-runs one-shot timer that calls f at the first update at or after `time` ms.
    static rt::Ref<Timer> delay(rt::Callback<void()> f, int32_t time);
    // The clock in milliseconds.
    static double getMS();
    // The clock in seconds; 0 while it reads 0 or less.
    static double stamp();
    // Runs f, writes its duration ("<seconds>s") as a trace line at pos, and returns f's result.
    static rt::Dynamic measure(const rt::Callback<rt::Dynamic()>& f, const rt::PosInfos& pos);

    // The loop's update step: fires every due timer once, against one reading of the clock.
    static void update_();
    // The pause rule. The loop calls pause_ when its window is deactivated (a second call overwrites the
    // first) and resume_ when it is activated again: every running timer is then moved later by the time
    // spent deactivated, and pauseTimer returns to -1. resume_ with no pause noted does nothing.
    static void pause_(int64_t& pauseTimer);
    static void resume_(int64_t& pauseTimer);

    static void registerClass();

private:
    // Puts the timer on the running list, due one interval from now.
    void start_();
};

}  // namespace plat::app
