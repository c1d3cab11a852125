#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/app/Timer.h"
#include "plat/system/System.h"
#include "runtime/Thrown.h"

namespace plat::app {
namespace {

using system::System;

// Time stands still unless a test moves it.
struct TimerTest : ::testing::Test {
    void SetUp() override { System::pinClock_(0); }
    void TearDown() override {
        Timer::sRunningTimers.clear();
        System::unpinClock_();
    }
    static void updateAt(double clock) {
        System::pinClock_(clock);
        Timer::update_();
    }
};

TEST_F(TimerTest, LateTimerCatchesUpOneFiringPerUpdate) {
    auto t = rt::make<Timer>(100);
    int fired = 0;
    std::vector<double> seenFireAt;
    t->run = [&] {
        ++fired;
        seenFireAt.push_back(t->mFireAt);
    };
    // Due at 100, ten intervals late by 1000: one firing in each of ten updates, then none.
    for (int i = 0; i <= 10; ++i) {
        int before = fired;
        updateAt(1000 + i);
        EXPECT_EQ(fired - before, i < 10 ? 1 : 0) << "update at " << 1000 + i;
    }
    EXPECT_EQ(t->mFireAt, 1100);
    ASSERT_FALSE(seenFireAt.empty());
    EXPECT_EQ(seenFireAt.front(), 200);  // moved on before run was called
}

TEST_F(TimerTest, ChangesMadeByCallbacksDuringAPass) {
    std::string log;
    rt::Ref<Timer> made;
    auto a = rt::make<Timer>(0);
    auto b = rt::make<Timer>(0);
    a->run = [&] {
        log += 'a';
        b->stop();  // b's slot empties: skipped in this same pass
        if (!made) {
            made = rt::make<Timer>(0);
            made->run = [&] { log += 'm'; };
        }
    };
    b->run = [&] { log += 'b'; };
    updateAt(0);
    EXPECT_EQ(log, "a");  // the new timer waits for the next update
    EXPECT_EQ(Timer::sRunningTimers.size(), 2u);  // compacted: a and the new one
    updateAt(0);
    EXPECT_EQ(log, "aam");
}

TEST_F(TimerTest, StopEmptiesItsOwnSlotAfterCompactionAndChangesByHand) {
    std::string log;
    std::vector<rt::Ref<Timer>> t;
    for (char c : std::string("abcde")) {
        t.push_back(rt::make<Timer>(0));
        t.back()->run = [&log, c] { log += c; };
    }
    t[1]->stop();
    updateAt(0);  // compacts: c, d and e move down one slot
    t[3]->stop();
    updateAt(0);
    EXPECT_EQ(log, "acdeace");
    // A slot put in front by hand: the timer is still found, and only its own slot empties.
    Timer::sRunningTimers.insert(Timer::sRunningTimers.begin(), nullptr);
    t[2]->stop();
    ASSERT_EQ(Timer::sRunningTimers.size(), 4u);
    EXPECT_TRUE(Timer::sRunningTimers[1] == t[0]);
    EXPECT_FALSE(Timer::sRunningTimers[2]);
    EXPECT_TRUE(Timer::sRunningTimers[3] == t[4]);
    updateAt(0);
    EXPECT_EQ(log, "acdeaceae");
}

TEST_F(TimerTest, CallbackMayReleaseItselfAndItsTimer) {
    // The running list is the timer's only holder. Its callback drops itself, then stops (and so frees)
    // the timer; what it captured stays readable until it returns.
    std::string log;
    rt::WeakRef<Timer> weak;
    {
        auto t = rt::make<Timer>(0);
        weak = rt::WeakRef<Timer>(t);
        Timer* raw = t.get();
        t->run = [&log, raw, text = std::string(64, 'x')] {
            raw->run = nullptr;
            raw->stop();
            log += text;
        };
    }
    updateAt(0);
    EXPECT_EQ(log, std::string(64, 'x'));
    EXPECT_TRUE(weak.expired());
    ASSERT_EQ(Timer::sRunningTimers.size(), 1u);  // an empty slot, compacted by the next pass
    EXPECT_FALSE(Timer::sRunningTimers[0]);
}

TEST_F(TimerTest, DelayRunsOnceAtTheNextUpdateAlreadyStopped) {
    int calls = 0;
    bool runningInside = true;
    rt::Ref<Timer> t = Timer::delay(
        [&] {
            ++calls;
            runningInside = Timer::sRunningTimers.empty() ? false : Timer::sRunningTimers[0] != nullptr;
        },
        0);
    EXPECT_EQ(calls, 0);
    updateAt(0);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(runningInside);
    EXPECT_FALSE(t->mRunning);
    t->stop();  // again: no effect
    updateAt(50);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(Timer::sRunningTimers.empty());
}

TEST_F(TimerTest, ThrowingCallbackLeavesThePass) {
    auto a = rt::make<Timer>(10);
    auto b = rt::make<Timer>(10);
    a->run = [] { rt::throwValue("boom"); };
    int bCalls = 0;
    b->run = [&] { ++bCalls; };
    System::pinClock_(10);
    EXPECT_THROW(Timer::update_(), rt::Thrown);
    EXPECT_EQ(bCalls, 0);
    EXPECT_EQ(a->mFireAt, 20);
}

TEST_F(TimerTest, StampAndClock) {
    struct Case {
        double clock;
        double stamp;
        int32_t getTimer;
    };
    const Case cases[] = {
        {-5, 0, -5}, {0, 0, 0}, {1234.9, 1.234, 1234}, {1500, 1.5, 1500},
        // Past 2^31 ms the 32-bit view wraps; the 64-bit clock behind the timers does not.
        {2147483648.0 + 5, 2147483.653, INT32_MIN + 5},
    };
    for (const Case& c : cases) {
        System::pinClock_(c.clock);
        EXPECT_DOUBLE_EQ(Timer::stamp(), c.stamp) << c.clock;
        EXPECT_EQ(System::getTimer(), c.getTimer) << c.clock;
    }
    System::pinClock_(2147483648.0 + 5);
    EXPECT_EQ(Timer::getMS(), 2147483653.0);
}

TEST_F(TimerTest, PauseShiftsByTheLaterDeactivationOnly) {
    auto t = rt::make<Timer>(100);  // due at 100
    int64_t pause = -1;
    Timer::resume_(pause);  // nothing noted: nothing moves
    EXPECT_EQ(t->mFireAt, 100);
    System::pinClock_(10000);
    Timer::pause_(pause);
    System::pinClock_(12000);
    Timer::pause_(pause);  // overwrites the first
    System::pinClock_(15000);
    Timer::resume_(pause);
    EXPECT_EQ(t->mFireAt, 3100);
    EXPECT_EQ(pause, -1);
}

}  // namespace
}  // namespace plat::app
