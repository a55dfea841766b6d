/*
 * Checks how an event loop runs posted calls, timers, nested loops, calls sent from other threads
 * and quit requests. The first group uses a private loop under a fake clock; the second uses the
 * process's main loop with a backend that stands in for a window system. Helper threads hold back
 * until the loop is waiting, which they learn from the clock's count of sleepers or from the
 * backend's record of waits. As the main loop is shared, its fixture drains it before a test and
 * clears any quit request afterwards.
 */
#include "os/EventLoop.h"

#include "rtl/Exception.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Every test runs its own loop on the test's thread under a fake clock.
class EventLoopTest : public ::testing::Test {
protected:
    // The order of these members matters: the fake clock is installed before the loop is built,
    // and the loop is destroyed before the former clock comes back.
    os::FakeClock clock;
    os::ScopedClock installed{clock};
    os::EventLoop loop;
    std::vector<std::string> log;

    long long ElapsedMs(os::TimePoint since) const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(clock.Monotonic() - since).count();
    }
};

TEST_F(EventLoopTest, PostedCallsRunInOrderOnlyWhenProcessed) {
    loop.Post([&] { log.push_back("a"); });
    loop.Post([&] {
        log.push_back("b");
        loop.Post([&] { log.push_back("c"); }); // posted while processing: next pass
    });
    EXPECT_TRUE(log.empty());
    // One pass takes only the calls that were queued when it began, so a call that keeps posting
    // itself cannot hold a pass forever.
    EXPECT_TRUE(loop.ProcessMessages());
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    loop.RunUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    // False tells the caller that the pass found nothing to do.
    EXPECT_FALSE(loop.ProcessMessages());
}

TEST_F(EventLoopTest, ExceptionWithoutHandlerLeavesTheRestQueued) {
    loop.Post([&] { log.push_back("1"); });
    loop.Post([] { throw rtl::Exception("boom"); });
    loop.Post([&] { log.push_back("3"); });
    // The call that throws has already left the queue, so the next pass goes on with "3" and does
    // not throw again.
    EXPECT_THROW(loop.ProcessMessages(), rtl::Exception);
    EXPECT_EQ(log, (std::vector<std::string>{"1"}));
    loop.ProcessMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"1", "3"}));
}

TEST_F(EventLoopTest, ExceptionHandlerKeepsTheLoopGoing) {
    // The handler gets an exception_ptr and has to rethrow it to learn the type and read the
    // message.
    loop.OnException = [&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            log.push_back(std::string("caught ") + x.what());
        }
    };
    loop.Post([] { throw rtl::Exception("boom"); });
    loop.Post([&] { log.push_back("next"); });
    loop.ProcessMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"caught boom", "next"}));
}

TEST_F(EventLoopTest, TimersFireInTimeOrderWithTheClockAtTheirDueTime) {
    const os::TimePoint start = clock.Monotonic();
    os::Timer fast(loop), slow(loop), once(loop);
    fast.SetInterval(300);
    slow.SetInterval(500);
    once.SetInterval(700);
    once.SetOneShot(true);
    fast.OnTimer = [&] { log.push_back("fast@" + std::to_string(ElapsedMs(start))); };
    slow.OnTimer = [&] { log.push_back("slow@" + std::to_string(ElapsedMs(start))); };
    once.OnTimer = [&] { log.push_back("once@" + std::to_string(ElapsedMs(start))); };

    // A single advance stops at each due time in turn instead of jumping to the end, which is why
    // handlers read 300, 500, 600 and so on. A timer due exactly at the end, slow at 1000, still
    // fires.
    clock.AdvanceMs(1000);
    EXPECT_EQ(log, (std::vector<std::string>{"fast@300", "slow@500", "fast@600", "once@700", "fast@900",
                                             "slow@1000"}));
    EXPECT_FALSE(once.Enabled());
}

TEST_F(EventLoopTest, TimerSettingsRestartTheCount) {
    const os::TimePoint start = clock.Monotonic();
    os::Timer t(loop); // enabled, 1000 ms, as the class library's timer
    t.OnTimer = [&] { log.push_back(std::to_string(ElapsedMs(start))); };
    // These 600 ms are forgotten when the timer is disabled. Were they kept, it would fire 400 ms
    // after being enabled again, at 2000 instead of 2600.
    clock.AdvanceMs(600);
    t.SetEnabled(false);
    clock.AdvanceMs(1000);
    EXPECT_TRUE(log.empty());
    t.SetEnabled(true); // counts from now: 1600 + 1000
    clock.AdvanceMs(1000);
    t.SetInterval(250); // restarts: 2600 + 250
    clock.AdvanceMs(250);
    EXPECT_EQ(log, (std::vector<std::string>{"2600", "2850"}));

    t.SetInterval(0); // interval 0 never fires
    clock.AdvanceMs(5000);
    EXPECT_EQ(log.size(), 2u);
    // An enabled timer that cannot fire reports no due time, so an idle loop does not wake for it.
    EXPECT_EQ(t.Due(), os::kForever);
}

TEST_F(EventLoopTest, HandlerMayDisableOrDestroyItsTimer) {
    auto doomed = std::make_unique<os::Timer>(loop);
    doomed->SetInterval(100);
    // The handler destroys the timer that owns the running callable, so the loop must not touch
    // that timer after the call. The log entry comes before the reset because nothing captured may
    // be used after it.
    doomed->OnTimer = [&] {
        log.push_back("doomed");
        doomed.reset();
    };
    os::Timer stopper(loop);
    stopper.SetInterval(100);
    stopper.OnTimer = [&] {
        log.push_back("stopper");
        stopper.SetEnabled(false);
    };
    // Long enough for ten firings of each timer; one entry each shows that both really stopped.
    clock.AdvanceMs(1000);
    EXPECT_EQ(log, (std::vector<std::string>{"doomed", "stopper"}));
    EXPECT_EQ(doomed, nullptr);
}

TEST_F(EventLoopTest, NestedLoopRunsUntilItsConditionOnTimersOfTheFakeClock) {
    // With automatic advance an idle wait on this thread moves the clock to the next due time, so
    // the nested loop needs nobody else to advance it.
    clock.SetAutoAdvance(true);
    const os::TimePoint start = clock.Monotonic();
    int ticks = 0;
    bool closed = false;
    os::Timer t(loop);
    t.SetInterval(2000);
    t.OnTimer = [&] {
        if (++ticks == 3) closed = true; // the "modal window" sets its result
    };
    loop.Post([&] { log.push_back("posted"); });
    EXPECT_TRUE(loop.RunUntil([&] { return closed; }));
    EXPECT_EQ(ticks, 3);
    // Three ticks of 2000 ms: the loop ends as soon as the condition holds and moves time no
    // further.
    EXPECT_EQ(ElapsedMs(start), 6000);
    EXPECT_EQ(log, (std::vector<std::string>{"posted"}));
    // The depth must return to 0 once the nested loop has ended.
    EXPECT_EQ(loop.Depth(), 0);
}

TEST_F(EventLoopTest, QuitEndsEveryLevel) {
    int innerDepth = 0;
    bool innerResult = true;
    loop.Post([&] {
        innerDepth = loop.Depth();
        // This call is queued before the inner loop starts, and it is the inner loop that runs it.
        // The quit ends that loop with false, then the outer Run returns 3.
        loop.Post([&] { loop.Quit(3); });
        innerResult = loop.RunUntil([] { return false; }); // a modal loop inside Run
    });
    EXPECT_EQ(loop.Run(), 3);
    // The depth was read before the inner loop began, so it counts only Run.
    EXPECT_EQ(innerDepth, 1);
    EXPECT_FALSE(innerResult);
    EXPECT_TRUE(loop.QuitRequested());
    // A quitting program does not run its loops again.
    EXPECT_FALSE(loop.RunUntil([] { return false; }));
    // The request stays in force until it is cleared; afterwards a condition that already holds
    // gives true again.
    loop.ClearQuit();
    EXPECT_TRUE(loop.RunUntil([] { return true; }));
}

TEST_F(EventLoopTest, MessagePumpingWaitLetsTimersAndCallsRun) {
    clock.SetAutoAdvance(true);
    const os::TimePoint start = clock.Monotonic();
    os::Timer t(loop);
    t.SetInterval(300);
    int ticks = 0;
    t.OnTimer = [&] { ++ticks; };
    loop.Post([&] { log.push_back("posted"); });
    EXPECT_TRUE(loop.WaitFor(1000));
    EXPECT_EQ(ElapsedMs(start), 1000);
    // Ticks fall at 300, 600 and 900; the next, at 1200, lies beyond the 1000 ms wait.
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(EventLoopTest, PostFromAnotherThreadWakesAnIdleLoop) {
    // A plain bool is enough, as the posted call writes it on the same thread that tests the
    // condition.
    bool got = false;
    std::thread poster([&] {
        clock.WaitForSleepers(1); // the loop is waiting idle
        loop.Post([&] { got = true; });
    });
    EXPECT_TRUE(loop.RunUntil([&] { return got; }));
    poster.join();
}

TEST_F(EventLoopTest, TimerEnabledFromAnotherThreadWakesAnIdleLoop) {
    os::Timer t(loop);
    // Disabled before the loop starts, so that the loop has no deadline and can be woken only by
    // the change made in the other thread.
    t.SetEnabled(false);
    t.SetInterval(100);
    bool fired = false;
    t.OnTimer = [&] { fired = true; };
    std::thread other([&] {
        clock.WaitForSleepers(1); // the loop idles with no timer to wait for
        // Enabling starts the count, so the advance has to follow it. In the opposite order the
        // 100 ms would be gone before the timer began to count.
        t.SetEnabled(true);
        clock.AdvanceMs(100);
    });
    EXPECT_TRUE(loop.RunUntil([&] { return fired; }));
    other.join();
}

TEST_F(EventLoopTest, SendRunsOnTheLoopThreadAndCarriesResultsAndErrors) {
    std::thread::id ranOn;
    std::string error;
    bool done = false;
    std::thread sender([&] {
        // Send returns only after the loop has run the call, which is why the lambda may refer to
        // locals of this test.
        loop.Send([&] { ranOn = std::this_thread::get_id(); });
        try {
            // The exception is thrown on the loop's thread but caught here with its own type, so
            // the sender handles it like one from a direct call.
            loop.Send([] { throw rtl::EInvalidOperation("refused"); });
        } catch (const rtl::EInvalidOperation& e) {
            error = e.Message();
        }
        // Posted rather than set directly, so that the flag changes on the loop's thread and the
        // loop wakes to test it.
        loop.Post([&] { done = true; });
    });
    loop.RunUntil([&] { return done; });
    sender.join();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(error, "refused");
}

TEST(EventLoop, SendToALoopThatGoesAwayFailsInsteadOfHanging) {
    os::FakeClock clock; // the sender's wait shows up as a sleeper of the clock
    os::ScopedClock installed(clock);
    auto loop = std::make_unique<os::EventLoop>();
    std::string error;
    bool ran = false;
    std::thread sender([&] {
        try {
            loop->Send([&] { ran = true; });
        } catch (const rtl::EInvalidOperation& e) {
            error = e.Message();
        }
    });
    // Once the sender counts as a sleeper its call is queued and it is blocked in Send. Destroying
    // the loop sooner could leave the thread calling into an object that is gone.
    ASSERT_TRUE(clock.WaitForSleepers(1));
    loop.reset();
    sender.join();
    EXPECT_FALSE(ran);
    EXPECT_EQ(error, "The event loop was destroyed before it ran the call");
}

TEST(EventLoop, MainLoopBelongsToTheProcessMainThread) {
    EXPECT_TRUE(os::EventLoop::IsMainThread());
    // Starts as true so that the false expected below can come only from the worker.
    bool workerSees = true;
    std::thread worker([&] { workerSees = os::EventLoop::IsMainThread(); });
    worker.join();
    EXPECT_FALSE(workerSees);
}

} // namespace

// ---- the main loop with an installed backend (a window system's input) ---------------------------

namespace {

// A window system in miniature: input queued by the test, a blocking wait that only Wake, input or
// the deadline end, and a record of every wait.
class RecordingBackend : public os::LoopBackend {
public:
    bool ProcessPending() override {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard lock(mutex_);
            ++passes;
            // The input is taken out under the lock but run after it is released, so a handler may
            // call Input or Wake without deadlock. What it adds waits for the next pass.
            batch.swap(input_);
        }
        for (auto& f : batch)
            f();
        return !batch.empty();
    }
    void WaitUntil(os::TimePoint deadline) override {
        std::unique_lock lock(mutex_);
        // Recorded under the lock that is held until the wait releases it, so a thread that sees
        // the entry cannot signal before the wait is under way.
        deadlines.push_back(deadline);
        // The flag remembers a Wake that came before the wait, which then returns at once instead
        // of missing it.
        auto ready = [&] { return woken_ || !input_.empty(); };
        if (deadline == os::kForever)
            cv_.wait(lock, ready);
        else
            cv_.wait_until(lock, std::chrono::steady_clock::time_point(deadline.time_since_epoch()), ready);
        // One wait uses up the wake; otherwise the following waits would return at once and the
        // loop would spin.
        woken_ = false;
    }
    void Wake() override {
        std::lock_guard lock(mutex_);
        woken_ = true;
        cv_.notify_all();
    }
    void Input(std::function<void()> f) {
        std::lock_guard lock(mutex_);
        input_.push_back(std::move(f));
        cv_.notify_all();
    }
    std::vector<os::TimePoint> Deadlines() {
        // Returns a copy, since the loop may add entries while another thread looks at the list.
        std::lock_guard lock(mutex_);
        return deadlines;
    }

    int passes = 0;

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool woken_ = false;
    std::vector<std::function<void()>> input_;
    std::vector<os::TimePoint> deadlines;
};

class MainLoopBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Calls left over from earlier tests run before the backend is installed, so they cannot
        // show up in its records.
        os::EventLoop::Main().RunUntilIdle();
        previous = os::InstallLoopBackend(&backend);
    }
    void TearDown() override {
        // The former backend returns before this fixture's own one is destroyed, so the main loop
        // never keeps a pointer to a dead object.
        os::InstallLoopBackend(previous);
        os::EventLoop::Main().ClearQuit();
    }
    RecordingBackend backend;
    os::LoopBackend* previous = nullptr;
    os::EventLoop& main = os::EventLoop::Main();
};

} // namespace

TEST_F(MainLoopBackendTest, PostFromAnotherThreadEndsAWaitThatHasNoDeadline) {
    std::atomic<bool> got{false};
    std::thread poster([&] {
        // the loop sleeps in the backend with nothing due: only the post can end the wait
        while (backend.Deadlines().empty())
            std::this_thread::yield();
        main.Post([&] { got = true; });
    });
    EXPECT_TRUE(main.RunUntil([&] { return got.load(); }));
    poster.join();
    auto waits = backend.Deadlines();
    ASSERT_FALSE(waits.empty());
    EXPECT_EQ(waits.front(), os::kForever); // no poll interval
    // A loop that polled would record many waits; one for the post and at most one more are
    // allowed.
    EXPECT_LE(waits.size(), 2u);
}

TEST_F(MainLoopBackendTest, InputIsDeliveredOnEveryPassAndEndsAWait) {
    bool clicked = false;
    backend.Input([&] { clicked = true; });
    // Backend input alone makes the pass report work, although no call was posted.
    EXPECT_TRUE(main.ProcessMessages());
    EXPECT_TRUE(clicked);
    EXPECT_FALSE(main.ProcessMessages());

    int typed = 0;
    std::thread user([&] {
        while (backend.Deadlines().empty())
            std::this_thread::yield();
        backend.Input([&] { ++typed; });
    });
    main.WaitIdle(); // ends with the input, which the next pass delivers
    user.join();
    EXPECT_TRUE(main.ProcessMessages());
    EXPECT_EQ(typed, 1);
}

TEST_F(MainLoopBackendTest, TimerArmedFromAnotherThreadAndQuitWakeTheBackend) {
    os::Timer t(main);
    t.SetEnabled(false);
    // No fake clock is installed here, so this is a real millisecond.
    t.SetInterval(1);
    std::atomic<int> fired{0};
    t.OnTimer = [&] {
        ++fired;
        // Disables itself so that the later Run has no timer to wake for and only Quit can end its
        // wait.
        t.SetEnabled(false);
    };
    std::thread other([&] {
        while (backend.Deadlines().empty())
            std::this_thread::yield();
        t.SetEnabled(true);
    });
    EXPECT_TRUE(main.RunUntil([&] { return fired.load() > 0; }));
    other.join();
    EXPECT_EQ(backend.Deadlines().front(), os::kForever);

    // Waits so far belong to the first half. The quitter looks for a new entry, so that Quit
    // arrives while Run is asleep in the backend.
    const std::size_t before = backend.Deadlines().size();
    std::thread quitter([&] {
        while (backend.Deadlines().size() == before)
            std::this_thread::yield();
        main.Quit(3);
    });
    EXPECT_EQ(main.Run(), 3);
    quitter.join();
}

TEST_F(MainLoopBackendTest, FakeClockKeepsItsMeaningWithTheBackendInstalled) {
    os::FakeClock clock;
    os::ScopedClock installed{clock};
    std::vector<long long> at;
    const os::TimePoint start = clock.Monotonic();
    os::Timer t(main);
    t.SetInterval(250);
    t.OnTimer = [&] {
        at.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(clock.Monotonic() - start).count());
    };
    // 600 ms cover the firings at 250 and 500; the remaining 100 ms count towards the one at 750.
    clock.AdvanceMs(600);
    EXPECT_EQ(at, (std::vector<long long>{250, 500}));

    // a nested loop under an advancing fake clock moves time instead of waiting in the backend
    clock.SetAutoAdvance(true);
    bool input = false;
    backend.Input([&] { input = true; });
    // Two more firings, at 750 and 1000, make four entries.
    EXPECT_TRUE(main.RunUntil([&] { return at.size() == 4; }));
    EXPECT_TRUE(input);
    EXPECT_EQ(at.back(), 1000);
    // The backend is still asked for input on each pass but is not used for waiting, as a real
    // wait would not move the fake clock.
    EXPECT_TRUE(backend.Deadlines().empty());
    EXPECT_GT(backend.passes, 0);
}
