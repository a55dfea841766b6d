/*
 * Checks that a fake clock holds time still until it is told to move, and that the library's date
 * functions, thread sleeps and timed event waits follow it while it is installed. Tests with a
 * second thread first wait until that thread is registered as a sleeper, then advance time or
 * signal the event, and join the thread before they read the final result. One test leaves the
 * real clock in place to check an actual time-out.
 */
#include "os/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

namespace {

TEST(FakeClock, MovesOnlyWhenAdvanced) {
    os::FakeClock clock;
    os::ScopedClock installed(clock);
    const auto mono = os::MonotonicNow();
    const auto wall = os::SystemNow();
    EXPECT_EQ(os::MonotonicNow(), mono);
    clock.AdvanceMs(1500);
    EXPECT_EQ(os::MonotonicNow() - mono, 1500ms);
    EXPECT_EQ(os::SystemNow() - wall, 1500ms);
    const auto ticks = os::GetTickCount64();
    clock.AdvanceMs(250);
    EXPECT_EQ(os::GetTickCount64() - ticks, 250u);
}

TEST(FakeClock, SetSystemLeavesMonotonicTime) {
    os::FakeClock clock;
    const auto mono = clock.Monotonic();
    const auto t = os::FakeClock::LocalTime(2025, 3, 1, 18, 30);
    clock.SetSystem(t);
    EXPECT_EQ(clock.System(), t);
    // Setting the wall clock must not disturb running waits and timers, which count in monotonic
    // time.
    EXPECT_EQ(clock.Monotonic(), mono);
}

TEST(FakeClock, DrivesTheRuntimeLibrarysNow) {
    os::FakeClock clock;
    os::ScopedClock installed(clock);
    clock.SetLocalDateTime(rtl::EncodeDateTime(2024, 5, 1, 23, 59, 59, 500));
    EXPECT_EQ(rtl::Now(), rtl::EncodeDateTime(2024, 5, 1, 23, 59, 59, 500));
    // 23:59:59.500 plus 500 ms is exactly midnight, so the date has to turn to 2 May.
    clock.AdvanceMs(500); // the next day
    EXPECT_EQ(rtl::Date(), rtl::EncodeDate(2024, 5, 2));
    // The odd 7 ms show that the conversion there and back loses no milliseconds.
    EXPECT_EQ(os::ToLocalDateTime(os::FromLocalDateTime(rtl::EncodeDateTime(2023, 12, 31, 8, 0, 0, 7))),
              rtl::EncodeDateTime(2023, 12, 31, 8, 0, 0, 7));
}

TEST(FakeClock, InstallAndRestore) {
    os::Clock* before = &os::CurrentClock();
    {
        os::FakeClock clock;
        os::ScopedClock installed(clock);
        EXPECT_EQ(&os::CurrentClock(), &clock);
    }
    // Compares addresses: leaving the scope has to bring back the same clock object, not merely an
    // equal one.
    EXPECT_EQ(&os::CurrentClock(), before);
}

TEST(FakeClock, WakesASleepingThreadOnlyWhenItsTimeHasCome) {
    os::FakeClock clock;
    os::ScopedClock installed(clock);
    std::atomic<bool> woke{false};
    std::thread sleeper([&] {
        os::Sleep(900000);
        woke = true;
    });
    // Time may move only after the sleeper is registered. A sleep that began after the advance
    // would count its 900000 ms from the later time and the join below would hang.
    ASSERT_TRUE(clock.WaitForSleepers(1));
    // One millisecond short of the deadline, so the thread must still be asleep; the next single
    // millisecond completes 900000.
    clock.AdvanceMs(899999);
    EXPECT_EQ(clock.Sleepers(), 1u);
    EXPECT_FALSE(woke.load());
    clock.AdvanceMs(1);
    // The due sleeper leaves the list at once, before it runs again.
    EXPECT_EQ(clock.Sleepers(), 0u);
    sleeper.join();
    EXPECT_TRUE(woke.load());
}

TEST(FakeClock, SleepersWithDifferentDeadlinesWakeInTurn) {
    os::FakeClock clock;
    os::ScopedClock installed(clock);
    std::atomic<int> woken{0};
    std::thread a([&] {
        os::Sleep(2000);
        ++woken;
    });
    std::thread b([&] {
        os::Sleep(40000);
        ++woken;
    });
    // Both sleeps have to start from the same instant, or the sums below would not hold.
    ASSERT_TRUE(clock.WaitForSleepers(2));
    clock.AdvanceMs(2000);
    a.join();
    EXPECT_EQ(woken.load(), 1);
    EXPECT_EQ(clock.Sleepers(), 1u);
    // 2000 + 38000 = 40000, the second thread's deadline.
    clock.AdvanceMs(38000);
    b.join();
    EXPECT_EQ(woken.load(), 2);
}

TEST(FakeClock, AutoAdvanceEndsTheMainThreadsTimedWaitsAtOnce) {
    os::FakeClock clock;
    os::ScopedClock installed(clock);
    clock.SetAutoAdvance(true);
    const auto start = clock.Monotonic();
    os::Sleep(2000); // a retry pause on the main thread
    EXPECT_EQ(clock.Monotonic() - start, 2000ms);
    os::TEvent event;
    EXPECT_EQ(event.WaitFor(500), os::TWaitResult::wrTimeout);
    event.SetEvent();
    EXPECT_EQ(event.WaitFor(500), os::TWaitResult::wrSignaled); // a signalled event wins at once
    // 2000 ms of sleep plus 500 ms of the timed-out wait; the signalled wait added nothing.
    EXPECT_EQ(clock.Monotonic() - start, 2500ms);
    // Other threads still wait for someone to move time.
    std::atomic<bool> woke{false};
    std::thread worker([&] {
        os::Sleep(1000);
        woke = true;
    });
    ASSERT_TRUE(clock.WaitForSleepers(1));
    EXPECT_FALSE(woke.load());
    clock.AdvanceMs(1000);
    worker.join();
    EXPECT_TRUE(woke.load());
}

// The first constructor argument selects manual reset and the second the initial state. A manual
// event stays signalled through repeated waits until ResetEvent, while an automatic one is used up
// by the first successful wait.
TEST(TEvent, ManualAndAutoReset) {
    os::FakeClock clock;
    os::ScopedClock installed(clock);
    os::TEvent manual(true, false);
    manual.SetEvent();
    EXPECT_EQ(manual.WaitFor(0), os::TWaitResult::wrSignaled);
    EXPECT_EQ(manual.WaitFor(0), os::TWaitResult::wrSignaled);
    manual.ResetEvent();
    EXPECT_EQ(manual.WaitFor(0), os::TWaitResult::wrTimeout);

    os::TEvent autoReset(false, true);
    EXPECT_EQ(autoReset.WaitFor(0), os::TWaitResult::wrSignaled);
    EXPECT_EQ(autoReset.WaitFor(0), os::TWaitResult::wrTimeout);
    EXPECT_FALSE(autoReset.IsSet());
}

TEST(TEvent, SignalEndsATimedWaitBeforeItsDeadline) {
    os::FakeClock clock;
    os::ScopedClock installed(clock);
    os::TEvent stop(true, false);
    std::atomic<int> result{-1};
    std::thread waiter([&] { result = static_cast<int>(stop.WaitFor(600000)); });
    ASSERT_TRUE(clock.WaitForSleepers(1));
    // The clock never moves in this test, so only the signal can end the 600000 ms wait.
    stop.SetEvent();
    waiter.join();
    EXPECT_EQ(result.load(), static_cast<int>(os::TWaitResult::wrSignaled));
    // A wait ended by a signal must also leave the clock's list of sleepers, or later counts would
    // be wrong.
    EXPECT_EQ(clock.Sleepers(), 0u);
}

TEST(TEvent, TimesOutOnTheRealClock) {
    os::TEvent never;
    EXPECT_EQ(never.WaitFor(1), os::TWaitResult::wrTimeout);
    never.SetEvent();
    // The event is already set, so the unlimited wait returns without blocking the test.
    EXPECT_EQ(never.WaitFor(os::INFINITE), os::TWaitResult::wrSignaled);
}

} // namespace
